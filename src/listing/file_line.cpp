// The lines of the file list.
#include "listing/file_line.h"

#include "core/text_helpers.h"
#include "platform/paths.h"

namespace zentrask::listing {

std::string FileLineText(std::string_view relDir, std::string_view name, int64_t length) {
    return std::string(relDir) + core::LowerCaseAscii(name) + '\t' + core::ZeroPadded(length, 8);
}

std::string RelativeName(std::string_view line) {
    std::string rest(line);
    return core::PopToken(rest, "\t");
}

std::string LinePath(std::string_view dirCaption, std::string_view line) {
    return platform::ResolveCaseInsensitive(std::string(dirCaption) + RelativeName(line));
}

}  // namespace zentrask::listing
