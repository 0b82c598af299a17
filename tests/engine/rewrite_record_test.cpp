// What a replace tells its observer right before the rename: digests of both versions and the
// replaced ranges, learnt from the scan's own bytes, must describe the files on disk exactly.
#include "engine/rewrite_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "engine/find_in_files.h"
#include "engine/replace_in_file.h"
#include "support/temp_dir.h"

namespace zentrask::engine {
namespace {

// Runs real replacements on temporary files and compares what the observer was handed with the
// bytes and inodes on disk. A scripted sink decides the hits, the observer keeps a copy of the
// record, and the test rebuilds the new file from the old bytes and the recorded ranges. Every
// case runs on one thread and on four, with equal results expected. A last test lets the observer
// fail, which must leave the file untouched.
platform::Sha256Digest DigestOf(std::string_view bytes) {
    platform::Sha256 sha;
    sha.Update(bytes);
    return sha.Final();
}

// Answers the hits in turn from a script: 'y' replace, 'n' keep, 'a' replace this and the rest.
class ScriptedSink : public HitSink {
  public:
    explicit ScriptedSink(std::string answers) : m_answers(std::move(answers)) {}
    HitAction OnHit(const Hit&) override {
        // Past its end the script answers 'y', so an empty one replaces every hit it is asked
        // about.
        const char answer = m_next < m_answers.size() ? m_answers[m_next++] : 'y';
        return answer == 'n'   ? HitAction::kKeep
               : answer == 'a' ? HitAction::kReplaceRest
                               : HitAction::kReplace;
    }

  private:
    std::string m_answers;
    size_t m_next = 0;
};

class Recorder : public RewriteObserver {
  public:
    // Reads the file under its final path during the call, as that moment cannot be checked once
    // the replace has returned. An error returned from here makes the replace fail.
    Result<void> BeforeRename(const Rewrite& rewrite) override {
        // The new version must not be in place yet.
        seenBeforeRename = testing::ReadFileBytes(rewrite.path);
        rewrites.push_back(rewrite);
        if (fail)
            return Error{28, "No space left on device"};
        return {};
    }
    std::vector<Rewrite> rewrites;
    std::string seenBeforeRename;
    bool fail = false;
};

// A file larger than the scan's read blocks, with hits on either side of the block boundaries.
std::string BigFile() {
    std::string bytes;
    for (int i = 0; bytes.size() < (size_t{700} << 10); ++i) {
        bytes += "line " + std::to_string(i) + " ";
        // Besides every 997th line, a line gets a hit when the size so far is 0 to 39 bytes past a
        // multiple of 256 KiB, such as 262144 to 262183. Lines there are under 40 bytes long, so
        // no such multiple is missed.
        if (i % 997 == 0 || bytes.size() % (size_t{256} << 10) < 40)
            bytes += "Needle";
        bytes += '\n';
    }
    return bytes;
}

TEST(RewriteRecordTest, DigestsAndRangesDescribeBothVersions) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* find;
        const char* replace;
        bool matchCase;
        bool wildcards;
        const char* answers;
    };
    // The answers go to the hits in order: "nyny" on "k1 k2 k3 k4" gives "k1 K2 k3 K4", and "ya"
    // replaces the first hit by its own answer and the other three through the 'a'.
    const Case cases[] = {
        {"every hit, longer", "a Needle b Needle", "Needle", "pin%0D%0A", true, false, ""},
        {"deleted at both ends", "xxmidxx", "xx", "", true, false, ""},
        {"folded case keeps the hit's own bytes", "NEEDLE needle NeEdLe", "needle", "N", false,
         false, ""},
        {"wildcards", "op 12 34 op 56", "op%20%??", "OP%??", true, true, ""},
        {"some answered No", "k1 k2 k3 k4", "k", "K", true, false, "nyny"},
        {"the rest without a call", "k1 k2 k3 k4", "k", "KK", true, false, "ya"},
        {"large file across blocks", BigFile(), "Needle", "thread", true, false, ""},
        {"large file, the rest without a call", BigFile(), "Needle", "", true, false, "nna"},
        {"large file, dense line ends, the rest without a call", BigFile(), "%0A", "%0D%0A", true,
         false, "nya"},
        {"large file, wildcards, the rest without a call", BigFile(), "Ne%??dle", "%??+", true,
         true, "a"},
    };
    // On threads, the rest of a file is rewritten in pieces, whose edges fall within hits too.
    const unsigned threadCounts[] = {1, 4};
    for (const Case& c : cases) {
        // The result on one thread, which the run on four is compared with; this needs 1 to come
        // first in threadCounts.
        std::string oneThread;
        for (const unsigned threads : threadCounts) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
            // A new folder for each run, because the replace changes the file.
            testing::TempDir dir;
            const std::string path = dir.WriteFile("f.bin", c.bytes);
            auto file = platform::File::Open(path, platform::File::Access::kRead);
            ASSERT_TRUE(file);
            struct stat before {};
            // Taken before the replace: afterwards the path leads to the new file, with another
            // inode.
            ASSERT_EQ(::stat(path.c_str(), &before), 0);
            ScanOptions options =
                MakeScanOptions(c.find, c.replace, c.matchCase, true, false, c.wildcards);
            options.threads = threads;
            options.parallelFrom = 0;
            // Not a power of two, so edges counted in these pieces drift against blocks of 4096
            // bytes: 3 bytes short of the first block's end, 6 of the second's.
            options.pieceSize = 4093;
            ScriptedSink sink(c.answers);
            Recorder recorder;
            const FileOutcome outcome =
                ReplaceInFile(*file, path, options, sink, std::string(), std::string(), &recorder);
            ASSERT_EQ(outcome.kind, FileOutcome::Kind::kRewritten);
            // Must end the test on failure, since front() on an empty vector is undefined.
            ASSERT_EQ(recorder.rewrites.size(), 1u);
            EXPECT_EQ(recorder.seenBeforeRename, c.bytes);
            const Rewrite& rewrite = recorder.rewrites.front();
            const std::string after = testing::ReadFileBytes(path);
            struct stat now {};
            ASSERT_EQ(::stat(path.c_str(), &now), 0);
            EXPECT_EQ(rewrite.path, path);
            EXPECT_EQ(rewrite.oldFile.inode, before.st_ino);
            EXPECT_EQ(rewrite.newFile.inode, now.st_ino);
            EXPECT_EQ(rewrite.oldLength, static_cast<int64_t>(c.bytes.size()));
            EXPECT_EQ(rewrite.newLength, static_cast<int64_t>(after.size()));
            EXPECT_EQ(rewrite.oldDigest, DigestOf(c.bytes));
            EXPECT_EQ(rewrite.newDigest, DigestOf(after));
            // The record holds the text as searched for, not as typed: "needle" with case ignored
            // is recorded in upper case.
            EXPECT_EQ(rewrite.find, options.find);
            // The ranges turn the old version into the new one, each at its place in both.
            std::string rebuilt;
            int64_t from = 0;
            // "xxmidxx" with "xx" deleted has ranges at old offsets 0 and 5. The second first adds
            // "mid" to the rebuilt text, whose size 3 is then its new offset, and moves from to 7.
            // The offset check belongs between adding the unchanged bytes and adding the new ones.
            for (const ReplacedRange& range : rewrite.ranges) {
                EXPECT_EQ(c.bytes.substr(range.oldOffset, range.oldBytes.size()), range.oldBytes);
                rebuilt += c.bytes.substr(from, range.oldOffset - from);
                EXPECT_EQ(static_cast<int64_t>(rebuilt.size()), range.newOffset);
                rebuilt += range.newBytes;
                from = range.oldOffset + static_cast<int64_t>(range.oldBytes.size());
            }
            // A hit at the very end leaves from equal to the length, for which substr gives an
            // empty text.
            rebuilt += c.bytes.substr(from);
            EXPECT_EQ(rebuilt, after);
            // The scan counts kept hits too, so each 'n' is taken off: "nyny" has 4 hits and 2
            // ranges.
            EXPECT_EQ(static_cast<int64_t>(rewrite.ranges.size()),
                      outcome.scan.hits - static_cast<int64_t>(std::count(
                                              c.answers, c.answers + std::strlen(c.answers), 'n')));
            if (threads == 1)
                oneThread = after;
            else
                EXPECT_TRUE(after == oneThread);
        }
    }
}

TEST(RewriteRecordTest, AFailedRecordKeepsTheFileAsItWas) {
    testing::TempDir dir;
    const std::string path = dir.WriteFile("f.txt", "one needle");
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    ScriptedSink sink("");
    Recorder recorder;
    // Set before the replace, so the only BeforeRename call already fails.
    recorder.fail = true;
    const FileOutcome outcome =
        ReplaceInFile(*file, path, MakeScanOptions("needle", "pin", true, true, false), sink,
                      std::string(), std::string(), &recorder);
    // The observer's own error must come through in the outcome, message included.
    EXPECT_EQ(outcome.kind, FileOutcome::Kind::kCommitFailed);
    EXPECT_EQ(outcome.error.message, "No space left on device");
    EXPECT_EQ(testing::ReadFileBytes(path), "one needle");
}

}  // namespace
}  // namespace zentrask::engine
