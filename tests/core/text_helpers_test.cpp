// Tests of the string primitives.
#include "core/text_helpers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zentrask::core {
namespace {

// Checks PopToken and ReplaceAll, which change the string they are given, by what they leave in
// it, and the case, padding and trimming helpers by what they return. ReplaceAll is held to one
// rule, that replacing goes on until the find text is gone: first on fixed rows, then against a
// slow literal version on random texts, and last on texts too long for that version.
TEST(PopToken, SplitsAtFirstDelimiterAndTrimsSpaces) {
    const struct {
        std::string_view name;
        std::string source;
        std::string delimiter;
        std::string token;
        std::string rest;
    } cases[] = {
        {"tab", "a\tb\tc", "\t", "a", "b\tc"},
        {"not found keeps spaces", "  abc  ", "|", "  abc  ", ""},
        {"multi-character delimiter", "x ==> y", "==>", "x", "y"},
        {"tabs are not trimmed", "\ta \t b", " ", "\ta", "\t b"},
        {"delimiter first", "==>rest", "==>", "", "rest"},
        {"crlf", "one\r\ntwo\r\n", "\r\n", "one", "two\r\n"},
        {"empty source", "", "\t", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = c.source;
        // PopToken has to run before source is compared, since it cuts the token off its argument.
        // Spaces are trimmed only when the delimiter is found: "x ==> y" splits into "x" and "y",
        // but "  abc  " without a delimiter comes back whole and leaves source empty.
        EXPECT_EQ(PopToken(source, c.delimiter), c.token);
        EXPECT_EQ(source, c.rest);
    }
}

// The rule as written: search from the start again after every replacement.
std::string ReplaceAllLiterally(std::string text, const std::string& find,
                                const std::string& replacement) {
    // A replacement that holds the find text would keep the loop below running forever, so a
    // marker byte stands in between: "<x>" becomes "\x1fx>" and then " <x>". The text must not
    // contain \x1f itself, and find must not be empty, as an empty one is found in every
    // replacement and the recursion would not end.
    if (replacement.find(find) != std::string::npos) {
        text = ReplaceAllLiterally(text, find, "\x1f");
        return ReplaceAllLiterally(text, "\x1f", replacement);
    }
    for (size_t p; (p = text.find(find)) != std::string::npos;) {
        text.replace(p, find.size(), replacement);
    }
    return text;
}

TEST(ReplaceAll, ReplacesUntilNoOccurrenceRemains) {
    // Matches formed by earlier replacements count too: with "ab" to "ba", "abab" goes through
    // "baab" and "baba" to "bbaa".
    const struct {
        std::string_view name;
        std::string text;
        std::string find;
        std::string replacement;
        std::string expected;
    } cases[] = {
        {"new occurrence at the seam", "aab", "ab", "b", "b"},
        {"runs of spaces shrink", "a    b", "  ", " ", "a b"},
        {"replacement holds the find text", "<x>", "<", " <", " <x>"},
        {"delete", "a.b.c", ".", "", "abc"},
        {"same length", "abab", "ab", "ba", "bbaa"},
        {"backslashes", "c:\\\\temp\\\\x", "\\\\", "\\", "c:\\temp\\x"},
        {"no occurrence", "abc", "x", "yy", "abc"},
        {"prefix strip", "c:\\d\\sub\\", "c:\\d\\", "", "sub\\"},
        {"empty find, empty replacement", "abc", "", "", "abc"},
        {"empty find, replacement", "abc", "", "x", "abc"},
        {"empty text", "", "a", "b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        ReplaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ReplaceAll, AgreesWithTheRestartRuleOnRandomTexts) {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    const auto randomText = [&](size_t maxLength) {
        std::string s(random() % (maxLength + 1), ' ');
        // Three letters only, so that matches, overlaps and new matches at the seams are frequent.
        for (char& c : s)
            c = "ab "[random() % 3];
        return s;
    };
    for (int i = 0; i < 5000; ++i) {
        std::string find = randomText(3);
        // The literal version cannot take an empty find text; the table above covers that case.
        if (find.empty())
            find = "a";
        const std::string replacement = randomText(3);
        const std::string text = randomText(40);
        std::string fast = text;
        ReplaceAll(fast, find, replacement);
        ASSERT_EQ(fast, ReplaceAllLiterally(text, find, replacement))
            << "text '" << text << "' find '" << find << "' replacement '" << replacement << "'";
    }
}

TEST(ReplaceAll, StaysFastOnLongTexts) {
    // Would take minutes with a restart from the beginning after every change.
    std::string text(2'000'000, ' ');
    ReplaceAll(text, "  ", " ");
    EXPECT_EQ(text, " ");
    std::string crlf;
    for (int i = 0; i < 200'000; ++i)
        crlf += "ab\r\n";
    ReplaceAll(crlf, "\r\n", " ");
    // Each of the 200,000 four-byte pieces shrinks to the three bytes "ab ".
    EXPECT_EQ(crlf.size(), 600'000u);
}

TEST(TextHelpers, CaseAndPaddingAndCounts) {
    EXPECT_EQ(UpperCaseAscii("abz\xe9{"), "ABZ\xe9{");
    EXPECT_EQ(LowerCaseAscii("ABZ\xc9@"), "abz\xc9@");
    EXPECT_EQ(ZeroPadded(1234, 8), "00001234");
    EXPECT_EQ(ZeroPadded(1234567890, 9), "1234567890");
    EXPECT_EQ(ZeroPadded(-5, 6), "-000005");
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces("   "), "");
    EXPECT_EQ(TrimSpacesView(" \ta\t "), "\ta\t");
    EXPECT_EQ(TrimSpacesView(""), "");
    EXPECT_EQ(Counted(1, "file", "files"), "1 file");
    EXPECT_EQ(Counted(0, "file", "files"), "0 files");
    EXPECT_EQ(Counted(12, "hit", "hits"), "12 hits");
}

TEST(HeadLooksBinary, ZeroByteAmongTheFirstThousand) {
    std::string zeroAt1000(1000, 'a');
    zeroAt1000[999] = '\0';
    std::string zeroAt1001(1001, 'a');
    zeroAt1001[1000] = '\0';
    const struct {
        std::string_view name;
        std::string head;
        bool binary;
    } cases[] = {
        {"zero at byte 1000", zeroAt1000, true},
        {"zero at byte 1001", zeroAt1001, false},
        {"zero first", std::string("\0ab", 3), true},
        {"short head with a zero", std::string("ab\0", 3), true},
        {"text", "Hello\r\n", false},
        {"high bytes and controls", "\xff\x01\x7f\xc3\xa9", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HeadLooksBinary(c.head), c.binary);
    }
}

}  // namespace
}  // namespace zentrask::core
