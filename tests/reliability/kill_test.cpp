// Replace runs killed with SIGKILL at random moments: every file ends with exactly its old or
// exactly its new bytes, and a run after the kill completes the work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "fault_support.h"
#include "programs.h"
#include "support/paused_child.h"
#include "support/temp_dir.h"

namespace zentrask::reliability {
namespace {

// Inode and modification time of every file without a hit: a run must leave both alone.
std::vector<std::pair<ino_t, int64_t>> Identities(const std::vector<TrackedFile>& files) {
    std::vector<std::pair<ino_t, int64_t>> identities;
    for (const auto& file : files) {
        struct stat st {};
        if (file.before == file.after && ::stat(file.path.c_str(), &st) == 0)
            identities.emplace_back(st.st_ino,
                                    st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
    }
    return identities;
}

class KilledRun : public ::testing::TestWithParam<Program> {};

TEST_P(KilledRun, EveryFileEndsOldOrNew) {
    const Program& program = GetParam();
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 48, 96 * 1024, 7, true);
    const auto argv = program.command(tree, files);
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};

    // One whole run first: the end state the killed runs must approach, and how many times it
    // opens the files, the measure of its progress at which the kills land.
    const std::vector<std::string> folders = NestedFolders(tree);
    const auto untouched = Identities(files);
    FolderWatch wholeRun(folders, IN_OPEN);
    const Finished whole = RunToEnd(argv, options);
    const int opens = wholeRun.Count();
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    TreeState state = CheckTree(files);
    ASSERT_TRUE(state.broken.empty()) << state.broken.front();
    ASSERT_EQ(state.newFiles, FilesWithHits(files));
    EXPECT_TRUE(HiddenFiles(tree).empty()) << HiddenFiles(tree).front();
    EXPECT_EQ(Identities(files), untouched) << "a file without a hit was rewritten or touched";

    std::mt19937 random(12);
    // Each kill waits for a number of those opens, not for a time, so that a busy machine cannot
    // push the kills past the ends of the runs; every other kill waits a moment more. An open
    // is not tied to a rename, so the kills do not gather in the moment a new file has its
    // name, which would blur the count of left-over names below.
    int killedWhileRunning = 0;
    int mixedTrees = 0;
    constexpr int kKills = 60;
    for (int round = 0; round < kKills; ++round) {
        ResetTree(files);
        FolderWatch progress(folders, IN_OPEN);
        const int opensBeforeKill = static_cast<int>(random() % (opens + 1));
        const pid_t pid = Start(argv, options);
        progress.WaitFor(opensBeforeKill, pid);
        if (round % 2 == 1)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
        killedWhileRunning += KillAndReap(pid) ? 1 : 0;
        state = CheckTree(files);
        ASSERT_TRUE(state.broken.empty()) << "kill " << round << ": " << state.broken.front();
        mixedTrees += state.oldFiles > 0 && state.newFiles > 0 ? 1 : 0;
    }
    // The kills must have landed inside runs, or the loop proved nothing.
    EXPECT_GE(killedWhileRunning, kKills / 3);
    EXPECT_GT(mixedTrees, 0);
    // The new file has a name only between its link and its rename: a kill may leave one in
    // that moment, more often when many workers wait for the folder at once and a busy machine
    // holds them there (up to one for every two kills was seen), but not one or more for every
    // kill, as a file named from the start did (several for every kill with many workers, one
    // for every two or three kills with one).
    EXPECT_LT(HiddenFiles(tree).size(),
              static_cast<size_t>(program.manyWorkers ? killedWhileRunning : kKills / 10));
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

class InterruptedRun : public ::testing::TestWithParam<Program> {};

// Ctrl+C at moments of the run spread over its first half: the run stops with status 130,
// every file is old or new, and unlike a kill it cleans up: no temporary file stays behind.
TEST_P(InterruptedRun, StopsCleanly) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 48, 96 * 1024, 9, true);
    const auto argv = GetParam().command(tree, files);
    ChildOptions options;
    options.environment = {"ZENTRASK_WORKDIR=" + dir.Join("work")};
    ASSERT_EQ(RunToEnd(argv, options).exitCode, 0);
    const std::vector<std::string> folders = NestedFolders(tree);
    std::mt19937 random(13);
    int mixedTrees = 0;
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        ResetTree(files);
        // The interrupt waits for a number of files put in place, not for a time, and then
        // for the run to be caught writing the next: it lands inside the run however busy
        // the machine is.
        FolderWatch renamed(folders, IN_MOVED_TO);
        const int placedBefore = static_cast<int>(random() % (FilesWithHits(files) / 2));
        const pid_t pid = Start(argv, options);
        const bool reached = renamed.WaitFor(placedBefore, pid);
        const bool interrupted = reached && testing::SignalWhileWritingNewFile(pid, tree, SIGINT);
        int signal = 0;
        const int status = Reap(pid, &signal);
        ASSERT_TRUE(interrupted) << "round " << round << ": the run ended (exit " << status
                                 << ", signal " << signal << ") before it was caught writing";
        EXPECT_EQ(status, 130) << "round " << round << ": signal " << signal;
        const TreeState state = CheckTree(files);
        ASSERT_TRUE(state.broken.empty()) << "round " << round << ": " << state.broken.front();
        mixedTrees += state.oldFiles > 0 && state.newFiles > 0 ? 1 : 0;
        const auto hidden = HiddenFiles(tree);
        ASSERT_TRUE(hidden.empty()) << "round " << round << ": left " << hidden.front();
    }
    // Stopped inside runs, the trees hold old and new files side by side.
    EXPECT_GT(mixedTrees, 0);
    std::printf("%s: %d interrupts, %d left old and new files side by side\n",
                GetParam().name.c_str(), kRounds, mixedTrees);
}

INSTANTIATE_TEST_SUITE_P(Programs, KilledRun, ::testing::ValuesIn(ReplacePrograms()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Programs, InterruptedRun,
                         ::testing::ValuesIn(ProgramsThat(&Program::stopsOnInterrupt)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zentrask::reliability
