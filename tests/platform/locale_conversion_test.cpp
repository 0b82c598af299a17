// Typed text converted to and from the encoding of the C, UTF-8 and Latin-1 locales.
#include "platform/locale_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scoped_locale.h"

namespace zentrask::platform {
namespace {

using testing::ScopedLocale;

TEST(LocaleEncoding, CPosixAndUtf8LocalesAreUtf8) {
    for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
        SCOPED_TRACE(name);
        const ScopedLocale locale(name);
        ASSERT_TRUE(locale.ok());
        EXPECT_TRUE(LocaleIsUtf8());
        EXPECT_EQ(LocaleEncodingName(), "UTF-8");
        // The text passes unchanged, and a byte sequence that is no UTF-8 is no text.
        EXPECT_EQ(Utf8ToLocale("caf\xC3\xA9 \xD1\x8F"), "caf\xC3\xA9 \xD1\x8F");
        EXPECT_EQ(LocaleToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
        for (const std::string bad : {"\xE9", "ab\xC3", "\xED\xA0\x80", "\xC0\xAF"}) {
            EXPECT_EQ(Utf8ToLocale(bad), std::nullopt);
            EXPECT_EQ(LocaleToUtf8(bad), std::nullopt);
        }
    }
}

TEST(LocaleEncoding, Latin1LocaleHoldsOneByteACharacterAndRefusesTheRest) {
    const ScopedLocale locale(testing::kLatin1Locale);
    ASSERT_TRUE(locale.ok()) << "the test set-up generates " << testing::kLatin1Locale;
    EXPECT_FALSE(LocaleIsUtf8());
    EXPECT_EQ(LocaleEncodingName(), "ISO-8859-1");
    EXPECT_EQ(Utf8ToLocale("caf\xC3\xA9"), "caf\xE9");
    // Cyrillic ya, and a sign beyond the first 256 code points: no byte holds them.
    EXPECT_EQ(Utf8ToLocale("\xD1\x8F"), std::nullopt);
    EXPECT_EQ(Utf8ToLocale("a\xE2\x82\xAC"), std::nullopt);
    // Every byte is a character of Latin-1 and comes back as the same byte.
    for (int value = 1; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::optional<std::string> utf8 = LocaleToUtf8(byte);
        ASSERT_TRUE(utf8) << value;
        EXPECT_EQ(Utf8ToLocale(*utf8), byte) << value;
    }
}

}  // namespace
}  // namespace zentrask::platform
