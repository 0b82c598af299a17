// Tests of the Dir command's path logic.
#include "listing/dir_command.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_helpers.h"
#include "support/temp_dir.h"

namespace zentrask::listing {
namespace {

using core::LowerCaseAscii;

TEST(PrepareDirCommand, NormalisesTheFileBox) {
    const testing::TempDir tmp;
    tmp.MakeDir("Data");
    tmp.MakeDir("Work");
    tmp.MakeDir("c:");
    const std::string t = tmp.path();
    const std::string lower = LowerCaseAscii(t);
    const std::string work = tmp.Join("Work");

    const struct {
        std::string_view name;
        std::string text1;
        std::string newText1;
        std::string caption;
        std::string spec;
    } cases[] = {
        {"folder without pattern", t + "/Data", lower + "/data/*.*", lower + "/data/",
         t + "/Data/*.*"},
        {"folder with final separator", t + "/Data/", lower + "/data/*.*", lower + "/data/",
         t + "/Data/*.*"},
        {"folder typed in lower case", lower + "/data", lower + "/data/*.*", lower + "/data/",
         lower + "/data/*.*"},
        {"pattern relative to the current folder", "*.TXT", LowerCaseAscii(work) + "/*.txt",
         LowerCaseAscii(work) + "/", work + "/*.TXT"},
        {"doubled separators", t + "//Data//*.log", lower + "/data/*.log", lower + "/data/",
         t + "/Data/*.log"},
        {"bare drive lists the current folder", "d:", LowerCaseAscii(work) + "/*.*",
         LowerCaseAscii(work) + "/", work + "/*.*"},
        {"empty box lists the current folder", "", LowerCaseAscii(work) + "/*.*",
         LowerCaseAscii(work) + "/", work + "/*.*"},
        {"a folder whose name ends in a colon", t + "/c:", lower + "/c:/*.*", lower + "/c:/",
         t + "/c:/*.*"},
        {"missing folder kept as typed", t + "/Nothing/*.txt", lower + "/nothing/*.txt",
         lower + "/nothing/", t + "/Nothing/*.txt"},
        {"root", "/", "/*.*", "/", "/*.*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DirSelection s = PrepareDirCommand(c.text1, work);
        EXPECT_EQ(s.text1, c.newText1);
        EXPECT_EQ(s.dirCaption, c.caption);
        EXPECT_EQ(s.spec, c.spec);
    }
}

TEST(FileBoxAfterDirAnswer, PutsTheAnsweredFolderBeforeThePattern) {
    const struct {
        std::string_view name;
        std::string_view answer;
        std::string_view text1;
        std::optional<std::string> newText1;
    } cases[] = {
        {"no final separator", "/Work", "/data/*.txt", "/work/*.txt"},
        {"final separator", "/work/", "/data/*.txt", "/work/*.txt"},
        {"spaces leave the pattern", "/w", "/data/ my file.txt", "/w/myfile.txt"},
        {"box without a pattern", "/w", "/data/", "/w/"},
        {"empty answer changes nothing", "", "/data/*.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileBoxAfterDirAnswer(c.answer, c.text1), c.newText1);
    }
}

}  // namespace
}  // namespace zentrask::listing
