// Runs part of a test under another locale: the C, UTF-8 or generated Latin-1 one.
#include "support/scoped_locale.h"

#include <clocale>
#include <cstdlib>

namespace zentrask::testing {

ScopedLocale::ScopedLocale(const char* name) {
    m_previous = std::setlocale(LC_ALL, nullptr);
    if (const char* path = std::getenv("LOCPATH"))
        m_previousLocPath = path;
    ::setenv("LOCPATH", ZENTRASK_TEST_LOCALES, 1);
    m_ok = std::setlocale(LC_ALL, name) != nullptr;
}

ScopedLocale::~ScopedLocale() {
    if (m_previousLocPath)
        ::setenv("LOCPATH", m_previousLocPath->c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    std::setlocale(LC_ALL, m_previous.c_str());
}

}  // namespace zentrask::testing
