// The -g filter's reading of globs, checked against the paths of a walk.
#include "cli/path_globs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentrask::cli {
namespace {

// Checks glob filters against plain path strings, with no folder on disk. One test parses the
// globs of a case, then asks TakesFile about files and EntersFolder about folders. The other gives
// Parse globs it has to refuse and compares the whole message. Files and folders are asked about
// separately because a folder may have to be entered for the sake of files below it.
struct Case {
    const char* name;
    std::vector<std::string> globs;
    std::vector<std::string> taken;       ///< files worked on
    std::vector<std::string> leftOut;     ///< files left out
    std::vector<std::string> notEntered;  ///< folders not entered
};

TEST(PathGlobs, ChoosesFilesAndFoldersAsGitignoreGlobsDo) {
    const std::vector<Case> cases = {
        {"a name matches at any depth",
         {"*.txt"},
         {"a.txt", "x/y/b.txt"},
         {"a.dat", "t.txt/c"},
         {}},
        {"a slash anchors to the listed folder",
         {"sub/*.txt"},
         {"sub/a.txt"},
         {"a.txt", "x/sub/a.txt", "sub/deep/a.txt"},
         {}},
        {"a leading slash anchors too", {"/a.txt"}, {"a.txt"}, {"x/a.txt"}, {}},
        {"a star stays in one name", {"a*z"}, {"az", "abcz"}, {"a/z"}, {}},
        {"double stars before, below and between",
         {"**/x/*.c", "d/**", "p/**/q"},
         {"x/m.c", "a/b/x/m.c", "d/e/f", "p/q", "p/1/2/q"},
         {"xx/m.c", "d", "pq", "p/q/r"},
         {}},
        {"two stars inside a name are one", {"a**b"}, {"ab", "axxb"}, {"a/b"}, {}},
        {"classes, negated classes and ranges",
         {"[abc]?.[!0-9]"},
         {"ax.y", "c1.z"},
         {"dx.y", "ax.5", "a/.y"},
         {}},
        {"alternatives",
         {"*.{c,h}", "{Make,CMake}file"},
         {"a.c", "b.h", "Makefile", "CMakefile"},
         {"a.cc", "file"},
         {}},
        {"letters match exactly", {"*.TXT"}, {"A.TXT"}, {"a.txt"}, {}},
        {"a backslash takes the next byte as it is",
         {"\\*.txt", "a\\?"},
         {"*.txt", "a?"},
         {"b.txt", "ab"},
         {}},
        {"an exclude alone takes every other file",
         {"!*.bak", "!build"},
         {"a.txt", "x/y"},
         {"a.bak", "x/b.bak", "build"},
         {"build", "x/build"}},
        {"the last glob that matches decides",
         {"*.txt", "!secret*", "secret-ok.txt"},
         {"a.txt", "secret-ok.txt"},
         {"secret.txt", "a.dat"},
         {}},
        {"folders only", {"!cache/"}, {"cache", "x/cache"}, {}, {"cache", "x/cache"}},
        {"a folder is entered though includes do not match it",
         {"*.txt"},
         {"deep/a.txt"},
         {"deep/a.c"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is checked before it is used. A failed ASSERT ends the whole test, so later
        // cases do not run.
        const Result<PathGlobs> globs = PathGlobs::Parse(c.globs);
        ASSERT_TRUE(globs) << globs.error().message;
        for (const std::string& path : c.taken) {
            EXPECT_TRUE(globs->TakesFile(path)) << path;
        }
        for (const std::string& path : c.leftOut) {
            EXPECT_FALSE(globs->TakesFile(path)) << path;
        }
        for (const std::string& path : c.notEntered) {
            EXPECT_FALSE(globs->EntersFolder(path)) << path;
        }
        // Cases that name no closed folder must let an ordinary one be entered, even if their
        // includes do not match it: *.txt does not match deep, but deep/a.txt lies below.
        if (c.notEntered.empty()) {
            EXPECT_TRUE(globs->EntersFolder("deep"));
        }
    }
}

TEST(PathGlobs, AGlobThatCannotBeReadIsNamed) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"*.[ch", "the glob '*.[ch' cannot be read: an unclosed \"[\""},
        {"{a,b", "the glob '{a,b' cannot be read: an unclosed \"{\""},
        {"!", "the glob '!' cannot be read: it is empty"},
    };
    for (const auto& [glob, message] : cases) {
        // A readable glob goes first, to show that one bad glob refuses the whole list and that
        // the message names the bad one.
        const Result<PathGlobs> globs = PathGlobs::Parse({"*.txt", glob});
        ASSERT_FALSE(globs) << glob;
        EXPECT_EQ(globs.error().message, message);
    }
}

}  // namespace
}  // namespace zentrask::cli
