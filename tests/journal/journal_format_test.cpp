// The journal's text: every record read back as written, and text that is no journal refused.
#include "journal/journal_format.h"

#include <gtest/gtest.h>

namespace zentrask::journal {
namespace {

// The digests are made-up patterns, not hashes of the example text. That works because the parser
// does not check them against any bytes.
engine::Rewrite Sample(std::string path) {
    engine::Rewrite rewrite;
    rewrite.path = std::move(path);
    rewrite.oldFile.device = 2049;
    rewrite.oldFile.inode = 131;
    rewrite.newFile.device = 2049;
    rewrite.newFile.inode = 140;
    rewrite.find = "ab";
    // The first range swaps two bytes for two, so the second sits at offset 5 on both sides. It
    // then drops two bytes, giving 10 - 2 = 8. ParseJournal refuses ranges and lengths that do not
    // add up, so these numbers must change together.
    rewrite.oldLength = 10;
    // "xxABxabxxx" -> "xx\r\nxxxx": a hit in folded case, then one deleted.
    rewrite.ranges = {{2, 2, "AB", "\r\n"}, {5, 5, "ab", ""}};
    rewrite.newLength = 8;
    for (size_t i = 0; i < rewrite.oldDigest.size(); ++i) {
        rewrite.oldDigest[i] = static_cast<uint8_t>(i);
        rewrite.newDigest[i] = static_cast<uint8_t>(255 - i);
    }
    return rewrite;
}

// The size check is an ASSERT because the loop below indexes both lists. On failure it leaves this
// helper only, and the calling test goes on.
void ExpectSame(const engine::Rewrite& read, const engine::Rewrite& written) {
    EXPECT_EQ(read.path, written.path);
    EXPECT_EQ(read.oldFile, written.oldFile);
    EXPECT_EQ(read.newFile, written.newFile);
    EXPECT_EQ(read.oldLength, written.oldLength);
    EXPECT_EQ(read.newLength, written.newLength);
    EXPECT_EQ(read.oldDigest, written.oldDigest);
    EXPECT_EQ(read.newDigest, written.newDigest);
    EXPECT_EQ(read.find, written.find);
    ASSERT_EQ(read.ranges.size(), written.ranges.size());
    for (size_t i = 0; i < read.ranges.size(); ++i) {
        EXPECT_EQ(read.ranges[i].oldOffset, written.ranges[i].oldOffset);
        EXPECT_EQ(read.ranges[i].newOffset, written.ranges[i].newOffset);
        EXPECT_EQ(read.ranges[i].oldBytes, written.ranges[i].oldBytes);
        EXPECT_EQ(read.ranges[i].newBytes, written.ranges[i].newBytes);
    }
}

TEST(JournalFormatTest, RecordsReadBackAsWritten) {
    const std::string paths[] = {"/home/u/plain.txt", "/tmp/with space/100%.bin",
                                 std::string("/tmp/line\nbreak\t\x01\xff\xe9t\xc3\xa9", 22)};
    // The note holds a line break, so FormatNote must keep both halves from being read as records.
    // Otherwise parsing would fail on "of tests".
    std::string text = std::string(kJournalHeader) + "\n" + FormatNote("a run\nof tests");
    for (const std::string& path : paths)
        text += FormatRecord(Sample(path), path);
    auto records = ParseJournal(text);
    ASSERT_TRUE(records) << records.error().message;
    ASSERT_EQ(records->size(), std::size(paths));
    for (size_t i = 0; i < std::size(paths); ++i) {
        SCOPED_TRACE(i);
        ExpectSame((*records)[i], Sample(paths[i]));
    }
}

TEST(JournalFormatTest, LinesAreReadableAndHoldOldBytesOnlyWhereTheyDiffer) {
    const std::string line = FormatRecord(Sample("/tmp/with space/a.txt"), "/tmp/with space/a.txt");
    // The first newline is also the last byte, so a record takes exactly one line.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_NE(line.find("rewrite path=/tmp/with%20space/a.txt old-file=2049:131 "
                        "new-file=2049:140 old-length=10 new-length=8 old-sha256=000102"),
              std::string::npos)
        << line;
    // Bytes are in hex and offsets count from one: the range stored at 2 and 2 is written 3:3,
    // then its new bytes 0d0a, then its old bytes 4142. The second range has no new bytes, and its
    // old bytes equal find (6162), so they are left out and the reader must take them from find.
    EXPECT_NE(line.find(" find=6162 at=3:3:0d0a:4142 at=6:6:\n"), std::string::npos) << line;
}

TEST(JournalFormatTest, ACutShortLastLineIsPassedOver) {
    const std::string whole = FormatRecord(Sample("/a"), "/a");
    // The 40 bytes stop before the newline, as when a run is killed in the middle of a write.
    const std::string text = std::string(kJournalHeader) + "\n" + whole + whole.substr(0, 40);
    auto records = ParseJournal(text);
    ASSERT_TRUE(records) << records.error().message;
    EXPECT_EQ(records->size(), 1u);
}

TEST(JournalFormatTest, TextThatIsNoJournalIsRefused) {
    const std::string header = std::string(kJournalHeader) + "\n";
    const std::string good = FormatRecord(Sample("/a"), "/a");
    // The text in from must occur in good: otherwise find returns npos and replace throws
    // std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string line = good;
        line.replace(line.find(from), from.size(), to);
        return header + line;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "not a journal of zentrask"},
        {"another header", "zentrask-journal 2\n" + good, "line 1: not a journal of zentrask"},
        {"no header", good, "line 1: not a journal of zentrask"},
        {"unknown record", header + "rename a b\n", "line 2: not a record"},
        {"bad digest", replaced("old-sha256=00", "old-sha256=0"), "line 2: a field cannot be read"},
        {"field missing", replaced(" find=6162", ""), "line 2: expected find"},
        {"bad range", replaced("at=3:3:0d0a", "at=3:3:0d0"),
         "line 2: a replaced range cannot be read"},
        {"ranges out of place", replaced("at=6:6:", "at=6:7:"),
         "line 2: the replaced ranges do not fit the lengths"},
        {"lengths that do not fit", replaced("new-length=8", "new-length=9"),
         "line 2: the replaced ranges do not fit the lengths"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto records = ParseJournal(c.text);
        ASSERT_FALSE(records);
        EXPECT_EQ(records.error().message, c.message);
    }
}

}  // namespace
}  // namespace zentrask::journal
