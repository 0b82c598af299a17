// What the locale says about the character set of typed and shown text.
#pragma once

namespace zentrask::platform {

/// True when the locale's character set is UTF-8 (nl_langinfo(CODESET) is "UTF-8"), and also
/// under the C/POSIX locale (codeset "ANSI_X3.4-1968"), which Qt 6 takes as UTF-8 on Unix.
[[nodiscard]] bool LocaleIsUtf8();

}  // namespace zentrask::platform
