// Runs part of a test under another locale: the C, UTF-8 or generated Latin-1 one.
#pragma once

#include <optional>
#include <string>

namespace zentrask::testing {

/// The Latin-1 locale that the test set-up generates beside the build (the CTest fixture
/// "latin1_locale"), so that no system locale need be installed for it.
inline constexpr const char* kLatin1Locale = "en_US.ISO-8859-1";

/// Switches every category of the process's locale to name for its lifetime and puts the
/// earlier locale back afterwards. The generated locales are found through LOCPATH.
class ScopedLocale {
  public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    /// False when the locale does not exist (the old one stays in force).
    [[nodiscard]] bool ok() const { return m_ok; }

  private:
    std::string m_previous;
    std::optional<std::string> m_previousLocPath;
    bool m_ok = false;
};

}  // namespace zentrask::testing
