// The lines of the file list and the name that stands for a listed file.
#include "listing/file_line.h"

#include "core/text_helpers.h"
#include "platform/paths.h"

namespace zentrask::listing {

namespace {

// Room for the TAB, a size of up to 20 digits and the replaced mark: one allocation per line.
constexpr size_t kLineTail = 22;

// Appends the listed name to out; a walk of many files makes one line each, so no pieces.
void AppendListedName(std::string& out, const std::string& relative) {
    const size_t separator = relative.find_last_of(platform::kSeparator);
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    out.append(relative, 0, nameStart);
    for (size_t i = nameStart; i < relative.size(); ++i) {
        const char c = relative[i];
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

void AppendTail(std::string& line, int64_t size, bool replaced) {
    line += '\t';
    line += core::ZeroPadded(size, 8);
    if (replaced)
        line += '*';
}

}  // namespace

std::string FileLineText(const FileRecord& record, bool replaced) {
    std::string line;
    line.reserve(record.relativeName.size() + kLineTail);
    AppendListedName(line, record.relativeName);
    AppendTail(line, record.size, replaced);
    return line;
}

std::string FileLineText(std::string_view listedName, int64_t size, bool replaced) {
    std::string line;
    line.reserve(listedName.size() + kLineTail);
    line.append(listedName);
    AppendTail(line, size, replaced);
    return line;
}

std::string ResultsName(std::string_view listedName) {
    std::string rest(listedName);
    return core::PopToken(rest, "\t");
}

}  // namespace zentrask::listing
