// zentrask-batch run as a process on real files: its subcommands, outputs and exit statuses.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_batch.h"
#include "support/paused_child.h"
#include "support/temp_dir.h"

namespace zentrask::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Gives 0 when stat fails, so a missing file does not throw or end the test. Two calls on a
// missing path would compare equal, which is why the tests that compare inodes also check the
// file's bytes or create the file first.
ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Text of LF lines of many lengths, with empty lines, lines longer than the engine's window
// and a last line without LF, so that line ends fall on and around every window boundary.
std::string GeneratedText(size_t bytes, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so the same arguments give the
    // same text on each call. The tests rely on this when they call the function again to build
    // the expected bytes instead of keeping a copy.
    std::mt19937 random(seed);
    std::string text;
    // The size is tested between lines, so the text overshoots bytes by up to one line plus the
    // tail. With bytes at 0 the loop does not run and the tail alone is returned.
    while (text.size() < bytes) {
        // About one line in seven takes a length from 0 to 2499, the others from 0 to 89. A length
        // of 0 gives an empty line, that is, two LFs in a row or an LF at the very start.
        const size_t length = random() % 7 == 0 ? random() % 2500 : random() % 90;
        for (size_t i = 0; i < length; ++i) {
            // Lower-case letters and LF are the whole alphabet here. As no CR can occur, WithCrLf
            // may be applied to the result without meeting an LF that already has one.
            text += static_cast<char>('a' + random() % 26);
        }
        text += '\n';
    }
    text += "tail without line end";
    return text;
}

// What unix2dos makes of text: every LF preceded by CR.
std::string WithCrLf(const std::string& text) {
    std::string result;
    // The byte before an LF is not looked at, so text that already holds CR LF would come out with
    // CR CR LF. Callers must pass text with bare LFs: "a\nb" becomes "a\r\nb", and a last line
    // without LF stays as it is.
    for (char c : text) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

TEST(BatchFind, ListsEveryHitByFileInListingOrderWithRealCase) {
    TempDir dir;
    dir.WriteFile("a.txt", "aaaa");
    dir.WriteFile("b.txt", "nothing");
    dir.WriteFile("Sub/Deep/X.TXT", "xAAx");
    dir.WriteFile("Sub/y.bin", "aa");
    dir.WriteFile(".hidden/z.txt", "aa");

    // Find counts overlapping hits: "aaaa" holds "aa" at 1, 2 and 3. With one hit in Sub/y.bin and
    // one in Sub/Deep/X.TXT, where -i lets "aa" match "AA", that makes 5 hits in 3 files.
    const BatchRun run = RunBatch({"find", "--stats", "-s", "-i", dir.path(), "aa"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Names are relative to the folder given and keep the case they have on disk. The files of Sub
    // come before those of its subfolder Deep, although "Deep" would sort ahead of "y.bin".
    EXPECT_EQ(run.out,
              "a.txt\t000000001\na.txt\t000000002\na.txt\t000000003\n"
              "Sub/y.bin\t000000001\nSub/Deep/X.TXT\t000000002\n");
    // Four files are searched, not five: b.txt counts although it has no hit, while the file under
    // .hidden is left out of the walk and of the count.
    EXPECT_EQ(run.err, "5 hits in 3 files (4 files searched)\n");
}

TEST(BatchFind, LettersMatchExactlyUnlessIgnoreCaseAndCodesNeverFold) {
    TempDir dir;
    dir.WriteFile("a.txt", "aa");
    // The positions expected below follow from these five bytes, counted from 1: A at 1, 2 and 4,
    // a blank at 3 and a at 5. Exact "Aa" is thus found at 4 alone, and "aa" with case ignored at
    // 1 and 4.
    dir.WriteFile("Sub/b.txt", "AA Aa");
    const std::string sub = dir.Join("Sub");
    // Most cases search Sub itself and so expect the bare name "b.txt"; the two recursive ones
    // start a level higher and expect "Sub/b.txt". In the code cases hexadecimal 41 is "A", so
    // "%41a" is "Aa" at 4 and "<41>A" is "AA" at 1, despite the -i.
    const struct {
        std::string_view name;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"exact by default", {"find", sub, "Aa"}, "b.txt\t000000004\n"},
        {"match case is the default", {"find", "-c", sub, "Aa"}, "b.txt\t000000004\n"},
        {"ignore case folds typed letters",
         {"find", "-i", sub, "aa"},
         "b.txt\t000000001\nb.txt\t000000004\n"},
        {"long form", {"find", "--ignore-case", sub, "aA"}, "b.txt\t000000001\nb.txt\t000000004\n"},
        // A code makes the whole FIND exact, as it does in the window.
        {"percent code stays exact", {"find", "-i", sub, "%41a"}, "b.txt\t000000004\n"},
        {"angle code stays exact", {"find", "-i", sub, "<41>A"}, "b.txt\t000000001\n"},
        {"-r walks subfolders",
         {"find", "-r", dir.path(), "A"},
         "Sub/b.txt\t000000001\nSub/b.txt\t000000002\nSub/b.txt\t000000004\n"},
        {"--recursive walks subfolders",
         {"find", "--recursive", dir.path(), "a"},
         "a.txt\t000000001\na.txt\t000000002\nSub/b.txt\t000000005\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchRun run = RunBatch(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    // The later of -i and -c holds, as in rg, so that an alias's -i can be taken back.
    EXPECT_EQ(RunBatch({"find", "-i", "-c", sub, "aa"}).status, 1);
    // Swapping the two options turns the result round. The folder has no exact "aa", so a trailing
    // -c gives status 1, while a trailing -i finds "AA" and "Aa" and gives 0.
    EXPECT_EQ(RunBatch({"find", "-c", "-i", sub, "aa"}).status, 0);

    // A replace folds only what it finds; REPLACE is written as given.
    dir.WriteFile("c.txt", "xA xa");
    // Both "xA" and "xa" are found, and both become "Yb" with its capital Y. A replacement that
    // took over the case of the text it found would give two different words here.
    EXPECT_EQ(RunBatch({"replace", "-i", dir.Join("c.txt"), "xa", "Yb"}).status, 0);
    EXPECT_EQ(ReadFileBytes(dir.Join("c.txt")), "Yb Yb");
}

TEST(BatchFind, ExitStatusSaysHitsNoneOrError) {
    TempDir dir;
    dir.WriteFile("a.txt", "needle");
    // The cases fix the three statuses: 0 for a hit, 1 for a search that worked and found nothing,
    // 2 for an error. A pattern that no file matches in an existing folder is an empty search with
    // status 1, whereas a named file or folder that does not exist is an error.
    const struct {
        std::string_view name;
        std::vector<std::string> args;
        int status;
        std::string errPart;
    } cases[] = {
        {"hit", {"find", "--stats", dir.path(), "needle"}, 0, "1 hit in 1 file"},
        {"no hit",
         {"find", "--stats", dir.path(), "straw"},
         1,
         "0 hits in 0 files (1 file searched)"},
        {"pattern matching nothing", {"find", "--stats", dir.Join("*.bin"), "needle"}, 1, "0 hits"},
        {"missing folder", {"find", dir.Join("nope/*.txt"), "x"}, 2, "No such file or directory"},
        {"missing file", {"find", dir.Join("nope.txt"), "x"}, 2, "nope.txt: No such file"},
        {"empty find", {"find", dir.path(), ""}, 2, "FIND is empty"},
        {"unknown option", {"find", "--frobnicate", dir.path(), "x"}, 2, "frobnicate"},
        {"missing argument", {"replace", dir.path(), "x"}, 2, "REPLACE"},
        {"no subcommand", {}, 2, "subcommand"},
        {"bad size", {"dump", "--size", "3", dir.Join("a.txt")}, 2, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchRun run = RunBatch(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // A part of the message is enough, so the wording around it may change. The no-hit case
        // still pins the singular and plural forms: "0 hits in 0 files" but "1 file searched".
        EXPECT_THAT(run.err, HasSubstr(c.errPart));
    }
}

TEST(BatchHelp, NamesEverySubcommandAndTheExitStatuses) {
    const BatchRun help = RunBatch({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"find", "replace", "run", "dump", "wmf", "Exit status"}) {
        EXPECT_THAT(help.out, HasSubstr(word));
    }
    const BatchRun replaceHelp = RunBatch({"replace", "--help"});
    EXPECT_EQ(replaceHelp.status, 0);
    // The list holds long option names and the "grep -c" note. A new name for one of these options
    // has to be changed here too, or the help is reported as lacking it.
    for (const char* option :
         {"--subdirs", "--recursive", "--match-case", "--ignore-case", "--dry-run", "--exclude",
          "--backup", "--log", "--json", "--quiet", "--no-progress", "--jobs", "grep -c"}) {
        EXPECT_THAT(replaceHelp.out, HasSubstr(option));
    }
    // dump and wmf take no FIND: their help has none of the notes about it.
    for (const char* command : {"dump", "wmf"}) {
        const BatchRun fileHelp = RunBatch({command, "--help"});
        EXPECT_EQ(fileHelp.status, 0);
        EXPECT_THAT(fileHelp.out, HasSubstr("0 done, 2 an error"));
        // The search is case-sensitive, so what is ruled out is the capital argument name FIND;
        // the word "find" in lower case would pass.
        EXPECT_THAT(fileHelp.out, Not(HasSubstr("FIND")));
    }
    const BatchRun version = RunBatch({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.out, HasSubstr("zentrask-batch 2.0"));
}

TEST(BatchHelp, UnknownWordsNameTheNearestValidOne) {
    TempDir dir;
    // The file holds a text that begins with a dash, so that the two working spellings further
    // down, after "--" and with %2D, have something to find.
    dir.WriteFile("a.txt", "-x");
    // An expected text that ends in a line feed also pins the end of the message. For 'frobnicate'
    // this matters: a "did you mean" added after the name would break the match, so the case
    // proves that a word far from every command gets no suggestion.
    const struct {
        std::string_view name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"command",
         {"fnd", dir.path(), "x"},
         "zentrask-batch: unknown command 'fnd'; did you mean 'find'?\n"},
        {"command far from all",
         {"frobnicate", dir.path(), "x"},
         "zentrask-batch: unknown command 'frobnicate'\n"},
        {"option",
         {"replace", "--dryrun", dir.path(), "x", "y"},
         "zentrask-batch: unknown option '--dryrun'; did you mean '--dry-run'?"},
        {"option with a value",
         {"find", "--jbos=2", dir.path(), "x"},
         "zentrask-batch: unknown option '--jbos'; did you mean '--jobs'?"},
        {"FIND beginning with a dash", {"find", dir.path(), "-x"}, "%2D"},
        {"dump",
         {"dump", "--sise", "2", dir.Join("a.txt")},
         "zentrask-batch: unknown option '--sise'; did you mean '--size'?\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchRun run = RunBatch(c.args);
        EXPECT_EQ(run.status, 2);
        // Complaints go to standard error alone. Standard output stays empty, so a script that
        // reads hits from a pipe does not take a message for one of them.
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr(c.err));
    }
    // What the message offers works.
    EXPECT_EQ(RunBatch({"find", "--", dir.path(), "-x"}).out, "a.txt\t000000001\n");
    // 2D is the hexadecimal code of the dash. Written this way the argument begins with a percent
    // sign, so it is not read as an option and needs no "--" before it.
    EXPECT_EQ(RunBatch({"find", dir.path(), "%2Dx"}).out, "a.txt\t000000001\n");
    // Clustered short flags are known letters, not a typing error.
    EXPECT_EQ(RunBatch({"find", "-si", dir.path(), "-X"}).status, 2);
    // The cluster -si is taken as -s and -i, and the coded FIND then matches the file's "-x". The
    // status 2 of the call before therefore comes from "-X" being read as an option, not from the
    // cluster.
    EXPECT_EQ(RunBatch({"find", "-si", dir.path(), "%2Dx"}).status, 0);

    const BatchRun version = RunBatch({"-V"});
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.out, HasSubstr("zentrask-batch 2."));
    const BatchRun help = RunBatch({"find", "--help"});
    EXPECT_THAT(help.out, HasSubstr("-j,--jobs N "));
    // The value of --jobs has to appear under the plain name N, as the line before checks, and not
    // under the name of a number type.
    EXPECT_THAT(help.out, Not(HasSubstr("UINT")));
}

TEST(BatchReplace, LineFeedsToCrLfGiveWhatUnix2dosGives) {
    TempDir dir;
    // The text has to be far longer than the engine's window, so that the run passes many window
    // boundaries. The output also grows by a byte per line, so the old and new positions drift
    // apart as the replace goes on.
    const std::string text = GeneratedText(300000, 7);
    dir.WriteFile("one.txt", text);
    dir.WriteFile("two.txt", GeneratedText(5000, 8));
    const std::string untouched = dir.WriteFile("none.txt", "no line end here");
    // The inode is taken before the run. A file that is written anew beside the old one and then
    // put in its place gets another inode, so an unchanged number shows that the file was left
    // alone even where its bytes would look the same.
    const ino_t untouchedInode = Inode(untouched);

    const BatchRun run = RunBatch({"replace", "--stats", dir.path(), "%0A", "%0D%0A"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.Join("one.txt")), WithCrLf(text));
    EXPECT_EQ(ReadFileBytes(dir.Join("two.txt")), WithCrLf(GeneratedText(5000, 8)));
    EXPECT_EQ(Inode(untouched), untouchedInode) << "a file without hits was rewritten";
    EXPECT_THAT(run.err, HasSubstr("in 2 files (2 files rewritten)"));

    // The hit lines name the old positions, one line per line feed.
    const std::vector<std::string> lines = Lines(run.out);
    // The LFs of one.txt are counted in its source text, but the lines for two.txt are counted in
    // the output itself. The comparison below thus pins the number of hit lines for one.txt and
    // rules out lines for other files.
    const size_t lineFeeds = std::count(text.begin(), text.end(), '\n') +
                             std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                                 // Searching backwards from position 0 can match at the very start
                                 // only, which makes this a test for a prefix.
                                 return l.rfind("two.txt\t", 0) == 0;
                             });
    EXPECT_EQ(lines.size(), lineFeeds);
    // Positions count from 1 and are padded to nine digits, while find counts from 0. Were the
    // first LF at index 41, the position would be 42, with 9 - 2 = 7 zeros before it: "000000042".
    EXPECT_EQ(lines.front(), "one.txt\t" +
                                 std::string(9 - std::to_string(text.find('\n') + 1).size(), '0') +
                                 std::to_string(text.find('\n') + 1));
}

TEST(BatchReplace, EachPairOfEIsAPassInTurn) {
    TempDir dir;
    const std::string a = dir.WriteFile("a.txt", "x y x");
    const std::string b = dir.WriteFile("b.txt", "none");
    // The first pass turns "x y x" into "y y y", with hits at 1 and 5. The second finds y at 1, 3
    // and 5 and leaves "z z z". Run the other way round, the passes would leave "y z y".
    const BatchRun run =
        RunBatch({"replace", "--stats", "-e", "x", "y", "-e", "y", "z", dir.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(a), "z z z");
    EXPECT_EQ(ReadFileBytes(b), "none");
    // The second pass sees what the first one wrote: two hits, then three.
    EXPECT_EQ(run.out,
              "a.txt\t000000001\na.txt\t000000005\n"
              "a.txt\t000000001\na.txt\t000000003\na.txt\t000000005\n");
    // Hits add up over the passes, 2 + 3 = 5, but a file counts once however many passes rewrite
    // it.
    EXPECT_THAT(run.err, HasSubstr("5 hits in 1 file (1 file rewritten)"));

    // With -e the only positional argument is SPEC, and without it FIND and REPLACE must both be
    // given. Each of these calls breaks one of those rules or leaves a FIND empty, and must end
    // with status 2.
    const struct {
        std::string_view name;
        std::vector<std::string> args;
        std::string err;
    } wrong[] = {
        {"pair and positional FIND",
         {"replace", "-e", "x", "y", dir.path(), "q", "r"},
         "SPEC alone"},
        {"half a pair", {"replace", dir.path(), "-e", "x"}, "-e"},
        {"empty FIND in a pair", {"replace", "-e", "", "y", dir.path()}, "FIND is empty"},
        {"no pair and no REPLACE", {"replace", dir.path(), "x"}, "REPLACE"},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.name);
        const BatchRun bad = RunBatch(c.args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_THAT(bad.err, HasSubstr(c.err));
    }
    EXPECT_EQ(ReadFileBytes(a), "z z z");
}

TEST(BatchReplace, SkipBinaryLeavesOutFilesWithAZeroByteNearTheirStart) {
    TempDir dir;
    // The length must be given because the bytes include zeros; built from the literal alone, the
    // string would end at the first of them. The count is 8 bytes up to the second \n, then 4,
    // then "IHDR" and its \n: 17. The next two strings give a length for the same reason.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n", 17);
    const std::string late = std::string(1000, 'x') + std::string("\0\n", 2);
    const std::string edge = std::string(999, 'x') + std::string("\0\n", 2);
    dir.WriteFile("image.png", png);
    dir.WriteFile("late.dat", late);  // the zero byte comes after the first 1000 bytes
    dir.WriteFile("edge.dat", edge);  // the zero byte is the 1000th
    dir.WriteFile("notes.txt", "a\nb\n");
    // The safe form of LF to CR LF: a second run does not double the CRs.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const BatchRun run = RunBatch({"replace", "--skip-binary", "--stats", "-e", "%0D%0A", "%0A",
                                       "-e", "%0A", "%0D%0A", dir.path()});
        EXPECT_EQ(run.status, 0) << run.err;
        // The two are image.png and edge.dat. Being left out as binary is not an error, so the
        // status stays 0, unlike that of a run that meets a file it cannot open.
        EXPECT_THAT(run.err, HasSubstr("2 files skipped"));
        EXPECT_EQ(ReadFileBytes(dir.Join("image.png")), png);
        EXPECT_EQ(ReadFileBytes(dir.Join("edge.dat")), edge);
        EXPECT_EQ(ReadFileBytes(dir.Join("late.dat")), WithCrLf(late));
        EXPECT_EQ(ReadFileBytes(dir.Join("notes.txt")), "a\r\nb\r\n");
    }
    const BatchRun json = RunBatch({"find", "--skip-binary", "--json", dir.path(), "IHDR"});
    // IHDR stands in image.png alone, and that file is passed over, so nothing is found. The
    // status is 1 and not 2, and the JSON output still tells which file was left out and why.
    EXPECT_EQ(json.status, 1);
    EXPECT_THAT(json.out, HasSubstr(R"({"file":"image.png","file_bytes":"image.png",)"
                                    R"("reason":"looks binary"})"));
    // A find tells a binary file by the same first 1000 bytes.
    const BatchRun names = RunBatch({"find", "--skip-binary", "-l", dir.path(), "x"});
    EXPECT_EQ(names.status, 0) << names.err;
    // Both late.dat and edge.dat are full of "x", so the one byte by which their zero bytes differ
    // in place decides which of them is listed. The text in notes.txt has no "x".
    EXPECT_EQ(names.out, "late.dat\n");
}

TEST(BatchReplace, KeepMtimeGivesTheRewrittenFileItsOldTime) {
    TempDir dir;
    const std::string kept = dir.WriteFile("kept.txt", "old");
    const std::string plain = dir.WriteFile("plain.txt", "old");
    // utimensat takes the access time first and the modification time second. The second carries
    // nanoseconds, so a run that put back whole seconds only would be caught.
    const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 123'456'789}};
    for (const std::string& path : {kept, plain}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    }
    auto mtime = [](const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return std::pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    };
    EXPECT_EQ(RunBatch({"replace", "--keep-mtime", kept, "old", "new"}).status, 0);
    EXPECT_EQ(RunBatch({"replace", plain, "old", "new"}).status, 0);
    EXPECT_EQ(ReadFileBytes(kept), "new");
    EXPECT_EQ(ReadFileBytes(plain), "new");
    // Seconds and nanoseconds must both match. For the other file a difference in the seconds is
    // enough, as its rewrite gives it the present time, far from second 1'000'000'000.
    EXPECT_EQ(mtime(kept), std::pair(old[1].tv_sec, old[1].tv_nsec));
    EXPECT_NE(mtime(plain).first, old[1].tv_sec);
}

TEST(BatchReplace, DryRunReportsTheReplaceHitsAndWritesNothing) {
    TempDir dir;
    const std::string path = dir.WriteFile("a.txt", "aaaa");
    const ino_t inode = Inode(path);
    const std::string log = dir.Join("run.log");

    // A dry run must report the hits a real replace would have. These do not overlap: "aaaa" gives
    // 1 and 3, where a find of "aa" would give 1, 2 and 3. The backup suffix is passed to show
    // that no backup is made either.
    const BatchRun run =
        RunBatch({"replace", "-n", "--stats", "--backup", ".bak", dir.Join("*.txt"), "aa", "b"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a.txt\t000000001\na.txt\t000000003\n");
    EXPECT_THAT(run.err, HasSubstr("dry run"));
    EXPECT_EQ(ReadFileBytes(path), "aaaa");
    EXPECT_EQ(Inode(path), inode);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    // The folder held one file before the run and must hold one after it. Counting the entries
    // also catches a leftover whose name the test could not guess.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "something was written beside the file";
}

TEST(BatchReplace, BackupKeepsTheOldBytesOfRewrittenFilesOnly) {
    TempDir dir;
    dir.WriteFile("hit.txt", "one two");
    dir.WriteFile("miss.txt", "three");

    // The suffix is added to the full file name, so the backup of hit.txt is "hit.txt~". A file
    // without hits is not rewritten and therefore gets no backup.
    const BatchRun run = RunBatch({"replace", "--backup", "~", dir.path(), "two", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.Join("hit.txt")), "one 2");
    EXPECT_EQ(ReadFileBytes(dir.Join("hit.txt~")), "one two");
    EXPECT_FALSE(std::filesystem::exists(dir.Join("miss.txt~")));

    // A script rewrites a file once per entry; the backup keeps the bytes it started from.
    const std::string script = dir.WriteFile("s.ini", "[Replacements]\na=one==>1\nb=1==>uno\n");
    // The file goes from "one 2" to "1 2" and then to "uno 2". A backup made anew for each entry
    // would end up with the middle state "1 2"; the one expected below holds "one 2", the bytes
    // from before the first entry.
    const BatchRun twice = RunBatch({"run", "--backup", ".orig", script, dir.Join("hit.txt")});
    EXPECT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(ReadFileBytes(dir.Join("hit.txt")), "uno 2");
    EXPECT_EQ(ReadFileBytes(dir.Join("hit.txt.orig")), "one 2");
}

TEST(BatchErrors, UnreadableFileGivesStatus2AndTheOthersAreStillDone) {
    // File modes do not stop root from opening a file, so the test has a meaning only where the
    // program can be run without that power.
    if (!CanRunWithoutOverride()) {
        GTEST_SKIP() << "running as root without setpriv: no file is unreadable";
    }
    TempDir dir;
    dir.WriteFile("a.txt", "x needle");
    const std::string locked = dir.WriteFile("b.txt", "needle");
    dir.WriteFile("c.txt", "needle x");
    const std::string readOnly = dir.WriteFile("d.txt", "needle");
    ::chmod(locked.c_str(), 0);
    ::chmod(readOnly.c_str(), 0444);

    // Here b.txt cannot be opened, but d.txt, with mode 0444, can still be read. That leaves one
    // hit each in a.txt, c.txt and d.txt. The skipped file sets the status to 2 although there
    // were hits.
    const BatchRun find = RunBatch(BatchCall{{"find", "--stats", dir.path(), "needle"}, {}, true});
    EXPECT_EQ(find.status, 2);
    // The whole of standard error is compared, which fixes the order as well: the message about
    // the file comes first and the closing count last. The skipped file is counted apart from the
    // three searched.
    EXPECT_EQ(find.err, "zentrask-batch: cannot open " + locked +
                            ": Permission denied\n3 hits in 3 files (3 files searched, 1 file "
                            "skipped)\n");
    EXPECT_EQ(find.out, "a.txt\t000000003\nc.txt\t000000001\nd.txt\t000000001\n");

    // A replace fails on two files for different reasons: b.txt cannot be read, and d.txt can be
    // searched but not rewritten. The hit in d.txt is still reported, so d.txt counts as searched
    // and as skipped, but not as rewritten.
    const BatchRun replace =
        RunBatch(BatchCall{{"replace", "--json", dir.path(), "needle", "pin"}, {}, true});
    EXPECT_EQ(replace.status, 2);
    EXPECT_THAT(replace.err, HasSubstr(locked + ": Permission denied"));
    EXPECT_THAT(replace.err, HasSubstr(readOnly + ": Permission denied"));
    const std::vector<std::string> lines = Lines(replace.out);
    // Three hits and the summary make four lines. This has to stop the test when it fails, because
    // the lines are then read by index.
    ASSERT_EQ(lines.size(), 4u) << replace.out;
    EXPECT_EQ(nlohmann::json::parse(lines[0])["file"], "a.txt");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["file"], "c.txt");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["file"], "d.txt");
    const nlohmann::json summary = nlohmann::json::parse(lines[3]);
    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["files_searched"], 3);
    EXPECT_EQ(summary["files_rewritten"], 2);
    // The size must be settled before the elements are read: summary is const, and indexing a
    // const JSON array past its end is undefined in nlohmann's library.
    ASSERT_EQ(summary["files_skipped"].size(), 2u);
    EXPECT_EQ(summary["files_skipped"][0]["file"], "b.txt");
    EXPECT_THAT(summary["files_skipped"][0]["reason"].get<std::string>(),
                HasSubstr("Permission denied"));
    EXPECT_EQ(summary["files_skipped"][1]["file"], "d.txt");
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "x pin");
    EXPECT_EQ(ReadFileBytes(dir.Join("c.txt")), "pin x");
    EXPECT_EQ(ReadFileBytes(readOnly), "needle");
}

TEST(BatchRun, RunsTheEntriesOfAScriptInFileOrder) {
    TempDir dir;
    const std::string file = dir.WriteFile("data/pets.txt", "cat\r\nbird\r\n");
    // Each entry works on what the one before it wrote, so only file order gives "cow-cow".
    const std::string script = dir.WriteFile(
        "script.ini",
        "[Replacements]\nfirst=cat==>dog\nsecond=dog%0D%0A==>cow-\nthird=-bird%0D%0A==>-cow\n");

    // With nothing written, the later entries meet the original text: it holds neither "dog" nor
    // "-bird", so the first entry alone has a hit. That hit and the summary are the two lines
    // expected below.
    const BatchRun findOnly = RunBatch({"run", "--find-only", "--json", script, dir.Join("data")});
    EXPECT_EQ(findOnly.status, 0) << findOnly.err;
    EXPECT_EQ(ReadFileBytes(file), "cat\r\nbird\r\n");
    const std::vector<std::string> found = Lines(findOnly.out);
    ASSERT_EQ(found.size(), 2u) << findOnly.out;
    EXPECT_EQ(nlohmann::json::parse(found[0])["entry"], "first");

    // The text goes from "cat\r\nbird\r\n" to "dog\r\nbird\r\n", then to "cow-bird\r\n" and to
    // "cow-cow". Each position refers to the text its entry met: 1, 1, and 4 for the dash in
    // "cow-bird".
    const BatchRun run = RunBatch({"run", "--stats", script, dir.Join("data")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(file), "cow-cow");
    EXPECT_EQ(run.out, "pets.txt\t000000001\npets.txt\t000000001\npets.txt\t000000004\n");
    EXPECT_THAT(run.err, HasSubstr("3 hits in 1 file (1 file rewritten)"));
    EXPECT_EQ(
        ReadFileBytes(script),
        "[Replacements]\nfirst=cat==>dog\nsecond=dog%0D%0A==>cow-\nthird=-bird%0D%0A==>-cow\n");

    // A script without entries under [Replacements] is refused with status 2. Status 1 would say
    // that a search took place and found nothing.
    const std::string empty = dir.WriteFile("empty.ini", "[Other]\nx=y\n");
    const BatchRun refused = RunBatch({"run", empty, dir.Join("data")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.err, HasSubstr("no entries"));
    EXPECT_EQ(ReadFileBytes(empty), "[Other]\nx=y\n") << "the script was written to";
}

// Scripts that were once cut short: values over 999 bytes were cut (999 "a"s, "Z" ran as a find
// of the "a"s with an empty replace), a UTF-8 byte order mark hid every entry, an entry with an
// empty value ended the run without a word, and no entry after the 101st ran.
TEST(BatchRun, ScriptsRunWholeToTheirLastEntry) {
    TempDir dir;
    const std::string as(999, 'a');
    // The long run of "a" occurs twice, followed by Z the first time and by a blank the second. A
    // find cut down to the run alone would change both places, while the whole value of 1000 bytes
    // matches the first only.
    const std::string file = dir.WriteFile("data/f.txt", "x" + as + "Z y " + as + " q299\n");
    std::string many;
    for (int i = 0; i < 300; ++i) {
        many += "E" + std::to_string(i) + "=q" + std::to_string(i) + "==>w" + std::to_string(i) +
                "\r\n";
    }
    const struct {
        std::string_view name;
        std::string script;
        std::string after;
        std::string note;
    } cases[] = {
        {"long value", "[Replacements]\r\nLong=" + as + "Z==>b\r\n", "xb y " + as + " q299\n", ""},
        {"byte order mark", "\xEF\xBB\xBF[Replacements]\r\nOne=y==>Y\r\n",
         "x" + as + "Z Y " + as + " q299\n", ""},
        {"empty value passed over", "[Replacements]\r\nOne=y==>Y\r\nGap=\r\nLast=Z==>z\r\n",
         "x" + as + "z Y " + as + " q299\n", "the entry Gap has an empty value: skipped"},
        {"300 entries", "[Replacements]\r\n" + many, "x" + as + "Z y " + as + " w299\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the file, so it is written afresh with the same starting text.
        // Otherwise a case would depend on what the one before it left behind.
        dir.WriteFile("data/f.txt", "x" + as + "Z y " + as + " q299\n");
        const std::string script = dir.WriteFile("script.ini", c.script);
        const BatchRun run = RunBatch({"run", script, dir.Join("data")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFileBytes(file), c.after);
        if (!c.note.empty()) {
            EXPECT_THAT(run.err, HasSubstr(c.note));
        }
        // Running a script must leave its bytes as they were, including the byte order mark, the
        // CR LF line ends and the entry with the empty value.
        EXPECT_EQ(ReadFileBytes(script), c.script);
    }

    // This is "[R]" and a CR LF in UTF-16 with the low byte first, after the mark FF FE. The mark
    // and five characters of two bytes each make 12 bytes, given as a length because every second
    // byte of the text is zero.
    const std::string utf16 =
        dir.WriteFile("utf16.ini", std::string("\xFF\xFE[\0R\0]\0\r\0\n\0", 12));
    const BatchRun refused = RunBatch({"run", utf16, dir.Join("data")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.err, HasSubstr("UTF-16"));
}

TEST(BatchJobs, ManyWorkersPutOutExactlyWhatOneWorkerDoes) {
    TempDir dir;
    std::mt19937 random(11);
    for (int i = 0; i < 80; ++i) {
        // C++ leaves open which of the two arguments is drawn first, so the files may differ from
        // one compiler to another. That does no harm, as the runs are compared with each other and
        // not with fixed numbers.
        std::string bytes = GeneratedText(random() % 20000, random());
        dir.WriteFile("d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt", bytes);
    }
    const std::string log1 = dir.Join("one.log");
    const std::string log8 = dir.Join("eight.log");
    for (const char* command : {"find", "replace"}) {
        SCOPED_TRACE(command);
        // The pattern *.txt keeps the two logs, which lie in the same folder, out of the search.
        // The command stays the first element, so the options added below go in right after it.
        std::vector<std::string> args = {command, "-s", "--json", dir.Join("*.txt"), "ab"};
        if (std::string(command) == "replace") {
            // Without -n the first of the two runs would change the files and the second would
            // find other text. With it both runs read the same bytes.
            args.insert(args.begin() + 1, "-n");
            args.push_back("%0D");
        }
        std::vector<std::string> one = args;
        one.insert(one.begin() + 1, {"-j1", "--log", log1});
        std::vector<std::string> eight = args;
        eight.insert(eight.begin() + 1, {"-j8", "--log", log8});
        const BatchRun a = RunBatch(one);
        const BatchRun b = RunBatch(eight);
        EXPECT_EQ(a.status, 0) << a.err;
        // Two empty outputs would be equal as well. Asking for more than 100 lines makes sure that
        // there is an order for several workers to get wrong.
        EXPECT_GT(Lines(a.out).size(), 100u);
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.err, b.err);
        EXPECT_EQ(ReadFileBytes(log1), ReadFileBytes(log8));
    }
}

TEST(BatchOptions, ExcludeLeavesOutNamesPathsAndFolders) {
    TempDir dir;
    dir.WriteFile("keep.txt", "x");
    dir.WriteFile("drop.bak", "x");
    dir.WriteFile("build/out.txt", "x");
    dir.WriteFile("src/build/deep.txt", "x");
    dir.WriteFile("src/old/gone.txt", "x");
    dir.WriteFile("src/main.txt", "x");
    // The three exclusions work in different ways: "*.bak" is a pattern for names, "build" drops a
    // folder of that name at the top and also below src, and "src/old" is a path from the folder
    // searched. Two of the six files remain.
    const BatchRun run = RunBatch({"find", "-s", "--exclude", "*.bak", "--exclude", "build",
                                   "--exclude", "src/old", dir.path(), "x"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "keep.txt\t000000001\nsrc/main.txt\t000000001\n");
}

// A TAB or a blank at the end belongs to the name: the output names that file, and an
// exclusion matches the whole name.
TEST(BatchOptions, NamesHoldingTabsAndEndBlanksAreNamedAndExcludedWhole) {
    TempDir dir;
    dir.WriteFile("tab\tName.txt", "x");
    dir.WriteFile("end ", "x");
    // This file bears the part of the first name before its TAB. Output that cut the name at the
    // TAB would point here, to a file without a hit.
    dir.WriteFile("tab", "nothing");
    const BatchRun all = RunBatch({"find", dir.path(), "x"});
    EXPECT_EQ(all.status, 0) << all.err;
    // The TAB in the name is printed as a backslash and a t, so the one real TAB in the line still
    // separates name and position. The blank at the end of the other name is kept.
    EXPECT_EQ(all.out, "end \t000000001\ntab\\tName.txt\t000000001\n");
    // The question mark stands for the TAB, and the small n matches the capital N, so an exclusion
    // does not look at case.
    const BatchRun run = RunBatch({"find", "--exclude", "tab?name.txt", dir.path(), "x"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "end \t000000001\n");
}

// A line break or a terminal control in a name cannot make a line of its own nor reach the
// terminal raw; JSON keeps the name and gives its exact bytes beside it.
TEST(BatchOptions, ControlBytesInNamesAreEscapedInEveryOutput) {
    TempDir dir;
    // Printed raw, this name would break the line and go on with what looks like a hit at position
    // 9 in a file called fake.txt.
    const std::string fake = dir.WriteFile("a\nfake.txt\t000000009", "x");
    dir.WriteFile("b\r\x1b[2J\\\xff.txt", "x");
    const std::string log = dir.Join("batch.log");
    const BatchRun run = RunBatch({"find", "--log", log, dir.path(), "x"});
    EXPECT_EQ(run.status, 0) << run.err;
    // A backslash in the name is doubled, which keeps it apart from the backslash of an escape.
    // The end of the second name, a backslash and the byte FF, comes out as two backslashes
    // followed by \xff.
    EXPECT_EQ(run.out,
              "a\\nfake.txt\\t000000009\t000000001\n"
              "b\\r\\x1b[2J\\\\\\xff.txt\t000000001\n");
    EXPECT_THAT(ReadFileBytes(log),
                HasSubstr("found    " + dir.path() + "/a\\nfake.txt\\t000000009 0000001:"));

    const BatchRun json = RunBatch({"find", "--json", dir.Join("b*"), "x"});
    const nlohmann::json hit = nlohmann::json::parse(Lines(json.out).at(0));
    // JSON text has to be valid UTF-8, which the lone byte FF is not. The "file" value therefore
    // holds U+FFFD, the bytes EF BF BD, in its place, and "file_bytes" holds the escaped form from
    // which the real name can be told.
    EXPECT_EQ(hit["file"], "b\r\x1b[2J\\\xef\xbf\xbd.txt");
    EXPECT_EQ(hit["file_bytes"], "b\\r\\x1b[2J\\\\\\xff.txt");

    ASSERT_EQ(::chmod(fake.c_str(), 0), 0);
    const BatchRun unreadable = RunBatch({{"find", dir.Join("a*"), "x"}, "", true});
    // The result is checked only where the program can run without root's power to pass over file
    // modes; with it, the open may succeed and there is no message to look at.
    if (CanRunWithoutOverride()) {
        EXPECT_EQ(unreadable.status, 2);
        EXPECT_THAT(unreadable.err, HasSubstr("cannot open " + dir.path() +
                                              "/a\\nfake.txt\\t000000009: Permission denied\n"));
    }
}

TEST(BatchOptions, LogHoldsTheLinesOfTheLogFormat) {
    TempDir dir;
    const std::string path = dir.WriteFile("a.txt", "xyAbc\r\n");
    const std::string log = dir.Join("batch.log");
    // The find is logged in capitals because -i makes case irrelevant, while the text found keeps
    // its own, "A b c". Both lines give position 3, where "Ab" begins in "xyAbc", and show the
    // bytes from there on. CR and LF appear as codes, and the log's own lines end in CR LF.
    const BatchRun run = RunBatch({"replace", "-i", "--log", log, dir.path(), "ab", "Q"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(log),
              "find      A    B  \r\n"
              "replace with     Q  \r\n"
              "found    " +
                  path +
                  " 0000003:   A    b    c  <0D> <0A> \r\n"
                  "replaced " +
                  path + " 0000003:   Q    c  <0D> <0A> \r\n");
}

TEST(BatchOptions, QuietCountsWhatTheHitLinesCount) {
    // Quiet runs let the engine count the rest of a file on its own: the counts and the new
    // bytes must be those of a run that reports every hit.
    TempDir dir;
    // The first line sets overlapping hits apart from those of a replace. For "aa" a find counts 3
    // in "aaaa" and 2 in "aaa", a replace 2 and 1. A quiet count made by the wrong rule would thus
    // differ from the number of hit lines.
    const std::string text = "aaaa aaa\n" + GeneratedText(400000, 5);
    for (const char* name : {"loud/a.txt", "quiet/a.txt"}) {
        dir.WriteFile(name, text);
    }
    // SPEC marks the place where each run puts its own folder. The case that really writes comes
    // last, so the ones before it work on the generated text.
    const struct {
        std::string_view name;
        std::vector<std::string> args;
    } cases[] = {
        {"find overlapping", {"find", "SPEC", "aa"}},
        {"find line ends", {"find", "SPEC", "%0A"}},
        {"dry run", {"replace", "-n", "SPEC", "aa", "b"}},
        {"replace", {"replace", "SPEC", "aa", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> loud = c.args;
        std::vector<std::string> quiet = c.args;
        std::replace(loud.begin(), loud.end(), std::string("SPEC"), dir.Join("loud"));
        std::replace(quiet.begin(), quiet.end(), std::string("SPEC"), dir.Join("quiet"));
        loud.insert(loud.begin() + 1, "--stats");
        quiet.insert(quiet.begin() + 1, {"-q", "--stats"});
        const BatchRun a = RunBatch(loud);
        const BatchRun b = RunBatch(quiet);
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        // With --stats the closing count is on standard error in both runs, so equal texts mean
        // equal counts. The check further down ties that count to the number of hit lines the loud
        // run printed.
        EXPECT_EQ(a.err, b.err);
        EXPECT_EQ(b.out, "");
        EXPECT_THAT(a.err, HasSubstr(std::to_string(Lines(a.out).size()) + " hits"));
        EXPECT_EQ(ReadFileBytes(dir.Join("loud/a.txt")), ReadFileBytes(dir.Join("quiet/a.txt")));
    }
}

TEST(BatchQuiet, QuietPrintsNothingAndStatsCountsListsNameTheFiles) {
    TempDir dir;
    dir.WriteFile("a.txt", "hit hit");
    dir.WriteFile("b.txt", "none");
    dir.WriteFile("sub/c.txt", "hit");
    // The script lies in a folder of its own. Beside the data it would be searched too, and its
    // text contains both "hit" and "none".
    TempDir scripts;
    const std::string script =
        scripts.WriteFile("s.ini", "[Replacements]\none=hit==>x\ntwo=none==>y\n");
    // None of these cases writes, so they can share the files. The count over a script adds up its
    // entries by file: two hits of "hit" in a.txt and one of "none" in b.txt; sub/c.txt is absent
    // because -s is not given.
    const struct {
        std::string_view name;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"quiet find", {"find", "-q", "-s", dir.path(), "hit"}, 0, "", ""},
        {"quiet find, no hit", {"find", "-q", dir.path(), "miss"}, 1, "", ""},
        {"quiet with stats",
         {"find", "-q", "--stats", dir.path(), "hit"},
         0,
         "",
         "2 hits in 1 file (2 files searched)\n"},
        {"quiet json", {"find", "-q", "--json", dir.path(), "hit"}, 0, "", ""},
        {"no closing count by default", {"find", dir.path(), "none"}, 0, "b.txt\t000000001\n", ""},
        {"count per file",
         {"find", "--count", "-s", dir.path(), "hit"},
         0,
         "a.txt\t2\nsub/c.txt\t1\n",
         ""},
        {"count over a script's entries",
         {"run", "-n", "--count", script, dir.path()},
         0,
         "a.txt\t2\nb.txt\t1\n",
         ""},
        {"files with hits", {"find", "-l", "-s", dir.path(), "hit"}, 0, "a.txt\nsub/c.txt\n", ""},
        {"files with hits and stats",
         {"find", "--files-with-hits", "--stats", dir.path(), "hit"},
         0,
         "a.txt\n",
         "2 hits in 1 file (2 files searched)\n"},
        {"count and json",
         {"find", "--count", "--json", dir.path(), "hit"},
         2,
         "",
         "zentrask-batch: --json, --count and --files-with-hits exclude each other\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchRun run = RunBatch(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }

    // A quiet replace does all its work.
    const BatchRun replace = RunBatch({"replace", "-q", "-s", dir.path(), "hit", "HIT"});
    EXPECT_EQ(replace.status, 0);
    EXPECT_EQ(replace.out + replace.err, "");
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), "HIT HIT");
    EXPECT_EQ(ReadFileBytes(dir.Join("sub/c.txt")), "HIT");

    // --json keeps the counts in its summary.
    const BatchRun json = RunBatch({"find", "--json", dir.path(), "HIT"});
    const std::vector<std::string> lines = Lines(json.out);
    ASSERT_FALSE(lines.empty());
    // The two hits are those of a.txt, now "HIT HIT". The one in sub/c.txt stays out, as this find
    // does not go into subfolders.
    EXPECT_EQ(nlohmann::json::parse(lines.back())["hits"], 2);
}

TEST(BatchQuiet, QuietFindEndsAtItsFirstHit) {
    if (!CanRunWithoutOverride()) {
        GTEST_SKIP() << "running as root without setpriv: no file is unreadable";
    }
    // The file after the hit cannot be opened: only a find that goes on reaches it.
    TempDir dir;
    dir.WriteFile("a.txt", "hit");
    const std::string locked = dir.WriteFile("b.txt", "hit");
    ::chmod(locked.c_str(), 0);
    // One worker is needed for a fixed order: with more, another could try b.txt before the hit in
    // a.txt is known. Status 0 and an empty standard error show that the run ended before it
    // reached the locked file.
    const BatchRun quiet = RunBatch(BatchCall{{"find", "-q", "-j1", dir.path(), "hit"}, {}, true});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    const BatchRun loud = RunBatch(BatchCall{{"find", "-j1", dir.path(), "hit"}, {}, true});
    // The error outweighs the hit: a.txt matches here as well, yet the file that cannot be opened
    // makes the status 2.
    EXPECT_EQ(loud.status, 2);
    EXPECT_THAT(loud.err, HasSubstr("cannot open"));
}

TEST(BatchStop, InterruptLeavesEveryFileOldOrNew) {
    TempDir dir;
    // 48 MiB keep the program busy writing long enough to be caught in the act. A small file could
    // be done before the test has looked once.
    const std::string text = GeneratedText(size_t{48} << 20, 3);
    const std::string path = dir.WriteFile("big.txt", text);
    const std::string out = dir.Join("out");
    const std::string err = dir.Join("err");
    auto others = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "big.txt" && name != "out" && name != "err") {
                names.push_back(name);
            }
        }
        return names;
    };

    // Ctrl+C while the new file is being written beside the old one: the program is caught
    // with bytes in a new file that is not yet in place, and interrupted there.
    const int pid = StartBatch({"replace", "-q", "-j1", path, "%0A", "%0D%0A"}, out, err);
    // The helper sends the signal once it has seen the new file being written, and returns false
    // if it did not get to see that. A run that ended too early thus fails the test and does not
    // pass as a stop.
    const bool interrupted = SignalWhileWritingNewFile(pid, dir.path(), SIGINT);
    // The wait comes before the check, so that the child has ended and been collected even if the
    // test stops there. By then its error text is complete too.
    const int status = WaitBatch(pid);
    ASSERT_TRUE(interrupted) << "never seen writing the new file; exit " << status << ": "
                             << ReadFileBytes(err);

    const std::string now = ReadFileBytes(path);
    EXPECT_TRUE(now == text || now == WithCrLf(text)) << "the file is neither old nor new";
    // The stop may come after the last byte, while the new version is put in place: the file
    // then holds its new bytes, which is as sound as the old ones. (Compared without EXPECT_EQ,
    // whose diff of 48 MiB texts takes gigabytes.)
    EXPECT_EQ(status, 130) << ReadFileBytes(err);
    EXPECT_THAT(ReadFileBytes(err), HasSubstr("stopped"));
    EXPECT_THAT(others(), ::testing::IsEmpty()) << "left over beside the file";
}

// A list that comes down a pipe whose writer is still there: a stop must not wait for it.
TEST(BatchStop, AStopEndsARunWaitingForItsList) {
    TempDir dir;
    const std::string file = dir.WriteFile("a.txt", "needle");
    const std::string list = dir.Join("list");
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
    // Opening a FIFO for reading and writing does not wait for a partner on Linux. As long as this
    // descriptor is open the FIFO has a writer, so the program reading the list waits for more and
    // does not see an end of file.
    const int writer = ::open(list.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // The line feed completes the name, so the program has one whole entry to read before it has
    // to wait for the next.
    const std::string name = file + "\n";
    ASSERT_EQ(::write(writer, name.data(), name.size()), static_cast<ssize_t>(name.size()));

    const int pid =
        StartBatch({"find", "--files-from", list, "needle"}, dir.Join("out"), dir.Join("err"));
    // The stop comes once the program has opened the list for reading (the child holds this
    // test's writer from the start), its handlers set long before: a fixed wait may end
    // before a busy machine has even started the program.
    auto readsList = [&] {
        const std::string process = "/proc/" + std::to_string(pid);
        std::error_code ignored;
        // The child may end at any moment. The error code overload then gives an empty range in
        // place of an exception, and the lambda reports that the list is not open.
        for (const auto& fd : std::filesystem::directory_iterator(process + "/fd", ignored)) {
            if (std::filesystem::read_symlink(fd.path(), ignored) != list)
                continue;
            std::istringstream info(
                ReadFileBytes(process + "/fdinfo/" + fd.path().filename().string()));
            std::string field;
            // This starting value counts as "not a reader". Should the flags field be missing, the
            // stream has already failed, the read below leaves the value alone, and the descriptor
            // is not taken for the program's own.
            int flags = O_RDWR;
            while (info >> field && field != "flags:") {
            }
            // fdinfo gives the flags in octal. A value of 0100002 masked with O_ACCMODE is 2, the
            // read and write mode of this test's descriptor; 0100000 gives 0, which is O_RDONLY.
            // As O_RDONLY is 0 it cannot be tested as a single bit, hence the mask.
            info >> std::oct >> flags;
            if ((flags & O_ACCMODE) == O_RDONLY)
                return true;
        }
        return false;
    };
    std::optional<int> status;
    const auto opened = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The wait ends when the list is open, when the program has ended, or after 60 seconds. The
    // program is polled only while the list is not seen open, and an exit found that way is kept
    // in status, so that the next check can report it.
    while (!readsList() && !(status = PollBatch(pid)) &&
           std::chrono::steady_clock::now() < opened) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(status) << "ended before the stop with status " << *status;
    ::kill(pid, SIGTERM);
    // The limit is there for a program that ignores the stop. Without it the loop would go on for
    // good, since the writer stays open and the list does not end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(status = PollBatch(pid)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A program that outlasts the limit is killed and collected, so that it does not live on after
    // the test. Its exit is not stored: status stays empty and the check below fails as it should.
    if (!status) {
        ::kill(pid, SIGKILL);
        WaitBatch(pid);
    }
    ::close(writer);
    ASSERT_TRUE(status) << "still waiting for the list after the stop";
    // SIGTERM gives the same status as an interrupt, 130, which is 128 + 2 for SIGINT. The usual
    // shell value for SIGTERM, 128 + 15 = 143, is not used.
    EXPECT_EQ(*status, 130);
}

}  // namespace
}  // namespace zentrask::testing

namespace zentrask::testing {
namespace {

TEST(BatchDump, WritesTheIntegerTableToAFileOrStandardOutput) {
    TempDir dir;
    // Taken two at a time with the low byte first, these six bytes are 1, -1 and 16. The length is
    // given because three of them are zero.
    const std::string input = dir.WriteFile("in.bin", std::string("\x01\x00\xFF\xFF\x10\x00", 6));
    const std::string table = dir.Join("table.xls");

    const BatchRun toFile = RunBatch({"dump", "--size", "2", "--columns", "2", input, table});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    // Three numbers in two columns fill one row and half of the next, so the second row ends in an
    // empty cell whose TAB is still written. Rows are numbered from 1 and end in CR LF.
    EXPECT_EQ(ReadFileBytes(table), " 1 \t1\t-1\r\n 2 \t16\t\r\n");

    const BatchRun toOut = RunBatch({"dump", input});
    EXPECT_EQ(toOut.status, 0) << toOut.err;
    // Without options the numbers are four bytes wide, one to a row. 01 00 FF FF is FFFF0001 in
    // hexadecimal, which is -65535 as a signed number. The two bytes left over are too few for
    // another, so row 2 has an empty cell.
    EXPECT_EQ(toOut.out, " 1 \t-65535\r\n 2 \t\r\n");

    const BatchRun missing = RunBatch({"dump", dir.Join("nope.bin")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_THAT(missing.err, HasSubstr("nope.bin: No such file or directory"));
    const BatchRun unwritable = RunBatch({"dump", input, dir.Join("no/such/folder.xls")});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_THAT(unwritable.err, HasSubstr("No such file or directory"));
}

TEST(BatchWmf, ListsTheRecordsOfTheWholeFile) {
    TempDir dir;
    // The record starts in the second row (file position 101 = 65 hexadecimal).
    std::string bytes(150, 'x');
    // The record holds its length in 16-bit words, low byte first: 5 words, which are these 10
    // bytes. Then come the function number 0213, listed as LINETO, and the values 10 and 20.
    bytes += std::string("\x05\x00\x00\x00\x13\x02\x0A\x00\x14\x00", 10);
    const std::string path = dir.WriteFile("draw.wmf", bytes);
    const BatchRun run = RunBatch({"wmf", path});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // printed.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "000065 = 05 LINETO    000010    000020    : "
              "<05> <00> <00> <00> <13> <02> <0A> <00> <14> <00> ");
    // The record listing ends its lines with a bare LF, unlike the table of dump, which uses CR
    // LF.
    EXPECT_THAT(run.out, Not(HasSubstr("\r")));

    EXPECT_EQ(RunBatch({"wmf", dir.Join("none.wmf")}).status, 2);
}

}  // namespace
}  // namespace zentrask::testing
