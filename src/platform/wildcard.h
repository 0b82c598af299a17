// File name patterns as users know them from Windows.
#pragma once

#include <string_view>

namespace zentrask::platform {

/// Case-insensitive match of name against pattern: "*" any run of characters, "?" exactly one;
/// "*.*" matches every name, with or without a dot. Every other character stands for itself;
/// letter case is folded for A-Z only, as names here are bytes.
[[nodiscard]] bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace zentrask::platform
