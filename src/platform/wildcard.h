// File name patterns as users know them from Windows.
#pragma once

#include <string_view>

namespace zentrask::platform {

/// Case-insensitive match of name against pattern: "*" any run of characters, "?" exactly one;
/// "*.*" matches every name, with or without a dot.
[[nodiscard]] bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace zentrask::platform
