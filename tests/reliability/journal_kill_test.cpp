// A replace run with a journal, killed with SIGKILL at chosen points of its work (as its
// journal appears, after some renames, in the middle of one): its journal undoes every file
// it renamed.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "fault_support.h"
#include "programs.h"
#include "support/temp_dir.h"

namespace zentrask::reliability {
namespace {

TEST(KilledJournalRun, ItsJournalUndoesEveryFileItRenamed) {
    testing::TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const auto files = MakeTree(tree, 40, 64 * 1024, 21, true);
    const std::string journal = dir.Join("run.journal");
    const std::vector<std::string> run = {ZENTRASK_BATCH_PROGRAM,
                                          "replace",
                                          "--subdirs",
                                          "--no-progress",
                                          "--quiet",
                                          "--journal",
                                          journal,
                                          tree,
                                          kFindText,
                                          kReplaceText};
    const std::vector<std::string> undo = {ZENTRASK_BATCH_PROGRAM, "undo", journal};

    const Finished whole = RunToEnd(run);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(CheckTree(files).newFiles, FilesWithHits(files));
    const Finished undoWhole = RunToEnd(undo);
    ASSERT_EQ(undoWhole.exitCode, 0) << undoWhole.err;
    ASSERT_EQ(CheckTree(files).oldFiles, FilesWithHits(files));

    std::mt19937 random(5);
    int mixedTrees = 0;
    constexpr int kKills = 24;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE(round);
        ResetTree(files);
        (void)::unlink(journal.c_str());
        // The kill waits for the journal and then for a number of renames, not for a time: a
        // busy machine cannot push it past the end of the run or before its start. Every other
        // kill waits a moment more, to land inside the next file's rewrite.
        std::vector<std::string> watched = NestedFolders(tree);
        watched.insert(watched.begin(), dir.path());
        FolderWatch names(watched, IN_CREATE | IN_MOVED_TO);
        const int renames = static_cast<int>(random() % (FilesWithHits(files) + 1));
        const pid_t pid = Start(run);
        names.WaitFor(1 + renames, pid);
        if (round % 2 == 1)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
        KillAndReap(pid);
        const TreeState killed = CheckTree(files);
        ASSERT_TRUE(killed.broken.empty()) << killed.broken.front();
        mixedTrees += killed.oldFiles > 0 && killed.newFiles > 0 ? 1 : 0;
        // Killed before the journal was made: nothing was renamed, nothing to undo.
        if (killed.newFiles == 0 && ::access(journal.c_str(), F_OK) != 0)
            continue;
        const Finished undone = RunToEnd(undo);
        EXPECT_EQ(undone.exitCode, 0) << undone.out << undone.err;
        const TreeState after = CheckTree(files);
        ASSERT_TRUE(after.broken.empty()) << after.broken.front();
        EXPECT_EQ(after.oldFiles, FilesWithHits(files));
        EXPECT_EQ(after.newFiles, 0);
    }
    // Some kills must have fallen between two renames, or the loop proved little.
    EXPECT_GT(mixedTrees, 0);
}

}  // namespace
}  // namespace zentrask::reliability
