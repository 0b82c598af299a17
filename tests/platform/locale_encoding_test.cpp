// The locale's character set as the program reads it.
#include "platform/locale_encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace zentrask::platform {
namespace {

// Restores the process's character-type locale at the end of a test.
class CtypeLocale {
  public:
    CtypeLocale() : m_saved(std::setlocale(LC_CTYPE, nullptr)) {}
    ~CtypeLocale() { std::setlocale(LC_CTYPE, m_saved.c_str()); }
    CtypeLocale(const CtypeLocale&) = delete;
    CtypeLocale& operator=(const CtypeLocale&) = delete;

  private:
    std::string m_saved;
};

TEST(LocaleIsUtf8, FollowsTheCharacterTypeLocale) {
    const CtypeLocale restore;
    const struct {
        const char* locale;
        bool utf8;
    } cases[] = {
        {"C", true},
        {"POSIX", true},
        {"C.UTF-8", true},
        {"en_US.ISO-8859-1", false},
        {"de_DE.ISO-8859-15", false},
    };
    int tried = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        if (std::setlocale(LC_CTYPE, c.locale) == nullptr)
            continue;  // not installed on this machine
        ++tried;
        EXPECT_EQ(LocaleIsUtf8(), c.utf8);
    }
    EXPECT_GE(tried, 1);
}

}  // namespace
}  // namespace zentrask::platform
