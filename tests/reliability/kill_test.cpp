// Replace runs killed with SIGKILL at random moments: every file ends with exactly its old or
// exactly its new bytes, and a run after the kill completes the work.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "fault_support.h"
#include "programs.h"
#include "support/temp_dir.h"

namespace zentrask::reliability {
namespace {

using Clock = std::chrono::steady_clock;

class KilledRun : public ::testing::TestWithParam<Program> {};

TEST_P(KilledRun, EveryFileEndsOldOrNew) {
    const Program& program = GetParam();
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 48, 96 * 1024, 7, true);
    const auto argv = program.command(tree, files);
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};

    // One whole run first: how long the kills may wait, and the end state they must approach.
    const auto started = Clock::now();
    const Finished whole = RunToEnd(argv, options);
    const auto runTime = Clock::now() - started;
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    TreeState state = CheckTree(files);
    ASSERT_TRUE(state.broken.empty()) << state.broken.front();
    ASSERT_EQ(state.newFiles, FilesWithHits(files));
    EXPECT_TRUE(HiddenFiles(tree).empty()) << HiddenFiles(tree).front();

    std::mt19937 random(12);
    // Kills land anywhere from the start to a little past the end of a run. A busy machine makes
    // runs slower or faster than the first: the window follows what the kills see.
    int64_t longest =
        std::chrono::duration_cast<std::chrono::microseconds>(runTime).count() * 12 / 10;
    int killedWhileRunning = 0;
    int mixedTrees = 0;
    constexpr int kKills = 60;
    for (int round = 0; round < kKills; ++round) {
        ResetTree(files);
        const pid_t pid = Start(argv, options);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (longest + 1)));
        const bool wasRunning = KillAndReap(pid);
        killedWhileRunning += wasRunning ? 1 : 0;
        longest = wasRunning ? longest * 11 / 10 : longest * 8 / 10;
        state = CheckTree(files);
        ASSERT_TRUE(state.broken.empty()) << "kill " << round << ": " << state.broken.front();
        mixedTrees += state.oldFiles > 0 && state.newFiles > 0 ? 1 : 0;
    }
    // The kills must have landed inside runs, or the loop proved nothing.
    EXPECT_GT(killedWhileRunning, kKills / 2);
    EXPECT_GT(mixedTrees, 0);
    std::printf(
        "%s: %d kills, %d during a run, %d left old and new files side by side, %zu "
        "left-over hidden temporary files\n",
        program.name.c_str(), kKills, killedWhileRunning, mixedTrees, HiddenFiles(tree).size());

    // A killed run is simply run again: what it left undone gets done.
    const Finished again = RunToEnd(argv, options);
    // 1 (nothing found) when the last kill came after the last file was rewritten.
    EXPECT_TRUE(again.exitCode == 0 || again.exitCode == 1) << again.err;
    state = CheckTree(files);
    EXPECT_EQ(state.newFiles, FilesWithHits(files));
}

INSTANTIATE_TEST_SUITE_P(Programs, KilledRun, ::testing::ValuesIn(ReplacePrograms()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zentrask::reliability
