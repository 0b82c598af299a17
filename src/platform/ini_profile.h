// INI ("private profile") files with the behaviour of the Windows profile calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zentrask::platform {

/// With a key: the key's value in the section, leading and trailing blanks (spaces, tabs)
/// removed and then one pair of enclosing double quotes, or defaultValue when the file, the
/// section or the key is missing. Without a key: the names of all keys of the section in file
/// order, each followed by a NUL (empty when the file or section is missing). Sections and keys
/// match without regard to letter case (A-Z); a section that appears twice counts as one, and a
/// key that appears twice counts by its first line. Lines beginning with ";", blank lines and
/// lines without "=" hold no key. The result is cut to fit a buffer of bufferSize characters
/// with its terminating NUL: a value to bufferSize - 1 characters; a key list that does not fit
/// with its closing second NUL to bufferSize - 2 (the last name cut short).
[[nodiscard]] std::string ReadProfileString(std::string_view section,
                                            std::optional<std::string_view> key,
                                            std::string_view defaultValue, size_t bufferSize,
                                            const std::string& path);

/// Stores value under key in section, creating the file, the section or the key as needed and
/// replacing an existing value in its line. Every other line of the file stays as it was, byte
/// for byte, line ends included; lines written new end in CR LF. A new key goes after the last
/// non-blank line of the section's first appearance. The new file replaces the old one in one
/// step (through FileReplacement, so a link is followed). The folder must exist. A section,
/// key or value holding a line break or a NUL, a key holding "=" or beginning with "[" or ";"
/// (after its blanks), a section holding "]", or an empty section or key fails with EINVAL.
Result<void> WriteProfileString(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& path);

}  // namespace zentrask::platform
