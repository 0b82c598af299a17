// zentrask-batch run as a process on real trees: which files a run works on, and what it says
// about those it could not reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_batch.h"
#include "support/deep_folder.h"
#include "support/temp_dir.h"

namespace zentrask::testing {
namespace {

using ::testing::HasSubstr;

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
    const BatchRun inFolder = RunBatch({"find", dir.Join("casedir/F.TXT"), "x"});
    EXPECT_EQ(inFolder.out, "f.txt\t000000001\n");
    EXPECT_THAT(inFolder.err, HasSubstr("1 file searched"));

    // Where nothing has the exact name, letter case is folded as before (README.md holds no
    // "x" any more).
    const BatchRun folded = RunBatch({"find", dir.Join("readME.md"), "x"});
    EXPECT_EQ(folded.out, "ReadMe.MD\t000000001\nreadme.md\t000000001\n");
}

}  // namespace
}  // namespace zentrask::testing
