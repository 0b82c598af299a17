// Splitting a file spec into its folder and its last component.
#include "listing/path_parts.h"

#include <algorithm>
#include <iterator>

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
    // Measured against the last separator, not against the space-free name: a name holding
    // spaces would otherwise leave some of its characters in the folder ("/data/my f").
    const std::string s = core::TrimSpaces(spec);
    const auto last = std::find_if(s.rbegin(), s.rend(), platform::IsSeparator);
    if (last == s.rend())
        return "";
    return std::string(s.begin(), std::prev(last.base()));
}

}  // namespace zentrask::listing
