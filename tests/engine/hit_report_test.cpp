// The texts of the hit report: results lines, log lines, typed-text decoding.
#include "engine/hit_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/find_in_files.h"
#include "support/temp_dir.h"

namespace zentrask::engine {
namespace {

// Checks the exact text of results lines, log lines and escaped names, and how typed text becomes
// scan options. Most tests loop over a table of inputs and expected texts and trace the row, so a
// failure tells which one broke. No test relies on another.
TEST(HitReportTest, ResultsLineHasAtLeastNineDigits) {
    EXPECT_EQ(ResultsLine("report.txt", 1), "report.txt\t000000001");
    EXPECT_EQ(ResultsLine("a", 1234567890), "a\t1234567890");
}

// Each byte shown fills a cell of five characters: "z" sits between two spaces on either side, CR
// becomes <0D> and one space. Position -1 gives a header without path or number; other positions
// take at least seven digits, so 5 shows as 0000005.
TEST(HitReportTest, LogLines) {
    struct Case {
        std::string_view name;
        std::string_view label;
        std::string_view path;
        int64_t position;
        std::string text;
        std::string expected;
    } cases[] = {
        {"header ignoring case", kLogFindLabel, "", -1, "AB", "find      A    B  \r\n"},
        {"header, path ignored", kLogReplaceWithLabel, "x", -1, "ab",
         "replace with     a    b  \r\n"},
        {"hit line", kLogFoundLabel, "C:\\x\\a.bin", 5, "hit",
         "found    C:\\x\\a.bin 0000005:   h    i    t  \r\n"},
        {"a line break in the path is escaped, the whole path with it", kLogFoundLabel,
         "a\\b\r\nfound    c", 1, "x", "found    a\\\\b\\r\\nfound    c 0000001:   x  \r\n"},
        {"codes", kLogReplacedLabel, "p", 12345678, "\r\nz",
         "replaced p 12345678: <0D> <0A>   z  \r\n"},
        {"first 50 bytes only", kLogFoundLabel, "p", 1, std::string(60, '-'),
         "found    p 0000001: " +
             [] {
                 std::string cells;
                 for (int i = 0; i < 50; ++i)
                     cells += "  -  ";
                 return cells;
             }() +
             "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogLine(c.label, c.path, c.position, c.text), c.expected);
    }
}

// Doubling the backslash keeps names apart: a tab gives \t, while a backslash followed by the
// letter t gives \\t.
TEST(HitReportTest, EscapedNamesHoldNoControlAndMapBackToOneName) {
    // The name that starts with a zero byte needs its length of 6, or it would be empty. A hex
    // escape takes in every hex digit after it, so the last name is split before the 2.
    struct Case {
        std::string name;
        std::string text;
        std::string ascii;
    } cases[] = {
        {"plain.txt", "plain.txt", "plain.txt"},
        {"a\\b\tc\nd\re", "a\\\\b\\tc\\nd\\re", "a\\\\b\\tc\\nd\\re"},
        {std::string("\0\x1b[2J\x7f", 6), "\\x00\\x1b[2J\\x7f", "\\x00\\x1b[2J\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "caf\\xc3\\xa9 \\xe2\\x82\\xac \\xf0\\x9f\\x98\\x80"},
        // Not UTF-8: a lone continuation byte, a cut sequence, an overlong form, a surrogate.
        {"\x80 \xe2\x82 \xc0\xaf \xed\xa0\x80", "\\x80 \\xe2\\x82 \\xc0\\xaf \\xed\\xa0\\x80",
         "\\x80 \\xe2\\x82 \\xc0\\xaf \\xed\\xa0\\x80"},
        // A C1 control (CSI, U+009B), which a terminal may obey.
        {"a\xc2\x9b"
         "2Jb",
         "a\\xc2\\x9b"
         "2Jb",
         "a\\xc2\\x9b"
         "2Jb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapedName(c.name, NameBytes::kText), c.text);
        EXPECT_EQ(EscapedName(c.name, NameBytes::kAscii), c.ascii);
    }
}

TEST(HitReportTest, WriteLogLineAppendsAndLosesLinesItCannotWrite) {
    testing::TempDir dir;
    const std::string log = dir.Join("log.txt");
    WriteLogLine(log, kLogFindLabel, "", -1, "A");
    WriteLogLine(log, kLogFindLabel, "", -1, "B");
    EXPECT_EQ(testing::ReadFileBytes(log), "find      A  \r\nfind      B  \r\n");
    // With its folder missing the line is dropped, and the folder must not be created for it.
    WriteLogLine(dir.Join("missing/log.txt"), kLogFindLabel, "", -1, "A");
    EXPECT_FALSE(std::filesystem::exists(dir.Join("missing")));
}

TEST(HitReportTest, ScanOptionsForceCaseWhenAnythingWasDecoded) {
    struct Case {
        std::string_view typed;
        bool matchCase;
        std::string find;
        bool forced;
    } cases[] = {
        {"abc", false, "ABC", false},
        {"abc", true, "abc", true},
        {"%61b", false, "ab", true},
        {"<61> b", false, "ab", true},  // angle decoding drops the space: changed, forced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The replace text is decoded in every row, yet "abc" without match case stays unforced:
        // only decoding in the find text counts.
        const ScanOptions options = MakeScanOptions(c.typed, "%0D", c.matchCase, true, true);
        EXPECT_EQ(options.find, c.find);
        // The expected final value, whether asked for or forced: "%61b" turns it on and keeps "ab"
        // in lower case, while plain "abc" is folded to "ABC".
        EXPECT_EQ(options.matchCase, c.forced);
        EXPECT_EQ(options.replace, "\r");
    }
}

}  // namespace
}  // namespace zentrask::engine
