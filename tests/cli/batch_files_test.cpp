// zentrask-batch run as a process on real trees: which files a run works on, and what it says
// about those it could not reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_batch.h"
#include "support/deep_folder.h"
#include "support/temp_dir.h"

namespace zentrask::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// An LF to CR LF replace shows at once whether a file was rewritten twice (CR CR LF).
TEST(BatchSameFile, AFileUnderTwoNamesIsRewrittenOnceAndHardLinksEach) {
    for (const char* jobs : {"-j1", "-j16"}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        const std::string target = dir.WriteFile("t/t.txt", "a\nb\n");
        std::filesystem::create_symlink("t.txt", dir.Join("t/s.txt"));  // before its target
        std::filesystem::create_symlink("t.txt", dir.Join("t/u.txt"));  // after it
        const std::string outside = dir.WriteFile("out/real.txt", "a\nb\n");
        std::filesystem::create_symlink("../out/real.txt", dir.Join("t/l1.txt"));
        std::filesystem::create_symlink(outside, dir.Join("t/l2.txt"));
        const std::string hard = dir.WriteFile("t/h1.txt", "a\nb\n");
        std::filesystem::create_hard_link(hard, dir.Join("t/h2.txt"));
        // A link met after its target's own name, through a folder on the way.
        std::filesystem::create_symlink("../t/h1.txt", dir.Join("t/v.txt"));

        const BatchRun run =
            RunBatch({"replace", "-L", "--stats", "--json", jobs, dir.Join("t"), "%0A", "%0D%0A"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFileBytes(target), "a\r\nb\r\n");
        EXPECT_EQ(ReadFileBytes(outside), "a\r\nb\r\n");
        // Two hard links are two names rewritten each through its own rename.
        EXPECT_EQ(ReadFileBytes(hard), "a\r\nb\r\n");
        EXPECT_EQ(ReadFileBytes(dir.Join("t/h2.txt")), "a\r\nb\r\n");
        EXPECT_THAT(run.err, HasSubstr("zentrask-batch: l2.txt leads to the same file as l1.txt: "
                                       "worked on once, under the earlier name\n"));
        EXPECT_THAT(run.err, HasSubstr("zentrask-batch: t.txt leads to the same file as s.txt"));
        EXPECT_THAT(run.err, HasSubstr("zentrask-batch: u.txt leads to the same file as s.txt"));
        EXPECT_THAT(run.err, HasSubstr("8 hits in 4 files (4 files rewritten)"));

        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_FALSE(lines.empty());
        const nlohmann::json summary = nlohmann::json::parse(lines.back());
        EXPECT_EQ(summary["files_searched"], 4);
        const nlohmann::json expected = nlohmann::json::parse(R"([
            {"file": "l2.txt", "file_bytes": "l2.txt", "same_as": "l1.txt",
             "same_as_bytes": "l1.txt"},
            {"file": "t.txt", "file_bytes": "t.txt", "same_as": "s.txt", "same_as_bytes": "s.txt"},
            {"file": "u.txt", "file_bytes": "u.txt", "same_as": "s.txt", "same_as_bytes": "s.txt"},
            {"file": "v.txt", "file_bytes": "v.txt", "same_as": "h1.txt",
             "same_as_bytes": "h1.txt"}
        ])");
        EXPECT_EQ(summary["same_files"], expected);
    }
}

TEST(BatchWalk, AFolderThatCannotBeReadIsNamedAndTheOthersAreStillDone) {
    TempDir dir;
    dir.WriteFile("t/a/x.txt", "needle");
    const DeepFolder deep(dir.Join("t"), "b", "needle");
    dir.WriteFile("t/c/x.txt", "needle");
    const std::string locked = dir.MakeDir("t/bb");
    dir.WriteFile("t/bb/x.txt", "needle");
    const bool canLock = CanRunWithoutOverride();
    if (canLock) {
        ::chmod(locked.c_str(), 0);
    }

    const BatchRun run =
        RunBatch(BatchCall{{"replace", "-s", "-j1", dir.Join("t"), "needle", "pin"}, {}, true});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("zentrask-batch: cannot read the folder " + deep.firstTooLong() +
                                   ": File name too long\n"));
    if (canLock) {
        EXPECT_THAT(run.err, HasSubstr("zentrask-batch: cannot read the folder " + locked +
                                       ": Permission denied\n"));
    } else {
        std::cerr << "running as root without setpriv: the permission case is left out\n";
    }
    EXPECT_EQ(run.out, "a/x.txt\t000000001\nc/x.txt\t000000001\n");
    EXPECT_EQ(ReadFileBytes(dir.Join("t/a/x.txt")), "pin");
    EXPECT_EQ(ReadFileBytes(dir.Join("t/c/x.txt")), "pin");
}

TEST(BatchSpec, AFileOrFolderNamedAsItExistsIsThatOneAlone) {
    TempDir dir;
    for (const char* name :
         {"README.md", "readme.md", "ReadMe.MD", "CaseDir/f.txt", "casedir/f.txt"}) {
        dir.WriteFile(name, "x");
    }
    const BatchRun file = RunBatch({"replace", dir.Join("README.md"), "x", "y"});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out, "README.md\t000000001\n");
    EXPECT_EQ(ReadFileBytes(dir.Join("README.md")), "y");
    EXPECT_EQ(ReadFileBytes(dir.Join("readme.md")), "x");
    EXPECT_EQ(ReadFileBytes(dir.Join("ReadMe.MD")), "x");

    const BatchRun folder = RunBatch({"find", dir.Join("CaseDir"), "x"});
    EXPECT_EQ(folder.out, "f.txt\t000000001\n");
    const BatchRun inFolder = RunBatch({"find", "--stats", dir.Join("casedir/F.TXT"), "x"});
    EXPECT_EQ(inFolder.out, "f.txt\t000000001\n");
    EXPECT_THAT(inFolder.err, HasSubstr("1 file searched"));

    // Where nothing has the exact name, letter case is folded as before (README.md holds no
    // "x" any more).
    const BatchRun folded = RunBatch({"find", dir.Join("readME.md"), "x"});
    EXPECT_EQ(folded.out, "ReadMe.MD\t000000001\nreadme.md\t000000001\n");
}

TEST(BatchOwnFiles, TheScriptAndTheLogInTheTreeAreLeftOut) {
    TempDir dir;
    const std::string script = dir.WriteFile("t/s.ini", "[Replacements]\na=a==>o\n");
    const std::string data = dir.WriteFile("t/data.txt", "a cat");
    const std::string log = dir.Join("t/sub/run.log");
    std::filesystem::create_directories(dir.Join("t/sub"));
    // Named through a link: still the same file.
    std::filesystem::create_symlink(dir.Join("t"), dir.Join("via"));

    const BatchRun run =
        RunBatch({"run", "-s", "--log", dir.Join("via/sub/run.log"), script, dir.Join("t")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "data.txt\t000000001\ndata.txt\t000000004\n");
    EXPECT_EQ(ReadFileBytes(data), "o cot");
    EXPECT_EQ(ReadFileBytes(script), "[Replacements]\na=a==>o\n");

    // The log of a find names what it found, not the log's own lines of this run.
    const BatchRun find = RunBatch({"find", "-s", "--log", log, dir.Join("t"), "o"});
    EXPECT_EQ(find.status, 0) << find.err;
    EXPECT_EQ(find.out, "data.txt\t000000001\ndata.txt\t000000004\ns.ini\t000000022\n");
}

TEST(BatchOwnFiles, EmptyBackupSuffixAndLogNameAreRefused) {
    TempDir dir;
    const std::string file = dir.WriteFile("a.txt", "x");
    for (const char* option : {"--backup", "--log"}) {
        SCOPED_TRACE(option);
        const BatchRun run = RunBatch({"replace", option, "", dir.path(), "x", "y"});
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, HasSubstr(std::string(option) + ": "));
        EXPECT_THAT(run.err, HasSubstr("must not be empty"));
        EXPECT_EQ(ReadFileBytes(file), "x");
    }
}

// A second run with backups finds the first run's backups beside their files: it leaves them
// alone and writes each backup anew, as sed -i.bak does.
TEST(BatchBackups, ASecondRunLeavesTheFirstRunsBackupsOutAndOverwritesThem) {
    for (const char* jobs : {"-j1", "-j16"}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        std::vector<std::string> files;
        for (int i = 0; i < 8; ++i) {
            files.push_back(dir.WriteFile("f" + std::to_string(i) + ".txt", "a\n"));
        }
        const std::string notes = dir.WriteFile("notes.bak", "a\n");  // no "notes" beside it

        const std::vector<std::string> args = {"replace", "--stats",  jobs,  "--backup",
                                               ".bak",    dir.path(), "%0A", "%0D%0A"};
        const BatchRun first = RunBatch(args);
        EXPECT_EQ(first.status, 0) << first.err;
        const BatchRun second = RunBatch(args);
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_THAT(second.err, HasSubstr("9 hits in 9 files (9 files rewritten)"));
        for (const std::string& file : files) {
            EXPECT_EQ(ReadFileBytes(file), "a\r\r\n");
            EXPECT_EQ(ReadFileBytes(file + ".bak"), "a\r\n") << "the second run's old bytes";
            EXPECT_FALSE(std::filesystem::exists(file + ".bak.bak"));
        }
        EXPECT_EQ(ReadFileBytes(notes), "a\r\r\n");
        EXPECT_EQ(ReadFileBytes(notes + ".bak"), "a\r\n");
    }
}

// More hit lines than the program holds back before it writes, then more files.
void WriteManyHits(const TempDir& dir) {
    dir.WriteFile("a.txt", std::string(200'000, 'x'));
    for (int i = 0; i < 20; ++i) {
        dir.WriteFile("b" + std::to_string(i) + ".txt", "x");
    }
}

TEST(BatchOutput, AFindEndsQuietlyWhenItsReaderHasGone) {
    TempDir dir;
    WriteManyHits(dir);
    const std::string log = dir.Join("find.log");
    BatchCall call{{"find", "-j1", "--log", log, dir.path(), "x"}, {}, false};
    call.outputReaderGone = true;
    const BatchRun run = RunBatch(call);
    EXPECT_EQ(run.status, 0);  // there were hits before the pipe closed
    EXPECT_EQ(run.err, "");
    // The find ended at the first write that failed, inside the first file.
    const std::string logged = ReadFileBytes(log);
    EXPECT_THAT(logged, HasSubstr("a.txt"));
    EXPECT_THAT(logged, Not(HasSubstr("b0.txt")));
}

TEST(BatchOutput, AReplaceWhoseReaderHasGoneStillRewritesEveryFile) {
    TempDir dir;
    WriteManyHits(dir);
    BatchCall call{{"replace", "--stats", "-j4", dir.path(), "x", "y"}, {}, false};
    call.outputReaderGone = true;
    const BatchRun run = RunBatch(call);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "200020 hits in 21 files (21 files rewritten)\n");
    EXPECT_EQ(ReadFileBytes(dir.Join("a.txt")), std::string(200'000, 'y'));
    EXPECT_EQ(ReadFileBytes(dir.Join("b19.txt")), "y");
}

// A stop (here: the log cannot be written) lists hits of a file it then leaves as it was.
TEST(BatchOutput, AStoppedRunNamesTheFileWhoseHitsItListedButDidNotReplace) {
    TempDir dir;
    const std::string first = dir.WriteFile("a.txt", "x");
    const std::string big = dir.WriteFile("b.txt", std::string(50'000, 'x'));
    const std::string last = dir.WriteFile("c.txt", "x");
    const BatchRun run = RunBatch({"replace", "-j1", "--log", "/dev/full", dir.path(), "x", "y"});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("cannot write the log /dev/full: No space left on device"));
    EXPECT_THAT(run.err, HasSubstr("zentrask-batch: " + big +
                                   ": not rewritten, the run was stopped (its hits are as they "
                                   "were)\n"));
    EXPECT_THAT(run.out, HasSubstr("b.txt\t"));
    EXPECT_EQ(ReadFileBytes(first), "y");
    EXPECT_EQ(ReadFileBytes(big), std::string(50'000, 'x'));
    EXPECT_EQ(ReadFileBytes(last), "x");
}

}  // namespace
}  // namespace zentrask::testing
