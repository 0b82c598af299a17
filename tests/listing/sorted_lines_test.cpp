// Tests of the file list's order and of merging a walk's lines into it in batches.
#include "listing/sorted_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace zentrask::listing {
namespace {

ListedFile Listed(std::string line, std::string realPath) {
    ListedFile file;
    file.line = std::move(line);
    file.realPath = std::move(realPath);
    return file;
}

TEST(LineBefore, ComparesWholeLinesWithoutRegardToAsciiCase) {
    const struct {
        std::string_view name;
        std::string_view a;
        std::string_view b;
        bool before;
    } cases[] = {
        {"letters without case", "B.txt\t00000001", "a.txt\t00000001", false},
        {"upper before later lower", "A.txt\t00000001", "b.txt\t00000001", true},
        {"folded to lower: underscore before letters", "_x\t00000001", "Ax\t00000001", true},
        {"equal but for case: neither first", "Sub/a\t00000001", "sub/a\t00000001", false},
        {"the size column counts", "a\t00000002", "a\t00000010", true},
        {"separator before digits", "sub/x\t00000001", "sub2/x\t00000001", true},
        {"a prefix first", "ab", "abc", true},
        {"bytes from 0x80 after ASCII", "\xc3\xa9.txt", "z.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineBefore(c.a, c.b), c.before);
    }
}

// Batches of every size, in walk order and shuffled, give the lines that inserting each line
// after its equals would give, one at a time.
TEST(MergeLines, GivesTheOrderOfOneInsertionAtATime) {
    std::mt19937 random(20261218);
    const std::vector<std::string> parts = {"a", "B", "b", "sub/", "Sub/", "_", "z", "\xe9"};
    for (const size_t batchSize : {size_t{1}, size_t{3}, size_t{50}, size_t{1000}}) {
        SCOPED_TRACE(batchSize);
        std::vector<ListedFile> expected;
        std::vector<ListedFile> merged;
        std::vector<ListedFile> batch;
        for (int i = 0; i < 1000; ++i) {
            std::string line;
            for (int n = 0; n < 3; ++n)
                line += parts[random() % parts.size()];
            // Lines that differ only in case, or not at all, tell apart by their paths.
            ListedFile file = Listed(line + "\t00000001", "/real/" + std::to_string(i));
            const auto at = std::upper_bound(expected.begin(), expected.end(), file,
                                             [](const ListedFile& x, const ListedFile& y) {
                                                 return LineBefore(x.line, y.line);
                                             });
            expected.insert(at, file);
            batch.push_back(std::move(file));
            if (batch.size() == batchSize) {
                MergeLines(merged, std::move(batch));
                batch.clear();
            }
        }
        MergeLines(merged, std::move(batch));
        ASSERT_EQ(merged.size(), expected.size());
        for (size_t i = 0; i < merged.size(); ++i) {
            ASSERT_EQ(merged[i].line, expected[i].line) << i;
            ASSERT_EQ(merged[i].realPath, expected[i].realPath) << i;
        }
    }
}

// A name may hold a TAB of its own: the list knows where the name ends without reading the line.
TEST(ListedFileOf, KeepsTheLineThePathAndWhereTheNameEnds) {
    FileRecord record;
    record.relativeName = "Sub/A\tB.TXT";
    record.realPath = "/data/Sub/A\tB.TXT";
    record.size = 3;
    const ListedFile file = ListedFileOf(record);
    EXPECT_EQ(file.line, "Sub/a\tb.txt\t00000003");
    EXPECT_EQ(file.listedName(), "Sub/a\tb.txt");
    EXPECT_EQ(file.realPath, "/data/Sub/A\tB.TXT");
}

TEST(MergeLines, AfterTheLastLineAndIntoAnEmptyList) {
    std::vector<ListedFile> lines;
    MergeLines(lines, {Listed("b\t1", "/b"), Listed("a\t1", "/a")});
    MergeLines(lines, {Listed("c\t1", "/c")});
    MergeLines(lines, {});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].realPath, "/a");
    EXPECT_EQ(lines[1].realPath, "/b");
    EXPECT_EQ(lines[2].realPath, "/c");
}

}  // namespace
}  // namespace zentrask::listing
