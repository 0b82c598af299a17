// Byte wildcards through zentrask-batch on real files: what a wildcard find matches, the bytes
// a replace writes in place of its wildcards, and the refusals that come before any file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_batch.h"
#include "support/temp_dir.h"

namespace zentrask::testing {
namespace {

using ::testing::HasSubstr;

// Runs the real batch program on small temporary files and checks its reports as well as the bytes
// left on disk. A test writes its file into a TempDir, calls RunBatch and then looks at the
// status, the captured output or the file read back. The replace cases rest on one rule: wildcards
// in the replace text take the matched bytes in order, half bytes included.
TEST(BatchWildcards, ReplaceKeepsTheBytesTheWildcardsMatched) {
    struct Case {
        std::string_view name;
        std::string before;
        std::vector<std::string> args;  // after "replace", before the file
        std::string find;
        std::string replace;
        std::string after;
    };
    const Case cases[] = {
        {"an operand that varies is kept",
         std::string("\xB8\x01\x02\xB8\x07\x08", 6),
         {"--wildcards"},
         "%B8%??%??",
         "%B9%??%??",
         std::string("\xB9\x01\x02\xB9\x07\x08", 6)},
        {"a half set, the other kept",
         std::string("\x12\x34", 2),
         {"--wildcards"},
         "%1?%??",
         "%?F%5?",
         std::string("\x1F\x54", 2)},
        {"angle codes", "xAy", {"--wildcards"}, "x<?\?>y", "<?\?><41>", "AA"},
        {"fewer wildcards in the replace text", "a1b2", {"--wildcards"}, "a%??", "-", "-b2"},
        {"off by default: %?? is text", "a%??b", {}, "%??", "X", "aXb"},
        {"a code decoded is never read again", "%??z", {"--wildcards"}, "%25??", "Q", "Qz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.WriteFile("f.bin", c.before);
        std::vector<std::string> args = {"replace", "--no-progress", "--match-case"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {path, c.find, c.replace});
        const BatchRun run = RunBatch(args);
        // The program's error text goes with a mismatch, which tells a refused run from a wrong
        // replacement.
        EXPECT_EQ(ReadFileBytes(path), c.after) << run.err;
    }
}

TEST(BatchWildcards, FindListsWhatALiteralTextOfTheSameLengthWould) {
    TempDir dir;
    const std::string path = dir.WriteFile("f.bin", std::string("aXbaYbaZZb", 10));
    const BatchRun run = RunBatch({"find", "--no-progress", "--wildcards", path, "a%??b"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\t000000001\n"));
    EXPECT_THAT(run.out, HasSubstr("\t000000004\n"));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("\t000000007\n")));
}

TEST(BatchWildcards, TooManyWildcardsInTheReplaceTextAreRefusedBeforeAnyFile) {
    TempDir dir;
    const std::string path = dir.WriteFile("f.bin", "abc");
    const BatchRun run =
        RunBatch({"replace", "--no-progress", "--wildcards", path, "a%??", "%??%??"});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("2 byte wildcards, the find text only 1"));
    EXPECT_EQ(ReadFileBytes(path), "abc");
}

TEST(BatchWildcards, ScriptEntriesKeepTheMeaningTheyWereStoredWith) {
    TempDir dir;
    const std::string path = dir.WriteFile("f.bin", "k1 k2 %??");
    // "wild" was stored with wildcards on, "tame" without: the command line changes neither.
    const std::string script = dir.WriteFile(
        "s.ini", "[Replacements]\r\nwild=k%?\?==>K\r\ntame=%?\?==>Q\r\n[Wildcards]\r\nwild=1\r\n");
    const BatchRun run = RunBatch({"run", "--no-progress", "--match-case", script, path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(path), "K K Q");
}

}  // namespace
}  // namespace zentrask::testing
