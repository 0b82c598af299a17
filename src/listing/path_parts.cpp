// Splitting a file spec into its folder and its last component.
#include "listing/path_parts.h"

#include <algorithm>

#include "core/text_helpers.h"
#include "platform/paths.h"

namespace zentrask::listing {

std::string FileNamePart(std::string_view spec) {
    std::string s;
    std::copy_if(spec.begin(), spec.end(), std::back_inserter(s), [](char c) { return c != ' '; });
    const auto last = std::find_if(s.rbegin(), s.rend(), platform::IsSeparator);
    return std::string(last.base(), s.end());
}

std::string DirectoryPart(std::string_view spec) {
    const std::string s = core::TrimSpaces(spec);
    const std::string n = FileNamePart(s);
    if (s.size() > n.size())
        return s.substr(0, s.size() - n.size() - 1);
    return "";
}

}  // namespace zentrask::listing
