// The journal file: private to its user, never one that stood there before, and every record
// of workers writing at once complete and on its own line.
#include "journal/journal_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "journal/journal_format.h"
#include "support/temp_dir.h"

namespace zentrask::journal {
namespace {

// Builds hits neighbouring ranges that each turn one byte into two, so range i starts at i in the
// old file and at 2 * i in the new one. With 3 hits the new offsets are 0, 2 and 4, and the length
// goes from 3 to 6, which ParseJournal accepts as consistent.
engine::Rewrite RecordOf(const std::string& path, int hits) {
    engine::Rewrite rewrite;
    rewrite.path = path;
    rewrite.find = "x";
    for (int i = 0; i < hits; ++i)
        rewrite.ranges.push_back({i, i * 2, "x", "yy"});
    rewrite.oldLength = hits;
    rewrite.newLength = 2 * hits;
    return rewrite;
}

TEST(JournalWriterTest, IsANewFileForItsUserAlone) {
    testing::TempDir dir;
    const std::string path = dir.Join("run.journal");
    auto writer = JournalWriter::Create(path, "a test run");
    ASSERT_TRUE(writer) << writer.error().message;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission and special bits, so an extra bit of
    // either kind fails the test.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(testing::ReadFileBytes(path), std::string(kJournalHeader) + "\n# a test run\n");

    const std::string planted = dir.WriteFile("planted", "someone else's");
    const std::string link = dir.Join("link.journal");
    ASSERT_EQ(::symlink(planted.c_str(), link.c_str()), 0);
    // A plain create would follow this link and make the missing target. An exclusive create fails
    // with EEXIST on the link itself.
    const std::string dangling = dir.Join("dangling.journal");
    ASSERT_EQ(::symlink(dir.Join("nowhere").c_str(), dangling.c_str()), 0);
    for (const std::string& taken : {path, planted, link, dangling}) {
        SCOPED_TRACE(taken);
        auto again = JournalWriter::Create(taken, "");
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().code, EEXIST);
    }
    // Neither the direct attempt nor the one through the link may have truncated the file.
    EXPECT_EQ(testing::ReadFileBytes(planted), "someone else's");
    EXPECT_FALSE(JournalWriter::Create(dir.Join("nowhere/x.journal"), ""));
}

TEST(JournalWriterTest, WorkersWritingAtOnceLeaveEveryRecordWhole) {
    testing::TempDir dir;
    const std::string path = dir.Join("run.journal");
    auto created = JournalWriter::Create(path, "");
    ASSERT_TRUE(created);
    JournalWriter& writer = **created;
    // Keep this at 10 or below: the check further down reads the worker's number from a single
    // digit of the path.
    constexpr int kWorkers = 8;
    constexpr int kEach = 40;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // w is captured by value because the loop changes it while earlier threads are still
        // running.
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                // Long records, so that a write that is not whole would show.
                const auto rewrite =
                    RecordOf("/w" + std::to_string(w) + "/" + std::to_string(i), 200 + i);
                EXPECT_TRUE(writer.BeforeRename(rewrite));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(writer.records(), kWorkers * kEach);
    auto records = ParseJournal(testing::ReadFileBytes(path));
    ASSERT_TRUE(records) << records.error().message;
    ASSERT_EQ(records->size(), size_t{kWorkers * kEach});
    // Records of different workers may interleave, but a worker starts its next call only after
    // the last one returned. A counter for each worker is therefore enough to predict both the
    // path and the range count, from 200 up to 239.
    std::vector<int> next(kWorkers, 0);
    for (const engine::Rewrite& record : *records) {
        const int w = record.path[2] - '0';
        // Each worker's records in its own order.
        EXPECT_EQ(record.path, "/w" + std::to_string(w) + "/" + std::to_string(next[w]));
        EXPECT_EQ(record.ranges.size(), size_t(200 + next[w]));
        ++next[w];
    }
}

TEST(JournalWriterTest, RelativePathsAreRecordedFromTheCurrentFolder) {
    testing::TempDir dir;
    testing::CurrentDirectoryScope here(dir.path());
    auto writer = JournalWriter::Create("run.journal", "");
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->BeforeRename(RecordOf("./sub/a.txt", 1)));
    auto records = ParseJournal(testing::ReadFileBytes(dir.Join("run.journal")));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    char real[4096];
    // The expected path comes from getcwd, not from dir.path(), since the temporary folder may be
    // reached through a symbolic link. The leading "./" must be gone from the recorded path.
    ASSERT_NE(::getcwd(real, sizeof real), nullptr);
    EXPECT_EQ(records->front().path, std::string(real) + "/sub/a.txt");
}

}  // namespace
}  // namespace zentrask::journal
