// INI ("private profile") files with the behaviour of the Windows profile calls.
#include "platform/ini_profile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/text_helpers.h"
#include "platform/error.h"
#include "platform/files.h"

namespace zentrask::platform {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kNewLineEnd = "\r\n";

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

std::string_view ValueOf(std::string_view line, const KeyLine& key) {
    std::string_view value = Trim(line.substr(key.valueStart));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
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
    const Result<std::string> content = ReadContent(path);
    if (!content)
        return key ? Cut(defaultValue, bufferSize - 1) : std::string();
    std::string keyList;
    std::vector<std::string> listed;
    bool inSection = false;
    // A section that appears twice counts as one, its keys in file order.
    for (const Line& line : SplitLines(*content)) {
        if (auto name = SectionName(line.text)) {
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        const auto parsed = ParseKey(line.text);
        if (!parsed)
            continue;
        if (key) {
            if (SameName(parsed->name, *key))
                return Cut(ValueOf(line.text, *parsed), bufferSize - 1);
            continue;
        }
        const std::string folded = core::LowerCaseAscii(parsed->name);
        if (std::find(listed.begin(), listed.end(), folded) != listed.end())
            continue;
        listed.push_back(folded);
        keyList.append(parsed->name);
        keyList += '\0';
    }
    if (key)
        return Cut(defaultValue, bufferSize - 1);
    // The list and its closing second NUL must fit; otherwise the Windows call fills the buffer
    // but for its two closing NULs, the last name cut short.
    if (keyList.size() + 1 <= bufferSize)
        return keyList;
    return Cut(keyList, bufferSize - 2);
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
    const Result<std::string> content = ReadContent(path);
    if (!content)
        return content.error();
    const std::vector<Line> lines = SplitLines(*content);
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
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (i == keyLine) {
            output.append(line.text.substr(0, ParseKey(line.text)->valueStart));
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

    auto replacement = FileReplacement::Begin(path);
    if (!replacement)
        return replacement.error();
    if (auto written = replacement->Write(output); !written)
        return written;
    return replacement->Commit();
}

}  // namespace zentrask::platform
