// Tests of the Dir command's path logic.
#include "listing/dir_command.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_helpers.h"
#include "support/temp_dir.h"

namespace zentrask::listing {
namespace {

using core::LowerCaseAscii;

// Feeds typed file box texts through the path logic and compares the strings that come back.
// PrepareDirCommand takes the box and the current folder and yields three: the new box text, the
// folder caption ending in a separator, and the spec to walk. The first two are lower-cased unless
// letter case tells two entries apart, while the spec keeps the typed case. FileBoxAfterDirAnswer
// then rewrites such a box when another folder is answered. The first two tests build real
// folders.
TEST(PrepareDirCommand, NormalisesTheFileBox) {
    const testing::TempDir tmp;
    tmp.MakeDir("Data");
    tmp.MakeDir("Work");
    // A folder really named "c:" sets a name ending in a colon apart from a bare drive: "/c:"
    // after the folder path is entered as a folder, while "d:" alone falls back to the current
    // folder.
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

// Two entries that differ only in letter case: the box and the label name the one that was
// meant, so that the next Dir, which starts from the box, lists it again.
TEST(PrepareDirCommand, KeepsTheCaseThatTellsTwoEntriesApart) {
    // The twins need a file system that tells case apart; on one that folds it, both MakeDir calls
    // would name one folder.
    const testing::TempDir tmp;
    tmp.MakeDir("CaseDir");
    tmp.MakeDir("casedir");
    tmp.MakeDir("Single");
    tmp.WriteFile("Single/README.md", "x");
    tmp.WriteFile("Single/readme.md", "x");
    const std::string t = LowerCaseAscii(tmp.path());

    // "CASEDIR" matches neither twin, so byte order decides: 'C' (0x43) sorts before 'c' (0x63)
    // and CaseDir wins. Case is settled for each component by itself, so "Single/README.md" gives
    // "single/README.md": the folder has no twin, the file has one.
    const struct {
        std::string_view name;
        std::string text1;
        std::string newText1;
        std::string caption;
    } cases[] = {
        {"folder beside its lower-case twin", tmp.Join("CaseDir"), t + "/CaseDir/*.*",
         t + "/CaseDir/"},
        {"the lower-case twin", tmp.Join("casedir"), t + "/casedir/*.*", t + "/casedir/"},
        {"a case of neither: the first in byte order", tmp.Join("CASEDIR"), t + "/CaseDir/*.*",
         t + "/CaseDir/"},
        {"a folder without a twin is lower-cased", tmp.Join("Single"), t + "/single/*.*",
         t + "/single/"},
        {"a file beside its twin", tmp.Join("Single/README.md"), t + "/single/README.md",
         t + "/single/"},
        {"a pattern is lower-cased", tmp.Join("CaseDir/*.TXT"), t + "/CaseDir/*.txt",
         t + "/CaseDir/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DirSelection s = PrepareDirCommand(c.text1, tmp.path());
        EXPECT_EQ(s.text1, c.newText1);
        EXPECT_EQ(s.dirCaption, c.caption);
        // The box as shown leads to the same place again.
        EXPECT_EQ(PrepareDirCommand(s.text1, tmp.path()).text1, s.text1);
    }
}

TEST(FileBoxAfterDirAnswer, PutsTheAnsweredFolderBeforeThePattern) {
    // Only the last component of the old box survives, without its spaces: "/w" and "/data/ my
    // file.txt" give "/w/" plus "myfile.txt". An empty answer gives nullopt, which a caller can
    // tell from a box that became empty.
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
