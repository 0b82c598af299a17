// Tests of a text page as lines of characters: what shows as a character, what ends a line,
// what needs a stand-in, and that the lines give back exactly the page's bytes.
#include "viewer/text_page.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrask::viewer {
namespace {

using namespace std::string_literals;

// Shortens the tables below. The result is a character that stands in the box for one raw byte,
// and encoding it gives back that byte: S(0x82) becomes 0x82 again.
constexpr char32_t S(unsigned char byte) {
    return StandInFor(byte);
}

// Each case is decoded and then encoded back. The lines split at LF or CR LF, so n line ends give
// n + 1 lines, and even an empty page has one line.
TEST(TextPage, LinesCharactersAndStandIns) {
    struct Case {
        std::string_view name;
        std::string bytes;
        bool utf8;
        TextEncoding encoding;
        std::vector<std::u32string> lines;
        std::vector<LineEnd> ends;  // of every line but the last
    };
    const Case cases[] = {
        {"LF-only lines",
         "ab\ncd\n",
         true,
         TextEncoding::kUtf8,
         {U"ab", U"cd", U""},
         {LineEnd::kLf, LineEnd::kLf}},
        {"mixed ends, lone CR a stand-in",
         "a\r\nb\nc\rd",
         true,
         TextEncoding::kUtf8,
         {U"a", U"b", std::u32string(U"c") + S('\r') + U"d"},
         {LineEnd::kCrLf, LineEnd::kLf}},
        {"CR before CR LF",
         "a\r\r\nb",
         false,
         TextEncoding::kLatin1,
         {std::u32string(U"a") + S('\r'), U"b"},
         {LineEnd::kCrLf}},
        {"zero byte and other controls; TAB stays",
         "a\0b\x01\t\x7F"s,
         true,
         TextEncoding::kUtf8,
         {std::u32string(U"a") + S(0) + U"b" + S(1) + U"\t" + S(0x7F)},
         {}},
        {"UTF-8 shown as characters",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         true,
         TextEncoding::kUtf8,
         {U"café € \U0001F600"},
         {}},
        {"UTF-8 in a locale of another encoding",
         "caf\xC3\xA9",
         false,
         TextEncoding::kLatin1,
         {U"caf\u00C3\u00A9"},
         {}},
        {"invalid UTF-8: one character per byte",
         "caf\xE9 \xC3\xA9",
         true,
         TextEncoding::kLatin1,
         {U"caf\u00E9 \u00C3\u00A9"},
         {}},
        {"overlong form is invalid",
         "\xC0\xAF",
         true,
         TextEncoding::kLatin1,
         {U"\u00C0\u00AF"},
         {}},
        {"surrogate is invalid",
         "\xED\xA0\x80",
         true,
         TextEncoding::kLatin1,
         {U"\u00ED\u00A0" + std::u32string(1, S(0x80))},
         {}},
        {"sequence cut at the page's start",
         "\x82\xAC = euro",
         true,
         TextEncoding::kUtf8,
         {std::u32string{S(0x82), S(0xAC)} + U" = euro"},
         {}},
        {"sequence cut at the page's end is invalid",
         "euro \xE2\x82",
         true,
         TextEncoding::kLatin1,
         {U"euro \u00E2" + std::u32string(1, S(0x82))},
         {}},
        {"characters the box takes for breaks are stand-ins",
         "a\xE2\x80\xA8"
         "b\xEF\xB7\x90",
         true,
         TextEncoding::kUtf8,
         {std::u32string(U"a") + S(0xE2) + S(0x80) + S(0xA8) + U"b" + S(0xEF) + S(0xB7) + S(0x90)},
         {}},
        {"C1 controls are stand-ins in both encodings",
         "\xC2\x85|\x85",
         true,
         TextEncoding::kLatin1,
         {U"\u00C2" + std::u32string{S(0x85)} + U"|" + S(0x85)},
         {}},
        {"empty page", "", true, TextEncoding::kUtf8, {U""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextPage page = DecodeTextPage(c.bytes, c.utf8);
        EXPECT_EQ(page.encoding, c.encoding);
        ASSERT_EQ(page.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(page.lines[i].text, c.lines[i]) << "line " << i;
            // The last line has no end of its own, so the table lists one end fewer than lines.
            EXPECT_EQ(page.lines[i].end, i < c.ends.size() ? c.ends[i] : LineEnd::kNone);
        }
        EXPECT_EQ(EncodeTextPage(page), c.bytes);
    }
}

// Every string of two bytes, and of a lead byte with two more, comes back unchanged.
TEST(TextPage, EveryShortStringRoundTrips) {
    // Both settings are tried because they decode the same bytes differently. Each pair is checked
    // alone and after five lead bytes, which makes 65536 * 6 * 2 = 786432 round trips.
    for (const bool utf8 : {false, true}) {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                // Braces make a string of these two characters; parentheses would mean a count and
                // a fill character.
                const std::string two{static_cast<char>(a), static_cast<char>(b)};
                ASSERT_EQ(EncodeTextPage(DecodeTextPage(two, utf8)), two) << a << " " << b;
                for (const int lead : {0xE2, 0xEF, 0xF0, 0xF4, 0x0D}) {
                    const std::string three = static_cast<char>(lead) + two;
                    ASSERT_EQ(EncodeTextPage(DecodeTextPage(three, utf8)), three)
                        << lead << " " << a << " " << b;
                }
            }
        }
    }
}

// A line whose end is kNone gets the page's newLineEnd when another line follows it, and nothing
// when it is the last. The page takes that value from its first line end, here LF, although the
// second line ends in CR LF.
TEST(TextPage, TypedLinesGetTheFirstLinesEnd) {
    TextPage page = DecodeTextPage("one\ntwo\r\nthree", true);
    EXPECT_EQ(page.newLineEnd, LineEnd::kLf);
    // A line typed after the second one; the second keeps its own end.
    page.lines.insert(page.lines.begin() + 2, TextLine{U"new", LineEnd::kNone});
    EXPECT_EQ(EncodeTextPage(page), "one\ntwo\r\nnew\nthree");

    // A page without a line end gives CR LF to a typed line.
    page = DecodeTextPage("only", true);
    EXPECT_EQ(page.newLineEnd, LineEnd::kCrLf);
    // The old last line now has a follower, so it is the one that receives CR LF; the typed line
    // ends the page without one.
    page.lines.push_back(TextLine{U"more", LineEnd::kNone});
    EXPECT_EQ(EncodeTextPage(page), "only\r\nmore");
}

TEST(TextPage, TypedCharactersInEachEncoding) {
    TextPage page = DecodeTextPage("x", true);
    page.lines[0].text = U"é€\U0001F600" + std::u32string(1, S(0));
    EXPECT_EQ(EncodeTextPage(page), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0"s);
    // A typed stand-in character is text, not the byte it stands for in the box.
    page.lines[0].text = U"\u2400\uFFFC";
    EXPECT_EQ(EncodeTextPage(page), "\xE2\x90\x80\xEF\xBF\xBC");

    page = DecodeTextPage("x", false);
    page.lines[0].text = U"é€";
    // Latin-1 has é as E9 but no euro sign, so that is written as a question mark. This is also
    // why its encoded length is 1 there and 3 in UTF-8.
    EXPECT_EQ(EncodeTextPage(page), "\xE9?");
    EXPECT_EQ(EncodedLength(U'€', TextEncoding::kUtf8), 3u);
    EXPECT_EQ(EncodedLength(U'€', TextEncoding::kLatin1), 1u);
    EXPECT_EQ(EncodedLength(S(0xE2), TextEncoding::kUtf8), 1u);
}

TEST(MissingUtf8Tail, BytesTheLastSequenceLacks) {
    struct Case {
        std::string bytes;
        size_t missing;
    };
    // E2 starts a three-byte sequence, so alone it lacks 2 and with 82 it lacks 1. E0 80 gives 0
    // because no further byte could make it valid: after E0 the second byte must be at least A0.
    // Continuation bytes without a lead and FF start nothing to complete.
    const Case cases[] = {
        {"abc", 0},      {"ab\xE2", 2},       {"ab\xE2\x82", 1}, {"ab\xE2\x82\xAC", 0},
        {"\xF0\x9F", 2}, {"\xF0\x9F\x98", 1}, {"\xC3", 1},       {"\xE0\x80", 0},
        {"\x82\xAC", 0}, {"\xFF", 0},         {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MissingUtf8Tail(c.bytes), c.missing) << c.bytes;
    }
}

TEST(Utf8SequenceRest, BytesThatCompleteTheCutSequence) {
    struct Case {
        std::string page;
        std::string following;
        size_t rest;
    };
    // The result is all or nothing. E2 needs two bytes, so 82 alone gives 0, not 1. A page that
    // already ends in a whole character takes nothing, even when a continuation byte follows.
    const Case cases[] = {
        {"a\xC3", "\xA9z", 1},        {"a\xE2", "\x82\xAC", 2}, {"a\xE2\x82", "\xAC", 1},
        {"a\xF0\x9F", "\x98\x80", 2}, {"a\xC3", "z", 0},        {"a\xE2", "\x82", 0},
        {"a\xE0", "\x80\x80", 0},     {"abc", "\xA9", 0},       {"a\xC3\xA9", "\xA9", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8SequenceRest(c.page, c.following), c.rest) << c.page << "|" << c.following;
    }
}

}  // namespace
}  // namespace zentrask::viewer
