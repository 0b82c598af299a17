// INI ("private profile") files with the behaviour of the Windows profile calls.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace zentrask::platform {

/// A file that starts with a UTF-8 byte order mark is read after it and keeps it when written.
/// A file in UTF-16 or UTF-32 (by its byte order mark) or holding NUL bytes is not
/// ASCII-compatible text: it reads as empty and is never written (an error of the kind
/// Error::Kind::kNotAsciiText, number EILSEQ).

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

struct ProfileEntry {
    std::string name;
    std::string value;  ///< as ReadProfileString gives it, whole

    bool operator==(const ProfileEntry&) const = default;
};

/// Every key of section with its whole value, in file order, by the rules of
/// ReadProfileString (a key that appears twice counts by its first line), read in one pass.
/// A missing file or section gives no entries. Fails with the system's error when the file
/// cannot be read, with the kind kNotAsciiText for a file that is not ASCII-compatible text, and
/// with ECANCELED as soon as stopRequested (polled every few thousand lines) returns true.
[[nodiscard]] Result<std::vector<ProfileEntry>> ReadProfileSection(
    std::string_view section, const std::string& path,
    const std::function<bool()>& stopRequested = {});

/// What a read gives back of a value written as value: blanks at its ends removed, then one
/// pair of enclosing double quotes.
[[nodiscard]] std::string_view ProfileValueAsRead(std::string_view value);

/// Stores value under key in section, creating the file, the section or the key as needed and
/// replacing an existing key's name (its letter case) and value in its line. Every other line of
/// the file stays as it was, byte for byte, line ends included; lines written new end in CR LF. A
/// new key goes after the last non-blank line of the section's first appearance. The new file
/// replaces the old one in one step (through FileReplacement, so a link is followed). The folder
/// must exist. A section, key or value holding a line break or a NUL, a key holding "=" or
/// beginning with "[" or ";" (after its blanks), a section holding "]", or an empty section or key
/// fails with EINVAL; a file that is not ASCII-compatible text fails with the kind kNotAsciiText.
Result<void> WriteProfileString(std::string_view section, std::string_view key,
                                std::string_view value, const std::string& path);

/// Removes key from section: every line of it, in every appearance of the section; the other
/// lines stay byte for byte. A missing file, section or key is left as it is (success). Fails
/// as WriteProfileString does.
Result<void> RemoveProfileKey(std::string_view section, std::string_view key,
                              const std::string& path);

}  // namespace zentrask::platform
