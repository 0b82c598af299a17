// zentrask-batch replace --diff run as a process: the rows of each hit, the unified diff of
// each text file, its cut, and the hex fields of the JSON hits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_batch.h"
#include "support/temp_dir.h"

namespace zentrask::testing {
namespace {

using ::testing::HasSubstr;

// From the first line of a file's diff on.
std::string DiffPart(const std::string& out) {
    // The text header is looked for first, through the whole output, and the binary note only when
    // there is none. All that follows the match is returned too, so a comparison also catches
    // stray output after the diff. Without either the result is empty.
    for (const char* start : {"--- a/", "Binary files "}) {
        const size_t at = out.find(start);
        if (at != std::string::npos) {
            return out.substr(at);
        }
    }
    return std::string();
}

// Twenty lines of "keep" with "old" in lines 3 and 14: two hunks of 7 and 8 lines.
std::string TwoHunkText() {
    std::string text;
    for (int line = 1; line <= 20; ++line) {
        text += line == 3 || line == 14 ? "old\n" : "keep\n";
    }
    return text;
}

// Works out the expected bytes without the program under test. The search goes on one byte after
// each hit, which suits "old" to "new": the text written can never form another hit.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A row holds the name, the position counted from 1, old or new, then the bytes before, at and
// after the hit, five columns to a byte. The bytes before stop at the end of the previous hit,
// while those after run on into the next one: in "a\nb\n" the second hit shows only b before it.
// In "kxkyk" the pattern takes "kx" and "ky", and the last k has no byte left for the wildcard.
TEST(BatchDiff, EachHitShowsTheBytesAroundItBeforeAndAfter) {
    const struct {
        std::string_view name;
        std::string bytes;
        std::vector<std::string> texts;  ///< options, FIND and REPLACE, or -e pairs
        std::string rows;
    } cases[] = {
        {"line ends to CR LF",
         "a\nb\n",
         {"%0A", "%0D%0A"},
         "f.txt\t000000002\told\t  a  \t<0A> \t  b  <0A> \n"
         "f.txt\t000000002\tnew\t  a  \t<0D> <0A> \t  b  <0A> \n"
         "f.txt\t000000004\told\t  b  \t<0A> \t\n"
         "f.txt\t000000004\tnew\t  b  \t<0D> <0A> \t\n"},
        // Hits of a replace never overlap, and each wildcard writes the byte it matched.
        {"wildcards",
         "kxkyk",
         {"--wildcards", "k%??", "K%??"},
         "f.txt\t000000001\told\t\t  k    x  \t  k    y    k  \n"
         "f.txt\t000000001\tnew\t\t  K    x  \t  k    y    k  \n"
         "f.txt\t000000003\told\t\t  k    y  \t  k  \n"
         "f.txt\t000000003\tnew\t\t  K    y  \t  k  \n"},
        // A dry run's passes each start from the file as it is; 8 bytes on each side.
        {"two passes",
         "0123456789-0123456789",
         {"-e", "-", "+", "-e", "%2D0", ""},
         "f.txt\t000000011\told\t  2    3    4    5    6    7    8    9  \t  -  \t"
         "  0    1    2    3    4    5    6    7  \n"
         "f.txt\t000000011\tnew\t  2    3    4    5    6    7    8    9  \t  +  \t"
         "  0    1    2    3    4    5    6    7  \n"
         "f.txt\t000000011\told\t  2    3    4    5    6    7    8    9  \t  -    0  \t"
         "  1    2    3    4    5    6    7    8  \n"
         "f.txt\t000000011\tnew\t  2    3    4    5    6    7    8    9  \t\t"
         "  1    2    3    4    5    6    7    8  \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.WriteFile("f.txt", c.bytes);
        std::vector<std::string> args = {"replace", "-n", "--diff"};
        // The folder's place depends on the form: it comes before a plain FIND and REPLACE, but
        // after the last of the -e pairs.
        const bool pairs = c.texts.front() == "-e";
        if (!pairs) {
            args.push_back(dir.path());
        }
        args.insert(args.end(), c.texts.begin(), c.texts.end());
        if (pairs) {
            args.push_back(dir.path());
        }
        const BatchRun run = RunBatch(args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::string rows;
        for (const std::string& line : Lines(run.out)) {
            // Keeps only the hit rows. Diff lines start with a sign, a space or a header, so this
            // test does not depend on the diff's text.
            rows += line.rfind("f.txt\t", 0) == 0 ? line + "\n" : "";
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(ReadFileBytes(file), c.bytes);
    }
}

// A TAB in a name is escaped, or with -0 written as it is and followed by a zero byte.
TEST(BatchDiff, NamesAreEscapedOrWithNullAsTheyAre) {
    // Both options are checked in full, as the name appears in the hit rows and again in the
    // diff's two header lines. The separator is added as a char, so a zero byte becomes part of
    // the string and is compared like any other. A count of 1 is left out of the hunk header,
    // hence "-1 +1".
    const auto expected = [](const std::string& name, char separator) {
        const std::string hitLine = name + separator + "000000001";
        return hitLine + "\told\t\t  x  \t\n" + hitLine + "\tnew\t\t  y  \t\n--- a/" + name +
               "\n+++ b/" + name +
               "\n@@ -1 +1 @@\n-x\n\\ No newline at end of file\n+y\n\\ No newline at end of "
               "file\n";
    };
    const struct {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{}, expected("a\\tb.txt", '\t')},
        {{"-0"}, expected("a\tb.txt", '\0')},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.WriteFile("a\tb.txt", "x");
        std::vector<std::string> args = {"replace", "-n", "--diff"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {dir.path(), "x", "y"});
        const BatchRun run = RunBatch(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(BatchDiff, TextFilesGetAUnifiedDiffTheRealRunMatches) {
    const std::string twoHunks = TwoHunkText();
    // The line limit counts the lines inside hunks, not the headers. The two hunks have 7 and 8
    // lines: a limit of 11 shows 7 + 4 and leaves out 4, and the second header is recounted to
    // "-11,4 +11,3" for the lines still shown. A limit of 9 would leave room for only two context
    // lines of the second hunk, so all 8 of its lines are left out.
    const struct {
        std::string_view name;
        std::string bytes;
        std::vector<std::string> args;  ///< between the options and SPEC
        std::string find;
        std::string replace;
        std::string diff;
        std::string after;
    } cases[] = {
        {"CR LF",
         "a\nb\n",
         {},
         "%0A",
         "%0D%0A",
         "--- a/f.txt\n+++ b/f.txt\n@@ -1,2 +1,2 @@\n-a\n+a\r\n-b\n+b\r\n",
         "a\r\nb\r\n"},
        {"CR LF back to LF without a last line end",
         "a\r\nb\r\nc",
         {},
         "%0D%0A",
         "%0A",
         "--- a/f.txt\n+++ b/f.txt\n@@ -1,3 +1,3 @@\n-a\r\n+a\n-b\r\n+b\n c\n"
         "\\ No newline at end of file\n",
         "a\nb\nc"},
        {"line ends removed join the lines",
         "a\nb\n",
         {},
         "%0A",
         "",
         "--- a/f.txt\n+++ b/f.txt\n@@ -1,2 +1 @@\n-a\n-b\n+ab\n\\ No newline at end of file\n",
         "ab"},
        {"binary",
         std::string("x\0yfoo", 6),
         {},
         "foo",
         "bar",
         "Binary files a/f.txt and b/f.txt differ\n",
         std::string("x\0ybar", 6)},
        {"two hunks",
         twoHunks,
         {},
         "old",
         "new",
         "--- a/f.txt\n+++ b/f.txt\n"
         "@@ -1,6 +1,6 @@\n keep\n keep\n-old\n+new\n keep\n keep\n keep\n"
         "@@ -11,7 +11,7 @@\n keep\n keep\n keep\n-old\n+new\n keep\n keep\n keep\n",
         Replaced(twoHunks, "old", "new")},
        {"cut inside a hunk",
         twoHunks,
         {"--diff-lines", "11"},
         "old",
         "new",
         "--- a/f.txt\n+++ b/f.txt\n"
         "@@ -1,6 +1,6 @@\n keep\n keep\n-old\n+new\n keep\n keep\n keep\n"
         "@@ -11,4 +11,3 @@\n keep\n keep\n keep\n-old\n"
         "[diff cut after 11 lines: 4 more left out]\n",
         Replaced(twoHunks, "old", "new")},
        // A hunk would show nothing but its leading context: it is left out whole.
        {"cut before a hunk's change",
         twoHunks,
         {"--diff-lines", "9"},
         "old",
         "new",
         "--- a/f.txt\n+++ b/f.txt\n"
         "@@ -1,6 +1,6 @@\n keep\n keep\n-old\n+new\n keep\n keep\n keep\n"
         "[diff cut after 9 lines: 8 more left out]\n",
         Replaced(twoHunks, "old", "new")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.WriteFile("f.txt", c.bytes);
        std::vector<std::string> args = {"replace", "--diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {dir.path(), c.find, c.replace});

        std::vector<std::string> dryRun = args;
        // The -n goes right after the command word; all else is the same, so the two runs can
        // differ only through the dry run itself.
        dryRun.insert(dryRun.begin() + 1, "-n");
        const BatchRun preview = RunBatch(dryRun);
        EXPECT_EQ(preview.status, 0) << preview.err;
        EXPECT_EQ(DiffPart(preview.out), c.diff);
        // Checked before the real run, which must start from the same bytes for the two outputs to
        // be comparable.
        EXPECT_EQ(ReadFileBytes(file), c.bytes);

        const BatchRun real = RunBatch(args);
        EXPECT_EQ(real.status, 0) << real.err;
        // The whole output is compared, hit rows included, not just the diff. The real run has to
        // come second because it changes the file.
        EXPECT_EQ(real.out, preview.out);
        EXPECT_EQ(ReadFileBytes(file), c.after);
    }
}

TEST(BatchDiff, ALineTooLongToShowGetsANoteInPlaceOfTheDiff) {
    TempDir dir;
    // The long line has 16 * 1048576 + 1 = 16777217 bytes even without its line end. The hit is in
    // the short line before it, so the length of an unchanged line is enough to drop the diff.
    const std::string bytes = "old\n" + std::string((size_t{16} << 20) + 1, 'a') + "\n";
    const std::string file = dir.WriteFile("f.txt", bytes);
    const BatchRun run = RunBatch({"replace", "-n", "--diff", dir.path(), "old", "new"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The hit rows are still printed and the status stays 0: only the diff is given up, with its
    // note on the error stream.
    EXPECT_THAT(run.out, HasSubstr("f.txt\t000000001\tnew\t\t  n    e    w  \t"));
    EXPECT_EQ(run.out.find("--- a/"), std::string::npos);
    EXPECT_EQ(run.err, "zentrask-batch: no diff of f.txt: a line is longer than 16 MiB\n");
    EXPECT_EQ(ReadFileBytes(file), bytes);
}

TEST(BatchDiff, OutputIsTheSameOnManyWorkers) {
    TempDir dir;
    for (int i = 0; i < 40; ++i) {
        // Sizes grow from 0 to 39 * 300 = 11700 bytes of x, so the files take different amounts of
        // work and may finish out of order on several workers. Each has two hits, whose changes
        // share one hunk.
        dir.WriteFile("f" + std::to_string(i) + ".txt",
                      std::string(static_cast<size_t>(i) * 300, 'x') + "\nold " +
                          std::to_string(i) + "\nkeep\nold\n");
    }
    // The explicit length keeps the zero byte, which makes this file binary and puts a file
    // without a text diff among the others.
    dir.WriteFile("b.dat", std::string("old\0", 4));
    const BatchRun one = RunBatch({"replace", "-n", "--diff", "-j1", dir.path(), "old", "new"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_THAT(one.out, HasSubstr("--- a/f39.txt\n+++ b/f39.txt\n@@ -1,4 +1,4 @@\n"));
    // The order in which workers finish varies from run to run, so one matching output would show
    // little; the single worker's output is the reference for each round.
    for (int round = 0; round < 3; ++round) {
        const BatchRun many =
            RunBatch({"replace", "-n", "--diff", "-j8", dir.path(), "old", "new"});
        EXPECT_EQ(many.out, one.out);
    }
}

TEST(BatchDiff, JsonHitsCarryOffsetLengthAndHexAndEachFileItsDiff) {
    TempDir dir;
    const std::string file = dir.WriteFile("f.txt", "ab\ncd\n");
    // In "ab\ncd\n" the wildcard takes the byte before each LF, so the hits are "b\n" at offset 1
    // and "d\n" at offset 4. The wildcard in the replacement writes that byte back, giving 62 0D
    // 0A for the first.
    const BatchRun run = RunBatch(
        {"replace", "-n", "--json", "--diff", "--wildcards", dir.path(), "%??%0A", "%??%0D%0A"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<nlohmann::json> objects;
    for (const std::string& line : Lines(run.out)) {
        objects.push_back(nlohmann::json::parse(line));
    }
    // Two hits, the file's diff and the summary, in that order. This has to be an ASSERT, since
    // the checks below index the objects by place.
    ASSERT_EQ(objects.size(), 4u) << run.out;
    const struct {
        int64_t offset;
        const char* matched;
        const char* replacement;
    } hits[] = {{1, "620A", "620D0A"}, {4, "640A", "640D0A"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i]["type"], "hit");
        EXPECT_EQ(objects[i]["offset"], hits[i].offset);
        // The offset counts from 0 and the position from 1, as in the text rows.
        EXPECT_EQ(objects[i]["position"], hits[i].offset + 1);
        EXPECT_EQ(objects[i]["length"], 2);
        EXPECT_EQ(objects[i]["matched_hex"], hits[i].matched);
        EXPECT_EQ(objects[i]["replacement_hex"], hits[i].replacement);
    }
    EXPECT_EQ(objects[2]["type"], "diff");
    EXPECT_EQ(objects[2]["file"], "f.txt");
    EXPECT_EQ(objects[2]["binary"], false);
    // The hunks come without the "---" and "+++" lines, as the name has its own field.
    EXPECT_EQ(objects[2]["hunks"], "@@ -1,2 +1,2 @@\n-ab\n+ab\r\n-cd\n+cd\r\n");
    EXPECT_EQ(objects[2]["lines_left_out"], 0);
    EXPECT_EQ(objects[3]["type"], "summary");
    EXPECT_EQ(ReadFileBytes(file), "ab\ncd\n");

    // A find has nothing to write: its hits have no replacement.
    const BatchRun find = RunBatch({"find", "--json", dir.path(), "cd"});
    const nlohmann::json hit = nlohmann::json::parse(Lines(find.out).front());
    EXPECT_EQ(hit["offset"], 3);
    EXPECT_EQ(hit["matched_hex"], "6364");
    // Asked with contains because hit is const, and indexing a const JSON object needs the key to
    // be there.
    EXPECT_FALSE(hit.contains("replacement_hex"));
}

TEST(BatchDiff, GoesWithNoOtherListingAndDiffLinesAsksForIt) {
    TempDir dir;
    const std::string file = dir.WriteFile("f.txt", "old\n");
    for (const char* other : {"-q", "--count", "-l"}) {
        SCOPED_TRACE(other);
        const BatchRun run = RunBatch({"replace", "-n", "--diff", other, dir.path(), "old", "new"});
        // The refusal comes before any output, even though -n would have kept the file as it is.
        EXPECT_EQ(run.status, 2);
        EXPECT_THAT(run.err, HasSubstr("--diff"));
        EXPECT_EQ(run.out, "");
    }
    // --diff is not given: the line limit alone turns the diff on. Zero is a real limit and does
    // not mean unlimited, so the file's header lines stay, no hunk is shown, and the note counts
    // the two lines "-old" and "+new".
    const BatchRun cut = RunBatch({"replace", "-n", "--diff-lines", "0", dir.path(), "old", "new"});
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(DiffPart(cut.out),
              "--- a/f.txt\n+++ b/f.txt\n[diff cut after 0 lines: 2 more left out]\n");
    // One check at the end covers the refused runs and the dry run alike, as none of them may
    // write.
    EXPECT_EQ(ReadFileBytes(file), "old\n");
}

}  // namespace
}  // namespace zentrask::testing
