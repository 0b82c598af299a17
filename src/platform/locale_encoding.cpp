// What the locale says about the character set of typed and shown text.
#include "platform/locale_encoding.h"

#include <langinfo.h>

#include <string_view>

namespace zentrask::platform {

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr)
        return false;
    const std::string_view name(codeset);
    return name == "UTF-8" || name == "ANSI_X3.4-1968";
}

}  // namespace zentrask::platform
