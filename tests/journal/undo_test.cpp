// Undo from a journal that real replace runs wrote: files the run rewrote get their old bytes
// back, files changed since are left alone with the reason, and a second undo has nothing to do.
#include "journal/undo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/find_in_files.h"
#include "engine/replace_in_file.h"
#include "journal/journal_writer.h"
#include "support/temp_dir.h"

namespace zentrask::journal {
namespace {

// Accepts each hit without looking at it, so the search options alone decide what is replaced.
class ReplaceAll : public engine::HitSink {
  public:
    engine::HitAction OnHit(const engine::Hit&) override { return engine::HitAction::kReplace; }
};

// One replace pass over paths, each rewrite recorded in writer.
void Replace(const std::vector<std::string>& paths, const char* find, const char* replace,
             JournalWriter& writer) {
    // With these flags "key" also matches "Key" and "KEY", and %00 in the replacement becomes a
    // zero byte. Brackets are taken literally, which the test with several passes needs.
    const engine::ScanOptions options = engine::MakeScanOptions(find, replace, false, true, false);
    for (const std::string& path : paths) {
        auto file = platform::File::Open(path, platform::File::Access::kRead);
        ASSERT_TRUE(file);
        ReplaceAll sink;
        (void)engine::ReplaceInFile(*file, path, options, sink, std::string(), std::string(),
                                    &writer);
    }
}

// The writer stays open while the tests undo from path, so a record must be readable from the file
// as soon as the rewrite it belongs to is done.
struct Journal {
    std::unique_ptr<JournalWriter> writer;
    std::string path;
};

Journal NewJournal(const testing::TempDir& dir) {
    Journal journal{nullptr, dir.Join("run.journal")};
    auto created = JournalWriter::Create(journal.path, "");
    // An EXPECT, because gtest's ASSERT macros can only be used in functions that return void. If
    // creation fails, writer stays null.
    EXPECT_TRUE(created);
    if (created)
        journal.writer = std::move(created.value());
    return journal;
}

// Gives one result for each plan, not for each record: two passes over one file come back as a
// single entry. CarryOut needs the same records the plan was made from, because it reads the
// ranges from them. An unreadable journal fails the test and gives an empty list.
std::vector<FileUndone> UndoAll(const std::string& journalPath) {
    auto records = ReadJournal(journalPath);
    EXPECT_TRUE(records) << records.error().message;
    std::vector<FileUndone> done;
    if (records) {
        for (const FilePlan& plan : PlanUndo(*records))
            done.push_back(CarryOut(plan, *records));
    }
    return done;
}

TEST(UndoTest, ARunIsUndoneOnceAndThenHasNothingToDo) {
    testing::TempDir dir;
    const std::string a = dir.WriteFile("a.txt", "one Key, two keys\r\n");
    // The length is given because the text starts with a zero byte and would otherwise be taken as
    // empty.
    const std::string b = dir.WriteFile("sub/b.bin", std::string("\0key\0KEY", 8));
    const std::string c = dir.WriteFile("c.txt", "no hit here");
    // The mode is set before the run so that the check at the end covers both the replacement and
    // the undo.
    ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
    Journal journal = NewJournal(dir);
    Replace({a, b, c}, "key", "lock%00", *journal.writer);
    // Each hit grows from 3 bytes to 5, so the 19 bytes become 23.
    ASSERT_EQ(testing::ReadFileBytes(a), std::string("one lock\0, two lock\0s\r\n", 23));

    const std::vector<FileUndone> first = UndoAll(journal.path);
    // c.txt has no hit, so it left no record and does not appear here.
    ASSERT_EQ(first.size(), 2u);
    for (const FileUndone& done : first) {
        EXPECT_EQ(done.outcome, FileUndone::Outcome::kRestored) << done.path << done.reason;
        EXPECT_TRUE(done.notes.empty());
    }
    EXPECT_EQ(testing::ReadFileBytes(a), "one Key, two keys\r\n");
    EXPECT_EQ(testing::ReadFileBytes(b), std::string("\0key\0KEY", 8));
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // The journal still lists both files after the first undo. The second undo sees from their
    // contents that the old bytes are back.
    for (const FileUndone& done : UndoAll(journal.path))
        EXPECT_EQ(done.outcome, FileUndone::Outcome::kAlreadyOld) << done.path << done.reason;
}

TEST(UndoTest, FilesChangedSinceTheRunAreLeftAloneWithTheReason) {
    testing::TempDir dir;
    const std::string kept = dir.WriteFile("kept.txt", "key");
    const std::string edited = dir.WriteFile("edited.txt", "key");
    const std::string gone = dir.WriteFile("gone.txt", "key");
    const std::string same = dir.WriteFile("same.txt", "key");
    Journal journal = NewJournal(dir);
    // The results come back in the order of this list, and the indexes below depend on it.
    Replace({kept, edited, gone, same}, "key", "door", *journal.writer);
    dir.WriteFile("edited.txt", "door!");
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    // The bytes the run wrote, in a file of another inode: still restored.
    ASSERT_EQ(::unlink(same.c_str()), 0);
    dir.WriteFile("same.txt", "door");

    const std::vector<FileUndone> done = UndoAll(journal.path);
    // A file that cannot be restored still gets its entry, and it does not stop the ones after it:
    // the last file is restored after two were left alone.
    ASSERT_EQ(done.size(), 4u);
    EXPECT_EQ(done[0].outcome, FileUndone::Outcome::kRestored);
    EXPECT_EQ(done[1].outcome, FileUndone::Outcome::kLeftAlone);
    EXPECT_EQ(done[1].reason, "it was changed after the run");
    EXPECT_EQ(done[2].outcome, FileUndone::Outcome::kLeftAlone);
    EXPECT_EQ(done[2].reason, "it is no longer there");
    EXPECT_EQ(done[3].outcome, FileUndone::Outcome::kRestored);
    EXPECT_EQ(testing::ReadFileBytes(kept), "key");
    EXPECT_EQ(testing::ReadFileBytes(edited), "door!");
    EXPECT_EQ(testing::ReadFileBytes(same), "key");
}

// Calls PlanUndo and CarryOut separately, as UndoAll leaves no gap between them in which to change
// the file.
TEST(UndoTest, AFileThatChangesBeforeItsRestoreIsLeftAsItIs) {
    testing::TempDir dir;
    const std::string path = dir.WriteFile("a.txt", "key key");
    Journal journal = NewJournal(dir);
    Replace({path}, "key", "door", *journal.writer);
    auto records = ReadJournal(journal.path);
    ASSERT_TRUE(records);
    const std::vector<FilePlan> plans = PlanUndo(*records);
    ASSERT_EQ(plans.size(), 1u);
    ASSERT_EQ(plans[0].action, FilePlan::Action::kRestore);
    // The text is as long as the "door door" the run wrote, so a check of the length alone would
    // miss the change. CarryOut must look at the contents again and not rely on the plan.
    dir.WriteFile("a.txt", "door doox");
    const FileUndone done = CarryOut(plans[0], *records);
    EXPECT_EQ(done.outcome, FileUndone::Outcome::kLeftAlone);
    EXPECT_EQ(done.reason, "it changed while it was being restored");
    EXPECT_EQ(testing::ReadFileBytes(path), "door doox");

    // A record that does not lead back to the old bytes renames nothing.
    dir.WriteFile("a.txt", "door door");
    (*records)[0].ranges[1].oldBytes = "KEY";
    // The file again holds what the run wrote, so the old plan fits and only the record is wrong.
    // "KEY" is as long as "key", so offsets and lengths still agree. The rebuilt text would be
    // "key KEY", and CarryOut must notice this before it replaces the file.
    const FileUndone wrong = CarryOut(plans[0], *records);
    EXPECT_EQ(wrong.reason, "the journal's record does not give back the old version");
    EXPECT_EQ(testing::ReadFileBytes(path), "door door");
}

TEST(UndoTest, SeveralPassesOverAFileAreUndoneNewestFirst) {
    struct Case {
        const char* name;
        // What the file holds when the undo starts: after both passes, after the first only
        // (killed before the second rename), or after none.
        const char* heldAtUndo;
        FileUndone::Outcome outcome;
    };
    const Case cases[] = {
        {"both renamed", "a[[b]]a", FileUndone::Outcome::kRestored},
        {"killed before the second rename", "a[b]a", FileUndone::Outcome::kRestored},
        {"killed before the first rename", "aba", FileUndone::Outcome::kAlreadyOld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string path = dir.WriteFile("a.txt", "aba");
        Journal journal = NewJournal(dir);
        // The second pass finds what the first one wrote: undone in the other order, its
        // ranges would not fit.
        Replace({path}, "b", "[b]", *journal.writer);
        // The passes give "aba", "a[b]a" and "a[[b]]a", with lengths 3, 5 and 7. Undo takes the
        // second record back first, then the first.
        Replace({path}, "[b]", "[[b]]", *journal.writer);
        ASSERT_EQ(testing::ReadFileBytes(path), "a[[b]]a");
        // Stands in for a killed run: the journal holds both records whatever the file contains.
        // From "a[b]a" only the first pass is left to undo, and "aba" needs nothing.
        dir.WriteFile("a.txt", c.heldAtUndo);
        const std::vector<FileUndone> done = UndoAll(journal.path);
        // Two records for one path make one plan, so there is a single outcome for the file.
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].outcome, c.outcome) << done[0].reason;
        EXPECT_EQ(testing::ReadFileBytes(path), "aba");
    }
}

}  // namespace
}  // namespace zentrask::journal
