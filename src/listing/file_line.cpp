// The lines of the file list and the name that stands for a listed file.
#include "listing/file_line.h"

#include "core/text_helpers.h"
#include "platform/paths.h"

namespace zentrask::listing {

std::string ListedName(const FileRecord& record) {
    const std::string& relative = record.relativeName;
    const size_t separator = relative.find_last_of(platform::kSeparator);
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    return relative.substr(0, nameStart) + core::LowerCaseAscii(relative.substr(nameStart));
}

std::string FileLineText(const FileRecord& record, bool replaced) {
    std::string line = ListedName(record);
    line += '\t';
    line += core::ZeroPadded(record.size, 8);
    if (replaced)
        line += '*';
    return line;
}

std::string ResultsName(std::string_view listedName) {
    std::string rest(listedName);
    return core::PopToken(rest, "\t");
}

}  // namespace zentrask::listing
