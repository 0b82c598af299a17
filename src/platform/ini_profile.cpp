// INI ("private profile") files with the behaviour of the Windows profile calls.
#include "platform/ini_profile.h"

#include <cerrno>
#include <unordered_set>
#include <vector>

#include "core/text_helpers.h"
#include "platform/error.h"
#include "platform/files.h"

namespace zentrask::platform {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kNewLineEnd = "\r\n";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr size_t kLinesBetweenStopChecks = 4096;

struct Line {
    std::string_view text;  ///< without its line end
    std::string_view end;   ///< "\r\n", "\n", or empty for a last line without one
};

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        const size_t newline = content.find('\n', pos);
        if (newline == std::string_view::npos) {
            lines.push_back({content.substr(pos), {}});
            break;
        }
        size_t textEnd = newline;
        if (textEnd > pos && content[textEnd - 1] == '\r')
            --textEnd;
        lines.push_back(
            {content.substr(pos, textEnd - pos), content.substr(textEnd, newline + 1 - textEnd)});
        pos = newline + 1;
    }
    return lines;
}

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return core::LowerCaseAscii(Trim(a)) == core::LowerCaseAscii(Trim(b));
}

// The name of a "[section]" line; nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    return Trim(line.substr(0, line.find(']')));
}

struct KeyLine {
    std::string_view name;
    size_t valueStart;  ///< where the value begins in the line, blanks after "=" skipped
};

// A "name=value" line. Comments (";"), blank lines and lines without "=" hold no key.
std::optional<KeyLine> ParseKey(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return std::nullopt;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = Trim(line.substr(0, equals));
    if (name.empty())
        return std::nullopt;
    size_t valueStart = line.find_first_not_of(kBlanks, equals + 1);
    if (valueStart == std::string_view::npos)
        valueStart = line.size();
    return KeyLine{name, valueStart};
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string_view ValueOf(std::string_view line, const KeyLine& key) {
    return Unquote(Trim(line.substr(key.valueStart)));
}

// The file's bytes; a missing file reads as empty.
Result<std::string> ReadContent(const std::string& path) {
    auto file = File::Open(path, File::Access::kRead);
    if (!file)
        return file.error().code == ENOENT ? Result<std::string>(std::string()) : file.error();
    auto length = file->Length();
    if (!length)
        return length.error();
    return file->ReadStringAt(0, static_cast<size_t>(*length));
}

// Why the file's lines cannot be taken as ASCII-compatible text, if they cannot: a line
// holding "=" in UTF-16 is not the line of any key, and an ASCII line written into it would
// leave the file in two encodings.
std::optional<std::string> NotAsciiReason(std::string_view content) {
    const auto startsWith = [&](std::string_view mark) {
        return content.substr(0, mark.size()) == mark;
    };
    if (startsWith(std::string_view("\xFF\xFE\0\0", 4)) ||
        startsWith(std::string_view("\0\0\xFE\xFF", 4)))
        return "the file is UTF-32 text";
    if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF"))
        return "the file is UTF-16 text";
    if (content.find('\0') != std::string_view::npos)
        return "the file holds NUL bytes (UTF-16 text without a byte order mark, or not text)";
    return std::nullopt;
}

Error NotAsciiError(const std::string& reason) {
    return Error{
        EILSEQ, reason + "; only ASCII-compatible text (ASCII, UTF-8, Latin-1) is read and written",
        Error::Kind::kNotAsciiText};
}

// The file's bytes, refused unless its lines are ASCII-compatible text.
Result<std::string> ReadTextContent(const std::string& path) {
    Result<std::string> content = ReadContent(path);
    if (!content)
        return content;
    if (auto reason = NotAsciiReason(*content))
        return NotAsciiError(*reason);
    return content;
}

// Puts bytes in the place of the file's content in one step, so that a reader never sees half.
Result<void> ReplaceContent(const std::string& path, std::string_view bytes) {
    auto replacement = FileReplacement::Begin(path);
    if (!replacement)
        return replacement.error();
    if (auto written = replacement->Write(bytes); !written)
        return written;
    return replacement->Commit();
}

// The file's lines after a UTF-8 byte order mark, which is not part of the first line.
Result<std::string> ReadBody(const std::string& path) {
    Result<std::string> content = ReadTextContent(path);
    if (!content)
        return content;
    if (content->substr(0, kUtf8Mark.size()) == kUtf8Mark)
        content->erase(0, kUtf8Mark.size());
    return content;
}

// Calls visit(name, line, key) for each key line of section in file order, sections that
// appear twice counting as one, until visit returns false.
template <typename Visit>
void ForEachKey(std::string_view body, std::string_view section, Visit&& visit) {
    bool inSection = false;
    for (const Line& line : SplitLines(body)) {
        if (auto name = SectionName(line.text)) {
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto parsed = ParseKey(line.text); parsed && !visit(line.text, *parsed))
            return;
    }
}

std::string Cut(std::string_view text, size_t size) {
    return std::string(text.substr(0, size));
}

bool HoldsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::string ReadProfileString(std::string_view section, std::optional<std::string_view> key,
                              std::string_view defaultValue, size_t bufferSize,
                              const std::string& path) {
    if (bufferSize < 2)
        return {};
    const Result<std::string> body = ReadBody(path);
    if (!body)
        return key ? Cut(defaultValue, bufferSize - 1) : std::string();
    if (key) {
        std::optional<std::string> found;
        ForEachKey(*body, section, [&](std::string_view line, const KeyLine& parsed) {
            if (SameName(parsed.name, *key))
                found = Cut(ValueOf(line, parsed), bufferSize - 1);
            return !found;
        });
        return found ? *found : Cut(defaultValue, bufferSize - 1);
    }
    std::string keyList;
    std::unordered_set<std::string> listed;
    ForEachKey(*body, section, [&](std::string_view, const KeyLine& parsed) {
        if (listed.insert(core::LowerCaseAscii(parsed.name)).second) {
            keyList.append(parsed.name);
            keyList += '\0';
        }
        return true;
    });
    // The list and its closing second NUL must fit; otherwise the Windows call fills the buffer
    // but for its two closing NULs, the last name cut short.
    if (keyList.size() + 1 <= bufferSize)
        return keyList;
    return Cut(keyList, bufferSize - 2);
}

Result<std::vector<ProfileEntry>> ReadProfileSection(std::string_view section,
                                                     const std::string& path,
                                                     const std::function<bool()>& stopRequested) {
    const Result<std::string> body = ReadBody(path);
    if (!body)
        return body.error();
    std::vector<ProfileEntry> entries;
    std::unordered_set<std::string> listed;
    size_t sinceCheck = 0;
    bool stopped = false;
    ForEachKey(*body, section, [&](std::string_view line, const KeyLine& parsed) {
        if (++sinceCheck == kLinesBetweenStopChecks) {
            sinceCheck = 0;
            stopped = stopRequested && stopRequested();
        }
        if (!stopped && listed.insert(core::LowerCaseAscii(parsed.name)).second)
            entries.push_back({std::string(parsed.name), std::string(ValueOf(line, parsed))});
        return !stopped;
    });
    if (stopped)
        return SystemError(ECANCELED);
    return entries;
}

std::string_view ProfileValueAsRead(std::string_view value) {
    return Unquote(Trim(value));
}

Result<void> WriteProfileString(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& path) {
    section = Trim(section);
    key = Trim(key);
    // A line break would split the entry and plant lines of its own in the file; a "=" in the
    // key or a "]" in the section would read back as something else, a key line beginning with
    // "[" as a section and one beginning with ";" as a comment. A NUL ends the text for
    // every reader that takes it as a C string.
    if (section.empty() || key.empty() || HoldsLineBreakOrNul(section) ||
        HoldsLineBreakOrNul(key) || HoldsLineBreakOrNul(value) ||
        key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
        section.find(']') != std::string_view::npos)
        return SystemError(EINVAL);
    const Result<std::string> content = ReadTextContent(path);
    if (!content)
        return content.error();
    const bool marked = content->substr(0, kUtf8Mark.size()) == kUtf8Mark;
    const std::vector<Line> lines =
        SplitLines(std::string_view(*content).substr(marked ? kUtf8Mark.size() : 0));
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t keyLine = kNone;
    size_t lastOfSection = kNone;  // a new key goes after the last non-blank line of the section
    bool inSection = false;
    bool inFirstSection = false;  // a section that appears again takes new keys in its first part
    for (size_t i = 0; i < lines.size() && keyLine == kNone; ++i) {
        if (auto name = SectionName(lines[i].text)) {
            inSection = SameName(*name, section);
            inFirstSection = inSection && lastOfSection == kNone;
            if (inFirstSection)
                lastOfSection = i;
            continue;
        }
        if (!inSection)
            continue;
        if (inFirstSection && !Trim(lines[i].text).empty())
            lastOfSection = i;
        if (auto parsed = ParseKey(lines[i].text); parsed && SameName(parsed->name, key))
            keyLine = i;
    }

    const std::string entry = std::string(key) + "=" + std::string(value);
    std::string output;
    output.reserve(content->size() + entry.size() + section.size() + 8);
    if (marked)
        output.append(kUtf8Mark);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (i == keyLine) {
            // The key as given, in case its letters differ: the name read back is the one
            // stored last.
            const KeyLine parsed = *ParseKey(line.text);
            const size_t nameStart = static_cast<size_t>(parsed.name.data() - line.text.data());
            output.append(line.text.substr(0, nameStart));
            output.append(key);
            output.append(line.text.substr(nameStart + parsed.name.size(),
                                           parsed.valueStart - nameStart - parsed.name.size()));
            output.append(value);
            output.append(line.end);
            continue;
        }
        output.append(line.text);
        output.append(line.end);
        if (keyLine == kNone && i == lastOfSection) {
            if (line.end.empty())
                output.append(kNewLineEnd);
            output.append(entry);
            output.append(kNewLineEnd);
        }
    }
    if (keyLine == kNone && lastOfSection == kNone) {
        if (!lines.empty() && lines.back().end.empty())
            output.append(kNewLineEnd);
        output.append("[").append(section).append("]").append(kNewLineEnd);
        output.append(entry).append(kNewLineEnd);
    }

    return ReplaceContent(path, output);
}

Result<void> RemoveProfileKey(std::string_view section, std::string_view key,
                              const std::string& path) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty())
        return SystemError(EINVAL);
    const Result<std::string> content = ReadTextContent(path);
    if (!content)
        return content.error();
    const bool marked = content->substr(0, kUtf8Mark.size()) == kUtf8Mark;
    std::string output;
    output.reserve(content->size());
    if (marked)
        output.append(kUtf8Mark);
    bool inSection = false;
    bool removed = false;
    for (const Line& line :
         SplitLines(std::string_view(*content).substr(marked ? kUtf8Mark.size() : 0))) {
        if (auto name = SectionName(line.text)) {
            inSection = SameName(*name, section);
        } else if (auto parsed = ParseKey(line.text);
                   inSection && parsed && SameName(parsed->name, key)) {
            // Every line of the key goes: a later one would be read once the first is gone.
            removed = true;
            continue;
        }
        output.append(line.text);
        output.append(line.end);
    }
    if (!removed)
        return {};
    return ReplaceContent(path, output);
}

}  // namespace zentrask::platform
