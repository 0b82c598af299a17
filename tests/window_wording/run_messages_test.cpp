// The main window's words for a run: status texts, the replace question, the wildcard refusal.
#include "window_wording/run_messages.h"

#include <gtest/gtest.h>

namespace zentrask::window_wording {
namespace {

// Each status kind is wrapped in the variant-like engine::RunStatus and compared with its whole
// text. RunEnded holds hits, files split from their hard links, and files with notes; a zero count
// adds no clause, and 1 takes the singular "file". The hit count is exact up to 999, while 1000
// reads "more than 1000".
TEST(RunMessagesTest, StatusTexts) {
    const struct {
        const char* name;
        engine::RunStatus status;
        std::string text;
    } cases[] = {
        {"refused", engine::RunRefused{}, "another run is in progress: run refused"},
        {"begun", engine::NothingFound{}, "none found"},
        {"opening", engine::OpeningFile{"/d/a b.txt"}, "/d/a b.txt"},
        {"hits", engine::HitsSoFar{42}, "42"},
        {"ended", engine::RunEnded{0, 0, 0}, "0"},
        {"ended under 1000", engine::RunEnded{999, 0, 0}, "999"},
        {"ended with a full list", engine::RunEnded{1000, 0, 0}, "more than 1000"},
        {"one file split", engine::RunEnded{2, 1, 0},
         "2 - 1 file had other hard links, which keep the old bytes"},
        {"files split and with notes", engine::RunEnded{1000, 2, 3},
         "more than 1000 - 2 files had other hard links, which keep the old bytes - 3 files could "
         "not keep all of their owner, permissions or attributes"},
        {"one file with notes", engine::RunEnded{5, 0, 1},
         "5 - 1 file could not keep all of their owner, permissions or attributes"},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ lets the loop go on after a failure, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusText(c.status), c.text);
    }
}

// Units step by 1000 and stop at GB, so 5'000'000'000'000 bytes in one second stay "5000.0 GB/s".
// 6'000'000'000 bytes over 3 seconds give 2.0 GB/s, and zero seconds must give "0.0 B/s" rather
// than a division by zero.
TEST(RunMessagesTest, ProgressGivesFilesDoneAndTheRateInDecimalUnits) {
    const struct {
        int64_t bytes;
        double seconds;
        const char* rate;
    } cases[] = {
        {0, 2.0, "0.0 B/s"},
        {999, 1.0, "999.0 B/s"},
        {1500, 1.0, "1.5 kB/s"},
        {85'250'000, 1.0, "85.2 MB/s"},
        {6'000'000'000, 3.0, "2.0 GB/s"},
        {5'000'000'000'000, 1.0, "5000.0 GB/s"},
        {100, 0.0, "0.0 B/s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(StatusText(engine::RunProgress{12, 3, 40, c.bytes, c.seconds}),
                  std::string("12   (3 of 40 files, ") + c.rate + ")");
    }
}

TEST(RunMessagesTest, QuestionKeepsFiftyBytesBeforeAndTwentyAfter) {
    // The ten 'o' bytes lie furthest from the match, so they must be cut and the 50 nearest it
    // kept.
    const std::string before = std::string(10, 'o') + std::string(50, 'b');
    const std::string after = std::string(20, 'a') + "zzzz";
    // Empty masks mean no wildcards, so FIND is shown as it stands.
    const engine::ReplaceQuestion question{"/d/a.bin", 42, before, "FIND", {}, after};
    EXPECT_EQ(QuestionPrompt(question),
              "Replace \r\n" + std::string(50, 'b') + "\r\n\r\nFIND? " + std::string(20, 'a'));
    EXPECT_EQ(QuestionTitle(question), "/d/a.bin byte 42");
}

TEST(RunMessagesTest, QuestionNamesAWildcardByItsCode) {
    // The explicit length 3 keeps the zero byte, which would otherwise end the string after "A";
    // the masks need it too.
    const std::string find("A\0B", 3);
    const std::string masks("\xFF\x00\xF0", 3);
    const engine::ReplaceQuestion question{"f", 1, "", find, masks, "x"};
    EXPECT_EQ(QuestionPrompt(question), "Replace \r\n\r\n\r\nA<\?\?><4?>? x");
}

TEST(RunMessagesTest, WildcardMismatchNamesBothCounts) {
    // The find text's count comes first, the replace text's second.
    EXPECT_EQ(WildcardMismatchText({1, 2}),
              "The replace text has 2 byte wildcards, the find text only 1: each wildcard of the "
              "replace text writes the byte of a wildcard of the find text");
}

}  // namespace
}  // namespace zentrask::window_wording
