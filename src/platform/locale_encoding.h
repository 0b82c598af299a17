// What the locale says about the character set of typed and shown text, and typed text
// converted to and from that character set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentrask::platform {

/// True when the locale's character set is UTF-8 (nl_langinfo(CODESET) is "UTF-8"), and also
/// under the C/POSIX locale (codeset "ANSI_X3.4-1968"), which Qt 6 takes as UTF-8 on Unix.
[[nodiscard]] bool LocaleIsUtf8();
/// The name of the locale's encoding: "UTF-8" whenever LocaleIsUtf8, else the codeset as
/// nl_langinfo(CODESET) gives it (for example "ISO-8859-1").
[[nodiscard]] std::string LocaleEncodingName();

/// The UTF-8 text utf8 in the locale's encoding. Nothing when utf8 is not valid UTF-8 or holds
/// a character that the encoding cannot hold: no character ever becomes another byte.
[[nodiscard]] std::optional<std::string> Utf8ToLocale(std::string_view utf8);

/// Bytes in the locale's encoding as UTF-8. Nothing when they are not a valid text in it.
[[nodiscard]] std::optional<std::string> LocaleToUtf8(std::string_view bytes);

}  // namespace zentrask::platform
