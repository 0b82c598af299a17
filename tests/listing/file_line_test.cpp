// Tests of the file list's lines: writing them and finding the file a line names.
#include "listing/file_line.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_helpers.h"
#include "support/temp_dir.h"

namespace zentrask::listing {
namespace {

TEST(FileLineText, LowerCasesTheNameAndPadsTheLength) {
    const struct {
        std::string_view name;
        std::string_view relDir;
        std::string_view fileName;
        int64_t length;
        std::string line;
    } cases[] = {
        {"listed folder itself", "", "Notes.TXT", 512, "notes.txt\t00000512"},
        {"subfolder keeps its case", "Sub/Deep/", "X.TXT", 1234, "Sub/Deep/x.txt\t00001234"},
        {"zero bytes", "", "empty", 0, "empty\t00000000"},
        {"nine digits in full", "", "big", 123456789, "big\t123456789"},
        {"beyond 32 bits", "", "huge", 5000000000, "huge\t5000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileLineText(c.relDir, c.fileName, c.length), c.line);
    }
}

TEST(RelativeName, TakesTheTrimmedTextBeforeTheFirstTab) {
    const struct {
        std::string_view name;
        std::string_view line;
        std::string relative;
    } cases[] = {
        {"file line", "sub/a.txt\t00000012", "sub/a.txt"},
        {"rewritten line", "a.txt\t00000013*", "a.txt"},
        {"results line", "sub/a.txt\t000000042", "sub/a.txt"},
        {"spaces trimmed", " a b \t1", "a b"},
        {"no tab", "plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RelativeName(c.line), c.relative);
    }
}

TEST(LinePath, JoinsTheLowerCaseCaptionAndNameAndFindsTheRealFile) {
    const testing::TempDir tmp;
    const std::string real = tmp.WriteFile("Data/Sub/Notes.TXT", "x");
    const std::string caption = core::LowerCaseAscii(tmp.Join("Data/"));
    EXPECT_EQ(LinePath(caption, "sub/notes.txt\t00000001"), real);
    EXPECT_EQ(LinePath(caption, "sub/missing.txt\t00000001"), caption + "sub/missing.txt");
}

}  // namespace
}  // namespace zentrask::listing
