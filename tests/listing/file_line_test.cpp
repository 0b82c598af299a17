// Tests of the file list's lines and of the name that stands for a listed file.
#include "listing/file_line.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrask::listing {
namespace {

// Checks the two texts made for a listed file: FileLineText joins name, tab and length from a
// record, and ResultsName takes the name to show from text that may hold a tab. Both work on plain
// values, so no files are needed.
TEST(FileLineText, LowerCasesTheNameAndPadsTheLength) {
    // Eight digits is the least width, not a limit: 512 becomes 00000512, while 123456789 stays
    // whole. Lower-casing starts after the last separator.
    const struct {
        std::string_view name;
        std::string relativeName;
        int64_t length;
        bool replaced;
        std::string line;
    } cases[] = {
        {"listed folder itself", "Notes.TXT", 512, false, "notes.txt\t00000512"},
        {"subfolder keeps its case", "Sub/Deep/X.TXT", 1234, false, "Sub/Deep/x.txt\t00001234"},
        {"zero bytes", "empty", 0, false, "empty\t00000000"},
        {"nine digits in full", "big", 123456789, false, "big\t123456789"},
        {"beyond 32 bits", "huge", 5000000000, false, "huge\t5000000000"},
        {"replaced", "Sub/A.txt", 13, true, "Sub/a.txt\t00000013*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileRecord record;
        record.relativeName = c.relativeName;
        record.size = c.length;
        EXPECT_EQ(FileLineText(record, c.replaced), c.line);
    }
}

TEST(ResultsName, TakesTheTrimmedNameBeforeTheFirstTab) {
    // Trimming goes with the cut at a tab: " a b \tc" gives "a b", but " plain " without a tab
    // keeps its spaces.
    const struct {
        std::string_view name;
        std::string_view listedName;
        std::string shown;
    } cases[] = {
        {"plain", "sub/a.txt", "sub/a.txt"},
        {"spaces trimmed", " a b \tc", "a b"},
        {"cut at the first tab", "x\ty\tz", "x"},
        {"no tab: as it is", " plain ", " plain "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResultsName(c.listedName), c.shown);
    }
}

}  // namespace
}  // namespace zentrask::listing
