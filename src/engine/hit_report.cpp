// The texts a run shows and records for its hits.
#include "engine/hit_report.h"

#include <algorithm>

#include "core/byte_notation.h"
#include "core/text_helpers.h"
#include "platform/files.h"

namespace zentrask::engine {
namespace {

constexpr size_t kLogBytes = 50;
constexpr int kLogCellsPerLine = 100;
constexpr size_t kQuestionBytesAfter = 20;

// 1-based position of the first c in text, 0 when absent.
size_t Position(std::string_view text, char c) {
    const size_t p = text.find(c);
    return p == std::string_view::npos ? 0 : p + 1;
}

}  // namespace

std::string DecodeTypedText(std::string_view text, bool convertAngleCodes) {
    const size_t a = Position(text, '>');
    const size_t b = Position(text, '<');
    if (a == b + 3 && convertAngleCodes)
        return core::DecodeAngleCodes(text);
    return core::DecodePercentCodes(text);
}

std::string ResultsLine(std::string_view name, int64_t position) {
    std::string line(name);
    line += '\t';
    line += core::ZeroPadded(position, 9);
    return line;
}

std::string FinalStatus(int resultLines) {
    return resultLines >= kMaxResultLines ? std::string(kMoreThan1000)
                                          : std::to_string(resultLines);
}

std::string LogLine(std::string_view label, std::string_view path, int64_t position,
                    std::string_view text) {
    std::string line(label);
    line += ' ';
    if (position >= 0) {
        line += path;
        line += ' ';
        line += core::ZeroPadded(position, 7);
        line += ": ";
    }
    line += core::BytesToDisplay(text.substr(0, kLogBytes), kLogCellsPerLine, true);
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

RunLog::~RunLog() {
    if (m_file)
        (void)m_file->Flush();
}

void RunLog::WriteLogLine(std::string_view label, std::string_view path, int64_t position,
                          std::string_view text) {
    if (m_failed)
        return;
    if (!m_file) {
        auto file = platform::OutputFile::Open(m_path, platform::OutputFile::Mode::kAppend);
        if (!file) {
            m_failed = true;
            return;
        }
        m_file = std::make_unique<platform::OutputFile>(std::move(file.value()));
    }
    if (!m_file->Write(LogLine(label, path, position, text)))
        m_failed = true;
}

std::string QuestionTitle(std::string_view path, int64_t position) {
    std::string title(path);
    title += " byte ";
    title += std::to_string(position);
    return title;
}

std::string QuestionPrompt(std::string_view before, std::string_view findBytes,
                           std::string_view after) {
    std::string prompt = "Replace ";
    prompt += core::kCrLf;
    prompt += before.substr(before.size() - std::min(before.size(), kLogBytes));
    prompt += core::kCrLf;
    prompt += core::kCrLf;
    prompt += findBytes;
    prompt += "? ";
    prompt += after.substr(0, kQuestionBytesAfter);
    return prompt;
}

}  // namespace zentrask::engine
