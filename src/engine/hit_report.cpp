// The texts a run shows and records for its hits.
#include "engine/hit_report.h"

#include <algorithm>

#include "core/byte_notation.h"
#include "core/text_helpers.h"
#include "platform/files.h"

namespace zentrask::engine {
namespace {

// Turns a run's hits into text: lines for the results list, file names escaped to fit on one line,
// and log lines ending in CR LF. The log formatters build complete strings and touch no file.
// Writing is separate: the free WriteLogLine opens the log for a single line, while RunLog keeps
// one file open across many lines and remembers a failure. LogLine relies on EscapedName, which in
// turn relies on the UTF-8 check, to keep a path from breaking its line.
constexpr size_t kLogBytes = 50;
constexpr int kLogCellsPerLine = 100;

// The length of the valid UTF-8 sequence at the start of bytes (a byte below 0x80 counts as
// one), 0 when it is not one.
size_t Utf8Length(std::string_view bytes) {
    // Plain char may be signed, which would make bytes from 0x80 on negative and break the range
    // comparisons.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    // These bounds apply to the second byte only; later bytes always range from 0x80 to 0xBF. So
    // E0 80 80 fails, because after E0 the second byte must be at least A0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        // A stray continuation byte, C0, C1 or anything from F5 up cannot lead a sequence.
        return 0;
    }
    // The size test must come first, as it keeps byte(1) and the loop below inside the view.
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

void AppendHexEscape(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

}  // namespace

std::string EscapedName(std::string_view name, NameBytes mode) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendHexEscape(out, byte);
        } else if (byte >= 0x80) {
            // A length of 2 also guarantees that name[i + 1] exists for the C1 test.
            const size_t length = Utf8Length(name.substr(i));
            // U+0080 to U+009F are C2 80 to C2 9F.
            const bool c1 =
                length == 2 && byte == 0xC2 && static_cast<unsigned char>(name[i + 1]) <= 0x9F;
            if (mode == NameBytes::kText && length > 0 && !c1) {
                out.append(name.substr(i, length));
                i += length;
                continue;
            }
            // Escapes one byte and moves on by one, even within a valid sequence. C2 85 gives
            // \xc2, then 85 is met alone, has length 0 and gives \x85.
            AppendHexEscape(out, byte);
        } else {
            out += static_cast<char>(byte);
        }
        ++i;
    }
    return out;
}

std::string ResultsLine(std::string_view name, int64_t position) {
    std::string line;
    AppendResultsLine(line, name, position);
    return line;
}

void AppendResultsLine(std::string& out, std::string_view name, int64_t position) {
    out += name;
    out += '\t';
    out += core::ZeroPadded(position, 9);
}

std::string LogLine(std::string_view label, std::string_view path, int64_t position,
                    std::string_view text) {
    std::string line(label);
    line += ' ';
    if (position >= 0) {
        if (path.find_first_of("\r\n") != std::string_view::npos)
            line += EscapedName(path, NameBytes::kText);
        else
            line += path;
        line += ' ';
        line += core::ZeroPadded(position, 7);
        line += ": ";
    }
    line += core::BytesToDisplay(text.substr(0, kLogBytes), kLogCellsPerLine, true);
    line += core::kCrLf;
    return line;
}

std::string HeaderLogLine(std::string_view label, std::string_view bytes, std::string_view masks) {
    if (masks.empty())
        return LogLine(label, {}, -1, bytes);
    // Bytes and masks are cut at the same count, so each mask stays with its byte.
    const size_t shown = std::min(bytes.size(), kLogBytes);
    const core::BytePattern pattern{std::string(bytes.substr(0, shown)),
                                    std::string(masks.substr(0, shown)), false};
    std::string line(label);
    line += ' ';
    line += core::PatternToDisplay(pattern, kLogCellsPerLine, true);
    line += core::kCrLf;
    return line;
}

void WriteLogLine(const std::string& logPath, std::string_view label, std::string_view path,
                  int64_t position, std::string_view text) {
    auto file = platform::OutputFile::Open(logPath, platform::OutputFile::Mode::kAppend);
    if (!file)
        return;
    (void)file->Write(LogLine(label, path, position, text));
    (void)file->Flush();
}

RunLog::RunLog(std::string logPath) : m_path(std::move(logPath)) {}

// Defined here because destroying m_file needs the complete OutputFile, which the header only
// declares.
RunLog::~RunLog() {
    if (m_file)
        (void)m_file->Flush();
}

void RunLog::WriteLogLine(std::string_view label, std::string_view path, int64_t position,
                          std::string_view text) {
    WriteLine(LogLine(label, path, position, text));
}

void RunLog::WriteLine(std::string_view line) {
    // The first failed open or write silences the log for the rest of this object's life, with no
    // retry for later lines.
    if (m_failed)
        return;
    // Opening on demand means a run that logs nothing never creates the file.
    if (!m_file) {
        auto file = platform::OutputFile::Open(m_path, platform::OutputFile::Mode::kAppend);
        if (!file) {
            m_failed = true;
            return;
        }
        m_file = std::make_unique<platform::OutputFile>(std::move(file.value()));
    }
    if (!m_file->Write(line))
        m_failed = true;
}

}  // namespace zentrask::engine
