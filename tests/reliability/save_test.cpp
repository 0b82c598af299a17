// The viewer's save killed at random moments, and starved of disk: the file holds exactly its
// old bytes or exactly its new ones, and a failed save says so.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "fault_support.h"
#include "support/temp_dir.h"

namespace zentrask::reliability {
namespace {

// Runs the save driver as a child process on one large file and checks what is left on disk when
// the save is killed or runs out of room. MakeSaveCase builds the file, the bytes expected after a
// save and the driver's arguments, and both tests start from it. The kill test first times one
// full run, then uses that time to aim its kills inside later ones. The size-limit test runs once
// under a limit the new file can't fit.
struct SaveCase {
    TrackedFile file;
    std::vector<std::string> argv;
};

// A 16 MiB file whose 1000-byte page in the middle is saved as 1500 bytes.
SaveCase MakeSaveCase(const testing::TempDir& dir) {
    SaveCase c;
    c.file = MakeTree(dir.MakeDir("tree"), 1, 16 << 20, 41)[0];
    // The driver counts positions from one, hence the start - 1 below: 8388607 bytes are kept,
    // then come the 1500 new ones, then the old text from offset 8389607.
    const size_t start = 8 << 20;
    c.file.after = c.file.before.substr(0, start - 1) + std::string(1500, 'Z') +
                   c.file.before.substr(start - 1 + 1000);
    c.argv = {ZENTRASK_SAVE_DRIVER, c.file.path, std::to_string(start), "1000", "1500"};
    return c;
}

TEST(ViewerSave, KilledAtRandomMomentsLeavesTheFileOldOrNew) {
    testing::TempDir dir;
    const SaveCase c = MakeSaveCase(dir);
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};

    const auto started = std::chrono::steady_clock::now();
    // One undisturbed run proves that the driver does write the new bytes, and gives the time the
    // kills are spread over.
    const Finished whole = RunToEnd(c.argv, options);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started)
                             .count();
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_TRUE(testing::ReadFileBytes(c.file.path) == c.file.after);

    std::mt19937 random(8);
    int64_t longest = runTime * 12 / 10;
    int killedWhileRunning = 0;
    int oldAfterKill = 0;
    constexpr int kKills = 40;
    for (int round = 0; round < kKills; ++round) {
        ResetTree({c.file});
        const pid_t pid = Start(c.argv, options);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (longest + 1)));
        const bool wasRunning = KillAndReap(pid);
        killedWhileRunning += wasRunning ? 1 : 0;
        // Steers the kills into the save: from 10000 microseconds the bound goes to 11000 after a
        // hit and to 8000 after a kill that came too late.
        longest = wasRunning ? longest * 11 / 10 : longest * 8 / 10;
        const TreeState state = CheckTree({c.file});
        ASSERT_TRUE(state.broken.empty()) << "kill " << round << ": " << state.broken.front();
        oldAfterKill += state.oldFiles;
    }
    // Without these two checks the test could pass with every kill landing after the save had
    // ended.
    EXPECT_GT(killedWhileRunning, kKills / 4);
    EXPECT_GT(oldAfterKill, 0);
    std::printf("viewer save: %d kills, %d during a save, %d left the old file\n", kKills,
                killedWhileRunning, oldAfterKill);
}

TEST(ViewerSave, DiskFullDuringTheSaveLeavesTheFileOld) {
    testing::TempDir dir;
    const SaveCase c = MakeSaveCase(dir);
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};
    options.fileSizeLimit = c.file.before.size();  // the new file is 500 bytes longer

    const Finished finished = RunToEnd(c.argv, options);
    EXPECT_EQ(finished.exitCode, 2);
    // Going over a process's file size limit is reported as EFBIG, not as the ENOSPC of a full
    // disk.
    EXPECT_NE(finished.err.find(std::strerror(EFBIG)), std::string::npos)
        << "a failed save says why: " << finished.err;
    EXPECT_TRUE(testing::ReadFileBytes(c.file.path) == c.file.before);
    EXPECT_EQ(HiddenFiles(dir.Join("tree")), std::vector<std::string>());
    std::printf("viewer save on a full disk says: %s", finished.err.c_str());
}

}  // namespace
}  // namespace zentrask::reliability
