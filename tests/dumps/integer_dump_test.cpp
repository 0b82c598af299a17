// Tests of the integer dump: the answers it asks for, the table it writes, its failures.
#include "dumps/integer_dump.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace zentrask::dumps {
namespace {

using namespace std::string_literals;
using testing::ReadFileBytes;
using testing::ScriptedDialogs;
using testing::TempDir;

// Runs the integer dump on real files in a temporary directory, with scripted dialogs that supply
// the answers and record each call. DumpIntegers gets its settings as arguments, ReadDumpSize and
// ReadDumpColumns are checked on raw answers, and AskAndDumpIntegers is run from the first prompt
// to the finished table. Results are judged by the exact bytes of the output and by the recorded
// dialog calls. Start positions count bytes from 1.
struct DumpCase {
    std::string_view name;
    std::string input;
    int16_t size;
    int16_t columns;
    int64_t start;
    std::string expected;
};

TEST(DumpIntegers, WritesOneLinePerRowOfValues) {
    const DumpCase cases[] = {
        {"size 4, one column, third value past the end", "\x01\0\0\0\xFF\xFF\xFF\xFF\x10\0"s, 4, 1,
         1, " 1 \t1\r\n 2 \t-1\r\n 3 \t\r\n"},
        {"size 2, two columns, last line completed", "\x01\0\xFF\xFF\x10\0"s, 2, 2, 1,
         " 1 \t1\t-1\r\n 2 \t16\t\r\n"},
        {"any size but 2 reads 4 bytes", "\x00\x00\x00\x80\x02\x00\x00\x00"s, 8, 2, 1,
         " 1 \t-2147483648\t2\r\n"},
        {"from a later start", "\x01\0\x02\0\x03\0"s, 2, 1, 3, " 1 \t2\r\n 2 \t3\r\n"},
        {"empty file", "", 4, 3, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string in = dir.WriteFile("in.bin", c.input);
        const std::string out = dir.Join("001.xls");
        ScriptedDialogs dialogs;
        DumpIntegers(dialogs, c.size, c.columns, in, out, c.start);
        EXPECT_EQ(ReadFileBytes(out), c.expected);
        // The empty file gets this message too, although its table has no lines.
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"File " + out + " was created."});
    }
}

TEST(DumpIntegers, OverwritesAnOlderDump) {
    TempDir dir;
    const std::string in = dir.WriteFile("in.bin", "\x05\0"s);
    // Longer than the new table, so old bytes would show at the end if the file were not cut.
    const std::string out = dir.WriteFile("001.xls", std::string(100, 'x'));
    ScriptedDialogs dialogs;
    DumpIntegers(dialogs, 2, 1, in, out, 1);
    EXPECT_EQ(ReadFileBytes(out), " 1 \t5\r\n");
}

TEST(DumpIntegers, ReportsFilesItCannotOpenAndWritesNothing) {
    TempDir dir;
    const std::string out = dir.Join("001.xls");
    ScriptedDialogs dialogs;
    DumpIntegers(dialogs, 4, 1, dir.Join("missing.bin"), out, 1);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"No such file or directory"});
    EXPECT_EQ(ReadFileBytes(out), "");

    // This input can be opened, so the error must come from the output path; a second dialog
    // object keeps the first message out of the comparison.
    const std::string in = dir.WriteFile("in.bin", "1234");
    ScriptedDialogs outputDialogs;
    DumpIntegers(outputDialogs, 4, 1, in, dir.Join("no/such/folder/001.xls"), 1);
    EXPECT_EQ(outputDialogs.messages(), std::vector<std::string>{"No such file or directory"});
}

TEST(DumpIntegers, NeverStartsWithoutAColumn) {
    TempDir dir;
    const std::string in = dir.WriteFile("in.bin", "12345678");
    for (int16_t columns : {0, -3}) {
        ScriptedDialogs dialogs;
        DumpIntegers(dialogs, 4, columns, in, dir.Join("001.xls"), 1);
        // No call at all means that neither an error nor the "was created" message is shown.
        EXPECT_TRUE(dialogs.calls().empty());
    }
    EXPECT_EQ(ReadFileBytes(dir.Join("001.xls")), "");
}

TEST(ReadDumpAnswers, RefusesWhatEndsTheCommand) {
    struct Case {
        std::string_view answer;
        std::optional<int16_t> size;
        std::optional<int16_t> columns;
    };
    // The readers differ only on "-2", which is allowed as a size but not as a column count.
    // "four" reads as 0 and is refused like "0", and 40000 does not fit in 16 bits.
    const Case cases[] = {
        {"4", 4, 4},   {" 2 ", 2, 2},  {"2.5", 2, 2},     {"", {}, {}},     {"four", {}, {}},
        {"0", {}, {}}, {"-2", -2, {}}, {"40000", {}, {}}, {"&H10", 16, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(ReadDumpSize(c.answer), c.size);
        EXPECT_EQ(ReadDumpColumns(c.answer), c.columns);
    }
}

TEST(AskAndDumpIntegers, AsksSizeThenColumnsAndStopsOnCancel) {
    TempDir dir;
    const std::string in = dir.WriteFile("in.bin", "\x01\0\xFF\xFF\x10\0"s);
    const std::string out = dir.Join("002.xls");

    ScriptedDialogs dialogs;
    dialogs.QueueInput("2");
    dialogs.QueueInput("2");
    EXPECT_TRUE(AskAndDumpIntegers(dialogs, in, out));
    // Two prompts and the closing message. This has to be an ASSERT, since the lines below index
    // into the calls. Both answers are "2", so it is the prompt texts that prove the order.
    ASSERT_EQ(dialogs.calls().size(), 3u);
    EXPECT_EQ(dialogs.calls()[0].text, kSizePrompt);
    EXPECT_EQ(dialogs.calls()[0].defaultText, "4");
    EXPECT_EQ(dialogs.calls()[1].text, kColumnsPrompt);
    EXPECT_EQ(dialogs.calls()[1].defaultText, "1");
    EXPECT_EQ(ReadFileBytes(out), " 1 \t1\t-1\r\n 2 \t16\t\r\n");

    const std::string cancelled = dir.Join("003.xls");
    ScriptedDialogs cancelling;
    cancelling.QueueInput("4");
    // An empty answer to the second prompt is the cancel; just two calls follow, so no message is
    // shown.
    cancelling.QueueInput("");
    EXPECT_FALSE(AskAndDumpIntegers(cancelling, in, cancelled));
    EXPECT_EQ(cancelling.calls().size(), 2u);
    EXPECT_EQ(ReadFileBytes(cancelled), "");
}

}  // namespace
}  // namespace zentrask::dumps
