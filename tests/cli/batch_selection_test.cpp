// zentrask-batch run as a process on real trees: which files a command line chooses (hidden
// names, globs, links, lists of names) and what it says when it chooses none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_batch.h"
#include "support/temp_dir.h"

namespace zentrask::testing {
namespace {

using namespace std::string_literals;

// One command line and all it must produce. args holds the words after the program name, and name
// serves only to label a failure. out and err are compared whole, so an empty string there demands
// silence and not "anything goes".
struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

// Runs each case in folder and checks its status, its output and its messages whole.
void RunCases(const std::string& folder, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases name files relative to folder, such as "t" or "*.txt", so the program has to
        // start there. Absolute names would put the random path of the temporary folder into the
        // expected messages.
        const BatchRun run = RunBatch(BatchCall{c.args, folder, false});
        // These are EXPECT and not ASSERT, so a wrong status still shows the output and messages
        // that explain it, and the later cases run as well.
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(BatchHidden, HiddenNamesAreTakenWhenNamedOrAskedFor) {
    TempDir dir;
    // Each file holds the one word "needle", so each file that is searched gives exactly one line
    // with position 1. The expected outputs below therefore tell which files were chosen and in
    // what order.
    for (const char* name : {"t/.hid", "t/c.txt", "t/.hd/a.txt", "t/sub/.h2", "t/sub/b.txt"}) {
        dir.WriteFile(name, "needle");
    }
    // A folder's own files come before those of its subfolders: .hid and c.txt, then .hd/a.txt,
    // then the files of sub. Names are relative to the folder of SPEC, which is why naming t/.hd
    // itself gives plain "a.txt". A hidden name needs --hidden only when a walk or a pattern would
    // have to find it; spelled out in SPEC it is taken.
    RunCases(dir.path(), {
                             {"a walk leaves them out",
                              {"find", "-s", "t", "needle"},
                              0,
                              "c.txt\t000000001\nsub/b.txt\t000000001\n",
                              ""},
                             {"--hidden takes them in",
                              {"find", "-s", "--hidden", "t", "needle"},
                              0,
                              ".hid\t000000001\nc.txt\t000000001\n.hd/a.txt\t000000001\n"
                              "sub/.h2\t000000001\nsub/b.txt\t000000001\n",
                              ""},
                             {"a hidden file named as SPEC",
                              {"find", "t/.hid", "needle"},
                              0,
                              ".hid\t000000001\n",
                              ""},
                             {"a hidden folder named as SPEC",
                              {"find", "t/.hd", "needle"},
                              0,
                              "a.txt\t000000001\n",
                              ""},
                             {"a pattern does not take them",
                              {"find", "t/*", "needle"},
                              0,
                              "c.txt\t000000001\n",
                              ""},
                         });
}

TEST(BatchSpecListsNothing, EachReasonIsSaid) {
    TempDir dir;
    dir.WriteFile("c.txt", "needle");
    RunCases(dir.path(),
             {
                 {"a missing file",
                  {"find", "nothere.txt", "needle"},
                  2,
                  "",
                  "zentrask-batch: nothere.txt: No such file or directory\n"},
                 {"a missing folder",
                  {"find", "nodir/x.txt", "needle"},
                  2,
                  "",
                  "zentrask-batch: nodir/x.txt: No such file or directory\n"},
                 {"a pattern that matches nothing",
                  {"find", "*.zz", "needle"},
                  1,
                  "",
                  "zentrask-batch: *.zz: no file matches\n"},
                 {"a list of patterns",
                  {"find", "*.txt;*.dat", "needle"},
                  1,
                  "",
                  "zentrask-batch: *.txt;*.dat: no file matches (\";\" does not separate "
                  "patterns in SPEC: give one -g GLOB for each)\n"},
                 {"a double star",
                  {"find", "notes/**/*.txt", "needle"},
                  2,
                  "",
                  "zentrask-batch: notes/**/*.txt: No such file or directory (\"**\" is no "
                  "SPEC syntax: -s takes in the subfolders, -g GLOB chooses paths)\n"},
                 {"every match excluded",
                  {"find", "--exclude", "c.txt", "*.txt", "needle"},
                  1,
                  "",
                  "zentrask-batch: *.txt: every file that matches is left out (by --exclude or -g, "
                  "as a backup, or as the run's own script or log)\n"},
             });
}

TEST(BatchGlob, GlobsChooseFilesAndFoldersAsInRg) {
    TempDir dir;
    for (const char* name :
         {"t/a.txt", "t/b.dat", "t/sub/c.txt", "t/sub/d.txt", "t/build/e.txt", "t/.h/f.txt"}) {
        dir.WriteFile(name, "needle");
    }
    // Builds the expected output from the names alone. Position 1 fits each file because its whole
    // content is "needle"; the names must be given in listing order, since RunCases compares the
    // text as a whole.
    const auto Lines = [](std::vector<std::string> names) {
        std::string out;
        for (const std::string& name : names) {
            out += name + "\t000000001\n";
        }
        return out;
    };
    RunCases(
        dir.path(),
        {
            {"names at any depth",
             {"find", "-s", "-g", "*.txt", "t", "needle"},
             0,
             Lines({"a.txt", "build/e.txt", "sub/c.txt", "sub/d.txt"}),
             ""},
            {"a folder left out",
             {"find", "-s", "-g", "*.txt", "--glob", "!build", "t", "needle"},
             0,
             Lines({"a.txt", "sub/c.txt", "sub/d.txt"}),
             ""},
            {"a path below a folder",
             {"find", "-s", "-g", "sub/**", "t", "needle"},
             0,
             Lines({"sub/c.txt", "sub/d.txt"}),
             ""},
            {"the last glob decides",
             {"find", "-s", "-g", "*.txt", "-g", "!sub/*", "-g", "sub/d.txt", "t", "needle"},
             0,
             Lines({"a.txt", "build/e.txt", "sub/d.txt"}),
             ""},
            {"with the pattern of SPEC",
             {"find", "-s", "-g", "!sub/c.txt", "t/*.txt", "needle"},
             0,
             Lines({"a.txt", "build/e.txt", "sub/d.txt"}),
             ""},
            {"a file named as SPEC",
             {"find", "-g", "*.dat", "t/a.txt", "needle"},
             0,
             Lines({"a.txt"}),
             ""},
            {"nothing taken",
             {"find", "-s", "-g", "*.zz", "t", "needle"},
             1,
             "",
             "zentrask-batch: t: every file that matches is left out (by --exclude or -g, as a "
             "backup, or as the run's own script or log)\n"},
            {"a glob that cannot be read",
             {"find", "-s", "-g", "*.[ch", "t", "needle"},
             2,
             "",
             "zentrask-batch: the glob '*.[ch' cannot be read: an unclosed \"[\"\n"},
        });
}

TEST(BatchLinks, WalksFollowLinksOnlyWithFollowAndALoopEnds) {
    TempDir dir;
    dir.WriteFile("t/real.txt", "needle");
    // The first argument is the text stored in the link, and it is resolved from the folder that
    // holds the link. So "../real.txt" in t/d means t/real.txt, and ".." in t/d leads back to t,
    // which makes the loop. t/ld is a second way into t/d, and gone.txt does not exist.
    std::filesystem::create_symlink("real.txt", dir.Join("t/link.txt"));
    dir.WriteFile("t/d/own.txt", "needle");
    std::filesystem::create_symlink("../real.txt", dir.Join("t/d/l2.txt"));
    std::filesystem::create_symlink("..", dir.Join("t/d/up"));
    std::filesystem::create_symlink("d", dir.Join("t/ld"));
    std::filesystem::create_symlink("gone.txt", dir.Join("t/dangling.txt"));
    // The earlier name is link.txt in both messages because it sorts before real.txt: the walk
    // meets the link first and keeps that name for the file.
    const auto SameFile = [](const std::string& later) {
        return "zentrask-batch: " + later +
               " leads to the same file as link.txt: worked on once, under the earlier name\n";
    };
    // With -L, real.txt and d/l2.txt are further names of a file already taken, and each gets a
    // message. The folders behind d/up and ld have been walked or are being walked, so they add no
    // hits and no message. The dangling link is passed over in a walk with status 0, but is an
    // error with status 2 when SPEC names it.
    RunCases(
        dir.path(),
        {
            {"a walk leaves links out",
             {"find", "-s", "t", "needle"},
             0,
             "real.txt\t000000001\nd/own.txt\t000000001\n",
             ""},
            {"a pattern is a walk", {"find", "t/*.txt", "needle"}, 0, "real.txt\t000000001\n", ""},
            {"-L follows them, each folder once",
             {"find", "-s", "-L", "t", "needle"},
             0,
             "link.txt\t000000001\nd/own.txt\t000000001\n",
             SameFile("real.txt") + SameFile("d/l2.txt")},
            {"a link named as SPEC",
             {"find", "t/link.txt", "needle"},
             0,
             "link.txt\t000000001\n",
             ""},
            {"a dangling link named as SPEC",
             {"find", "t/dangling.txt", "needle"},
             2,
             "",
             "zentrask-batch: t/dangling.txt: No such file or directory\n"},
        });
}

TEST(BatchLinks, ALinkNamedIsEditedThroughAndStaysALink) {
    TempDir dir;
    const std::string target = dir.WriteFile("data/real.txt", "a needle");
    const std::string link = dir.Join("link.txt");
    std::filesystem::create_symlink("data/real.txt", link);

    // A new version renamed onto "link.txt" would put a regular file in the link's place and leave
    // data/real.txt with its old bytes. The checks below look at both ends: the link is still one
    // and holds the same relative text, and the target has the new content.
    const BatchRun run = RunBatch(BatchCall{{"replace", "link.txt", "needle", "pin"}, dir.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "data/real.txt");
    EXPECT_EQ(ReadFileBytes(target), "a pin");

    // The second run starts from "a pin", which the first one left, and names the link through a
    // list on standard input. Both ways of naming a file have to follow the link in the same
    // manner.
    BatchCall listed{{"replace", "--files-from", "-", "pin", "tack"}, dir.path()};
    listed.input = "link.txt\n";
    const BatchRun fromList = RunBatch(listed);
    EXPECT_EQ(fromList.status, 0) << fromList.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "a tack");
}

TEST(BatchFileList, ListedNamesAreWorkedOnAsGiven) {
    TempDir dir;
    dir.WriteFile("a.txt", "needle");
    dir.WriteFile("sub/b.txt", "needle needle");
    // The name is a "t", a TAB and "ab.txt". It shows whether the output gives the name raw or
    // escaped.
    dir.WriteFile("t\tab.txt", "needle");
    dir.MakeDir("sub/dir");
    dir.WriteFile("list.txt", "sub/b.txt\na.txt\n");
    // Like Case, with the bytes for standard input added. These are a std::string and not a C
    // string because lists ended by zero bytes hold such bytes in their middle.
    struct ListCase {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    };
    // Output follows the order of the list, not a sorted one: list.txt puts sub/b.txt first.
    // "needle needle" has its hits at 1 and 8. Literals with zero bytes need the s suffix, or they
    // would end at the first one. They are also split after "\0", because in "\0000000001" the
    // escape would swallow two of the digits that follow it. A bad name costs status 2, but the
    // other names are still searched; a wrong mix of options ends the run with no output.
    const std::vector<ListCase> cases = {
        {"lines from standard input",
         {"find", "--files-from", "-", "needle"},
         "a.txt\nsub/b.txt\n",
         0,
         "a.txt\t000000001\nsub/b.txt\t000000001\nsub/b.txt\t000000008\n",
         ""},
        {"lines from a file",
         {"find", "--files-from", "list.txt", "needle"},
         "",
         0,
         "sub/b.txt\t000000001\nsub/b.txt\t000000008\na.txt\t000000001\n",
         ""},
        {"zero bytes in, raw names and zero bytes out",
         {"find", "--files-from", "-", "-0", "needle"},
         "t\tab.txt\0a.txt\0"s,
         0,
         "t\tab.txt\0"
         "000000001\na.txt\0"
         "000000001\n"s,
         ""},
        {"names with hits end in a zero byte",
         {"find", "-l", "--null", "--files-from", "-", "needle"},
         "t\tab.txt\0sub/b.txt"s,
         0,
         "t\tab.txt\0sub/b.txt\0"s,
         ""},
        {"counts after a zero byte",
         {"find", "--count", "-0", "--files-from", "-", "needle"},
         "sub/b.txt\0"s,
         0,
         "sub/b.txt\0"
         "2\n"s,
         ""},
        {"a missing name and a folder are errors, a name twice is one",
         {"find", "--files-from", "-", "needle"},
         "nope.txt\nsub/dir\na.txt\n\na.txt\n",
         2,
         "a.txt\t000000001\n",
         "zentrask-batch: cannot open nope.txt: No such file or directory\n"
         "zentrask-batch: cannot open sub/dir: Is a directory\n"},
        {"a replace takes FIND and REPLACE alone",
         {"replace", "-n", "--files-from", "-", "needle", "pin"},
         "a.txt\n",
         0,
         "a.txt\t000000001\n",
         ""},
        {"walk options are refused",
         {"find", "-s", "--files-from", "-", "needle"},
         "a.txt\n",
         2,
         "",
         "zentrask-batch: --files-from names the files itself: -s, --hidden, -L, -g and "
         "--exclude choose the files of a walk\nRun with --help for more information.\n"},
        {"SPEC is refused",
         {"find", "--files-from", "-", ".", "needle"},
         "a.txt\n",
         2,
         "",
         "zentrask-batch: with --files-from, SPEC is left out: FIND alone follows the "
         "options\nRun with --help for more information.\n"},
        {"a list that cannot be opened",
         {"find", "--files-from", "nolist", "needle"},
         "",
         2,
         "",
         "zentrask-batch: cannot open the list nolist: No such file or directory\n"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        BatchCall call{c.args, dir.path()};
        // Set for the cases with a list file too, where it is empty: there the names come from the
        // file and standard input plays no part.
        call.input = c.input;
        const BatchRun run = RunBatch(call);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(BatchPaths, PathsNameFilesFromTheCurrentFolder) {
    TempDir dir;
    dir.WriteFile("sub/b.txt", "needle");
    dir.WriteFile("sub/deep/c.txt", "needle");
    // The same two hits in both forms. By default the name starts below the folder of SPEC; with
    // --paths it starts where SPEC starts, so it can be opened from the current folder as printed.
    const std::string listed = "b.txt\t000000001\ndeep/c.txt\t000000001\n";
    const std::string fromHere = "sub/b.txt\t000000001\nsub/deep/c.txt\t000000001\n";
    // The beginning of SPEC is kept as typed: "." gives "./sub/b.txt", and a full path gives a
    // full path. "sub/" must not lead to "sub//b.txt". The last case has no -s, so deep/c.txt is
    // missing from its output.
    RunCases(dir.path(),
             {
                 {"relative to the listed folder", {"find", "-s", "sub", "needle"}, 0, listed, ""},
                 {"a folder", {"find", "--paths", "-s", "sub", "needle"}, 0, fromHere, ""},
                 {"a folder with its separator",
                  {"find", "--paths", "-s", "sub/", "needle"},
                  0,
                  fromHere,
                  ""},
                 {"a pattern", {"find", "--paths", "-s", "sub/*.txt", "needle"}, 0, fromHere, ""},
                 {"the current folder",
                  {"find", "--paths", "-s", ".", "needle"},
                  0,
                  "./sub/b.txt\t000000001\n./sub/deep/c.txt\t000000001\n",
                  ""},
                 {"raw names of a walk after -0",
                  {"find", "-0", "--paths", "-s", "sub", "needle"},
                  0,
                  "sub/b.txt\0"
                  "000000001\nsub/deep/c.txt\0"
                  "000000001\n"s,
                  ""},
                 {"a path from the root",
                  {"find", "--paths", dir.Join("sub"), "needle"},
                  0,
                  dir.Join("sub/b.txt") + "\t000000001\n",
                  ""},
             });
}

}  // namespace
}  // namespace zentrask::testing
