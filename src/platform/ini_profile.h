// INI ("private profile") files with the behaviour of the Windows profile calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zentrask::platform {

/// With a key: the key's value in the section, leading and trailing blanks removed, or
/// defaultValue when the file, the section or the key is missing. Without a key: the names of
/// all keys of the section in file order, each followed by a NUL. Sections and keys match
/// without regard to letter case. The result is cut to fit a buffer of bufferSize characters
/// with its terminating NUL: a value to bufferSize - 1 characters, a key list to bufferSize - 2
/// (the last name cut short, still NUL-terminated).
[[nodiscard]] std::string ReadProfileString(std::string_view section,
                                            std::optional<std::string_view> key,
                                            std::string_view defaultValue, size_t bufferSize,
                                            const std::string& path);

/// Stores value under key in section, creating the file, the section or the key as needed and
/// replacing an existing value in its line. Every other line of the file stays as it was. The
/// new file replaces the old one in one step.
Result<void> WriteProfileString(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& path);

}  // namespace zentrask::platform
