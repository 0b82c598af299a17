// replace --journal, run --journal and undo through zentrask-batch on real files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "run_batch.h"
#include "support/temp_dir.h"

namespace zentrask::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

TEST(BatchJournal, AReplaceIsUndoneAndASecondUndoHasNothingToDo) {
    TempDir dir;
    const std::string tree = dir.MakeDir("tree");
    const std::string a = dir.WriteFile("tree/a.txt", "x%y x%y\n");
    const std::string b = dir.WriteFile("tree/sub/b.txt", "%y");
    dir.WriteFile("tree/c.txt", "nothing");
    const std::string journal = dir.Join("run.journal");

    // %25 is the code for a percent sign, so FIND is the two characters "%y" and REPLACE is CR LF.
    // The LF that ended a.txt is no hit and stays, which leaves "\r\n\n" at its end. c.txt has no
    // hit, so the undo below must not name it.
    BatchRun run = RunBatch({"replace", "-s", "--journal", journal, tree, "%25y", "%0D%0A"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(a), "x\r\n x\r\n\n");
    struct stat st {};
    ASSERT_EQ(::stat(journal.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits with set-uid, set-gid and
    // sticky. A journal is thus readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    BatchRun undo = RunBatch({"undo", journal});
    EXPECT_EQ(undo.status, 0) << undo.err;
    // Workers record their files in the order they finish them.
    EXPECT_THAT(Lines(undo.out), UnorderedElementsAre("restored " + a, "restored " + b));
    EXPECT_EQ(undo.err, "");
    EXPECT_EQ(ReadFileBytes(a), "x%y x%y\n");
    EXPECT_EQ(ReadFileBytes(b), "%y");

    // The journal outlives the first undo. The second one finds the old bytes already in place and
    // takes that as success with status 0, not as files changed after the run.
    BatchRun again = RunBatch({"undo", journal});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "nothing to undo: every file of the journal holds its old version\n");
}

TEST(BatchJournal, AFileChangedSinceTheRunIsNamedAndLeftAlone) {
    TempDir dir;
    const std::string a = dir.WriteFile("tree/a.txt", "old");
    const std::string b = dir.WriteFile("tree/b.txt", "old");
    const std::string journal = dir.Join("run.journal");
    ASSERT_EQ(RunBatch({"replace", "--journal", journal, dir.Join("tree"), "old", "new"}).status,
              0);
    // The run left "new" in b.txt, so "newer" is neither the version from before the run nor the
    // one it wrote. Undo keeps such a file, still restores a.txt, and ends with status 2 because
    // part of the journal was not undone.
    dir.WriteFile("tree/b.txt", "newer");

    BatchRun undo = RunBatch({"undo", journal});
    EXPECT_EQ(undo.status, 2);
    EXPECT_THAT(Lines(undo.out), ElementsAre("restored " + a));
    EXPECT_EQ(undo.err, "zentrask-batch: left alone " + b + ": it was changed after the run\n");
    EXPECT_EQ(ReadFileBytes(a), "old");
    EXPECT_EQ(ReadFileBytes(b), "newer");
}

TEST(BatchJournal, ARunOfSeveralEntriesIsUndoneInReverseOrder) {
    TempDir dir;
    const std::string a = dir.WriteFile("tree/a.txt", "cat\n");
    // The second entry replaces what the first one wrote.
    const std::string script =
        dir.WriteFile("script.ini", "[Replacements]\nfirst=cat==>dog cat\nsecond=dog==>bird\n");
    const std::string journal = dir.Join("run.journal");
    // "cat" becomes "dog cat", then the second entry turns dog into bird. Two passes wrote the
    // file, yet undo goes back past both to "cat" and names the file once.
    BatchRun run = RunBatch({"run", "--journal", journal, script, dir.Join("tree")});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(ReadFileBytes(a), "bird cat\n");
    BatchRun undo = RunBatch({"undo", journal});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_THAT(Lines(undo.out), ElementsAre("restored " + a));
    EXPECT_EQ(ReadFileBytes(a), "cat\n");
}

TEST(BatchJournal, ARunThatCannotMakeItsJournalTouchesNothing) {
    TempDir dir;
    const std::string a = dir.WriteFile("tree/a.txt", "old");
    const std::string taken = dir.WriteFile("taken.journal", "someone's\n");
    // The journal has to be a new file. An existing one fails with "File exists" before the tree
    // is worked on, so a.txt and the file in the way both keep their bytes.
    BatchRun run = RunBatch({"replace", "--journal", taken, dir.Join("tree"), "old", "new"});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("cannot create the journal " + taken + ": File exists"));
    EXPECT_EQ(ReadFileBytes(a), "old");
    EXPECT_EQ(ReadFileBytes(taken), "someone's\n");

    BatchRun undo = RunBatch({"undo", taken});
    EXPECT_EQ(undo.status, 2);
    EXPECT_EQ(undo.err, "zentrask-batch: cannot read the journal " + taken +
                            ": line 1: not a journal of zentrask\n");
}

}  // namespace
}  // namespace zentrask::testing
