// The per-file scan used on its own, as the batch program does: every hit reported, several
// files at once on threads, and the rewrite of one file.
#include "engine/scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include <thread>
#include <vector>

#include "engine/find_in_files.h"
#include "engine/hit_report.h"
#include "engine/replace_in_file.h"
#include "platform/directory.h"
#include "platform/mapped_read.h"
#include "support/temp_dir.h"

namespace zentrask::engine {
namespace {

// Runs ScanFile and ReplaceInFile on temporary files with small sinks that note what they are told
// and answer with a fixed action or a planned stop. Collect is the common one; others cut the
// file, stop midway or write down each call. Expected positions come from the way the texts are
// built, from a plain string replacement, or from a serial scan that serves as the model for
// threads and mappings. Setting parallelFrom to 0 and a small pieceSize brings short files onto
// the divided paths. Tests that search a mapping install the guard first.
class Collect : public HitSink {
  public:
    explicit Collect(HitAction action = HitAction::kKeep) : m_action(action) {}
    HitAction OnHit(const Hit& hit) override {
        positions.push_back(hit.position);
        return m_action;
    }
    std::vector<int64_t> positions;

  private:
    HitAction m_action;
};

// Answers every hit with one action and asks for a stop at the given call of OnProgress,
// noting the bytes searched at each call.
class StopAtProgressCall : public HitSink {
  public:
    StopAtProgressCall(HitAction action, size_t stopCall)
        : m_action(action), m_stopCall(stopCall) {}
    HitAction OnHit(const Hit&) override { return m_action; }
    bool OnProgress(int64_t, int64_t bytesSearched) override {
        // The call is noted before it is judged, so the call that asks for the stop is in the list
        // too: with stopCall 2 the list ends with two entries.
        searched.push_back(bytesSearched);
        return searched.size() < m_stopCall;
    }
    std::vector<int64_t> searched;

  private:
    HitAction m_action;
    size_t m_stopCall;
};

// Takes both texts as raw bytes, without the decoding and folding of MakeScanOptions. A caller
// that turns matchCase off has to pass the find text in upper case.
ScanOptions Options(std::string find, bool replaceMode = false, std::string replace = "") {
    ScanOptions options;
    options.find = std::move(find);
    options.replace = std::move(replace);
    options.replaceMode = replaceMode;
    return options;
}

// Lines of text with "needle" at a known set of places, different for every seed.
std::string Text(int seed, std::vector<int64_t>& expected) {
    std::string text;
    for (int line = 0; line < 40000; ++line) {
        if ((line * 7 + seed) % 13 == 0) {
            // Positions count from 1, so a needle appended to an empty text stands at 1.
            expected.push_back(static_cast<int64_t>(text.size()) + 1);
            text += "needle";
        }
        text += "haystack line " + std::to_string(line) + "\n";
    }
    return text;
}

TEST(ScanTest, EveryHitIsReportedHoweverMany) {
    testing::TempDir dir;
    std::vector<int64_t> expected;
    const std::string path = dir.WriteFile("a.txt", Text(0, expected));
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    Collect sink;
    auto result = ScanFile(*file, Options("needle"), sink, nullptr);
    ASSERT_TRUE(result);
    // More hits than the 1000 lines of a results list are needed to show that the scan itself has
    // no such limit.
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(sink.positions, expected);
    EXPECT_EQ(result->hits, static_cast<int64_t>(expected.size()));
}

TEST(ScanTest, ProgressTellsHowFarTheSearchHasGotBetweenHits) {
    class Progress : public Collect {
      public:
        bool OnProgress(int64_t hitsSoFar, int64_t bytesSearched) override {
            calls.emplace_back(hitsSoFar, bytesSearched);
            // False would stop the scan, so this sink just listens.
            return true;
        }
        std::vector<std::pair<int64_t, int64_t>> calls;
    };
    testing::TempDir dir;
    const std::string text = std::string(size_t{800} << 10, 'h') + "needle";
    const std::string path = dir.WriteFile("a.txt", text);
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    Progress sink;
    auto result = ScanFile(*file, Options("needle"), sink, nullptr);
    ASSERT_TRUE(result);
    // The needle's six bytes end the text, so it begins at size - 5: with 819206 bytes that is
    // 819201.
    EXPECT_EQ(sink.positions, (std::vector<int64_t>{static_cast<int64_t>(text.size()) - 5}));
    // The bytes before the one hit at the end are searched in several blocks: each call is
    // further on, none beyond the file, and no hit is counted yet.
    ASSERT_GE(sink.calls.size(), 2u);
    for (size_t i = 0; i < sink.calls.size(); ++i) {
        EXPECT_EQ(sink.calls[i].first, 0);
        EXPECT_GT(sink.calls[i].second, i == 0 ? 0 : sink.calls[i - 1].second);
        EXPECT_LE(sink.calls[i].second, static_cast<int64_t>(text.size()));
    }
}

TEST(ScanTest, FilesScannedAtOnceOnThreadsGiveWhatEachGivesAlone) {
    testing::TempDir dir;
    constexpr int kFiles = 8;
    std::vector<std::vector<int64_t>> expected(kFiles);
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.push_back(dir.WriteFile("f" + std::to_string(i), Text(i, expected[i])));
    const ScanOptions options = Options("NEEDLE");
    std::vector<std::vector<int64_t>> found(kFiles);
    std::vector<std::thread> threads;
    for (int i = 0; i < kFiles; ++i) {
        // The index is captured by value because the loop variable changes while the threads run.
        // The rest is shared by reference and outlives them, since they are joined below.
        threads.emplace_back([&, i] {
            auto file = platform::File::Open(paths[i], platform::File::Access::kRead);
            if (!file)
                return;
            // Each thread alters its own copy of the options, so the shared one is just read.
            ScanOptions caseless = options;
            caseless.matchCase = false;
            Collect sink;
            // Every thread writes to its own element of a vector that is already at full size,
            // which needs no lock. A failed open or scan leaves the element empty, and the
            // comparison after the join then fails.
            if (ScanFile(*file, caseless, sink, nullptr))
                found[i] = sink.positions;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(found, expected);
}

// One scanner for a worker's files one after another, their first bytes read at the open or
// not: nothing of a file scanned before shows in the next, whatever their lengths.
TEST(ScanTest, AScannerKeptFromFileToFileFindsWhatEachFileHolds) {
    testing::TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<int64_t> expected;
    };
    std::vector<Case> cases;
    Case large{"large", "", {}};
    large.bytes = Text(1, large.expected);
    cases.push_back(large);
    cases.push_back({"small", "a needle", {3}});
    // The bytes of the file before are still in the buffer: they must not complete a hit.
    cases.push_back({"cut", "a need", {}});
    cases.push_back({"empty", "", {}});
    // Across the end of the bytes read at the open.
    const size_t head = FileScanner(Options("needle")).headCapacity();
    cases.push_back(
        {"across", std::string(head - 3, 'x') + "needle" + "xx", {static_cast<int64_t>(head) - 2}});
    cases.push_back(large);
    for (Case& c : cases)
        dir.WriteFile(c.name, c.bytes);
    auto folder = platform::FolderHandle::Open(dir.path());
    ASSERT_TRUE(folder);

    const ScanOptions options = Options("needle");
    FileScanner scanner(options);
    for (const bool readAtOpen : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (readAtOpen ? ", first bytes read at the open" : ""));
            size_t headLength = 0;
            auto file = readAtOpen
                            ? platform::File::OpenInWithHead(
                                  folder->descriptor(), c.name, platform::File::Access::kRead,
                                  scanner.head(), scanner.headCapacity(), headLength)
                            : platform::File::Open(dir.Join(c.name), platform::File::Access::kRead);
            ASSERT_TRUE(file);
            Collect sink;
            auto result = scanner.Scan(*file, sink, headLength);
            ASSERT_TRUE(result);
            EXPECT_EQ(sink.positions, c.expected);
            EXPECT_EQ(result->hits, static_cast<int64_t>(c.expected.size()));
            EXPECT_EQ(result->fileLength, static_cast<int64_t>(c.bytes.size()));
        }
    }
    // A dry run's scanner keeps the replace rule that hits never overlap.
    dir.WriteFile("run", "aaaa");
    const ScanOptions dryRun = Options("aa", true, "b");
    FileScanner dryScanner(dryRun);
    auto file = platform::File::Open(dir.Join("run"), platform::File::Access::kRead);
    ASSERT_TRUE(file);
    Collect sink;
    ASSERT_TRUE(dryScanner.Scan(*file, sink));
    EXPECT_EQ(sink.positions, (std::vector<int64_t>{1, 3}));
}

TEST(ScanTest, ReplaceInFileRewritesOnlyFilesWithHits) {
    testing::TempDir dir;
    const std::string with = dir.WriteFile("with.txt", "a-b-a");
    const std::string without = dir.WriteFile("without.txt", "bbb");
    struct Case {
        std::string path;
        FileOutcome::Kind kind;
        std::string after;
    } cases[] = {{with, FileOutcome::Kind::kRewritten, "xyz-b-xyz"},
                 {without, FileOutcome::Kind::kNoHits, "bbb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto file = platform::File::Open(c.path, platform::File::Access::kRead);
        ASSERT_TRUE(file);
        // The sink accepts each hit, so whether the file is rewritten depends on its contents
        // alone.
        Collect sink(HitAction::kReplace);
        const FileOutcome outcome =
            ReplaceInFile(*file, c.path, Options("a", true, "xyz"), sink, dir.path());
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(testing::ReadFileBytes(c.path), c.after);
        // The new length is filled in without a rewrite too: 3 for the file left alone, and 9 for
        // the one that grew from 5 bytes.
        EXPECT_EQ(outcome.newLength, static_cast<int64_t>(c.after.size()));
    }
}

TEST(ScanTest, StoppedReplacementLeavesTheFile) {
    testing::TempDir dir;
    const std::string path = dir.WriteFile("a.txt", "a a a");
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    class StopAtSecond : public HitSink {
      public:
        HitAction OnHit(const Hit&) override {
            // The first hit has been accepted when the second one stops the run. That replacement
            // must be dropped too, since a file is either rewritten completely or not at all.
            return ++m_hits == 2 ? HitAction::kStop : HitAction::kReplace;
        }

      private:
        int m_hits = 0;
    } sink;
    const FileOutcome outcome = ReplaceInFile(*file, path, Options("a", true, "b"), sink, "");
    EXPECT_EQ(outcome.kind, FileOutcome::Kind::kStopped);
    // The hit that was answered with a stop is counted as well.
    EXPECT_EQ(outcome.scan.hits, 2);
    EXPECT_EQ(testing::ReadFileBytes(path), "a a a");
}

// Letters c-z, so that "ab" occurs only where it is planted: every `every` bytes (0: never).
void AppendStretch(std::string& text, size_t length, size_t every) {
    const size_t start = text.size();
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char>('c' + (i * 7919 + i / 13) % 24);
    // The first "ab" is planted at offset every, not at 0, and one that would reach beyond the
    // stretch is left out. A stretch of 3 bytes with every = 1 gets a single hit at offset 1. With
    // every = 0 the loop does not start.
    for (size_t at = every; every != 0 && at + 2 <= length; at += every)
        text.replace(start + at, 2, "ab");
}

std::string ReplacedAll(const std::string& text, const std::string& find,
                        const std::string& replace) {
    std::string replaced;
    size_t from = 0;
    // A plain model of the replacement: the search goes on behind the old bytes of each hit, so
    // replacement text is not searched again.
    for (size_t at; (at = text.find(find, from)) != std::string::npos; from = at + find.size())
        replaced.append(text, from, at - from).append(replace);
    return replaced.append(text, from);
}

int64_t AllocatedBytes(const std::string& path) {
    struct stat st {};
    // POSIX systems commonly count st_blocks in units of 512 bytes, whatever the block size of the
    // file system. Holes take no blocks, so the result can be far below the file's length.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_blocks) * 512 : -1;
}

// The new file is put together from pieces of new bytes, runs of old bytes written from the
// scan's buffer and runs copied from the file; whatever the mixture, each byte stands in order.
TEST(ScanTest, ReplaceInFileWritesEveryByteWhateverTheHitsAreLike) {
    constexpr size_t kMiB = size_t{1} << 20;
    struct Stretch {
        size_t length, every;
    };
    struct Layout {
        const char* name;
        std::vector<Stretch> stretches;
    };
    // Gaps from 3 bytes to megabytes make the writer change between its ways within one file. In
    // the last layout a hit ends on the very last byte: 2 MiB + 5 is 5 * 419431 + 2, so nothing
    // remains to be copied after it.
    const Layout layouts[] = {
        {"one hit far into the file", {{4 * kMiB, 0}, {3, 1}, {kMiB, 0}}},
        {"dense hits between sparse ones",
         {{300 << 10, 100 << 10}, {3 * kMiB, 9}, {2 * kMiB, 200 << 10}}},
        {"dense hits to the end", {{kMiB, 0}, {2 * kMiB + 5, 5}}},
    };
    testing::TempDir dir;
    for (const Layout& layout : layouts) {
        std::string text;
        for (const Stretch& stretch : layout.stretches)
            AppendStretch(text, stretch.length, stretch.every);
        // One replacement is longer than the two bytes found and one is shorter, so later bytes
        // move in either direction.
        for (const std::string replace : {"XYZ", "Q"}) {
            for (HitAction action : {HitAction::kReplace, HitAction::kReplaceRest}) {
                SCOPED_TRACE(
                    std::string(layout.name) + ", by " + replace +
                    (action == HitAction::kReplace ? ", each hit asked" : ", all at once"));
                // The file is written anew for each round, because the round before has replaced
                // its hits.
                const std::string path = dir.WriteFile("mixed.txt", text);
                auto file = platform::File::Open(path, platform::File::Access::kRead);
                ASSERT_TRUE(file);
                Collect sink(action);
                const FileOutcome outcome =
                    ReplaceInFile(*file, path, Options("ab", true, replace), sink, dir.path());
                EXPECT_EQ(outcome.kind, FileOutcome::Kind::kRewritten);
                // Compared inside EXPECT_TRUE, so that a failure does not print megabytes of text.
                EXPECT_TRUE(testing::ReadFileBytes(path) == ReplacedAll(text, "ab", replace));
            }
        }
    }
}

// Every occurrence of find, left to right and never overlapping, replaced; a-z in the text
// compare as A-Z when !matchCase (find is then upper case).
std::string ReplacedWithCase(const std::string& text, const std::string& find,
                             const std::string& replace, bool matchCase, int64_t& hits) {
    const auto same = [&](char wanted, char byte) {
        return matchCase ? byte == wanted
                         : (byte >= 'a' && byte <= 'z' ? byte - 32 : byte) == wanted;
    };
    std::string replaced;
    for (size_t i = 0; i < text.size();) {
        if (i + find.size() <= text.size() &&
            std::equal(find.begin(), find.end(), text.begin() + static_cast<ptrdiff_t>(i), same)) {
            replaced += replace;
            i += find.size();
            ++hits;
        } else {
            replaced += text[i++];
        }
    }
    return replaced;
}

// Replacing every hit at once builds the new bytes in its own way (hits of a stretch found
// first, runs copied in fixed steps, long runs passed on apart, and on threads in pieces); it
// must give the same bytes as hits replaced one by one.
TEST(ScanTest, ReplacingTheRestAtOnceWritesWhatReplacingEachHitWrites) {
    constexpr size_t kKiB = size_t{1} << 10;
    std::string lines;  // a line end every ~50 bytes, lines of random length
    uint32_t random = 12345;
    for (size_t i = 0; lines.size() < 3 * kKiB * kKiB; ++i) {
        random = random * 1103515245 + 12345;
        lines += (random >> 16) % 50 == 0 ? '\n' : static_cast<char>('a' + (random >> 20) % 26);
    }
    std::string mixedCase;  // a and A among other letters, now dense, now sparse
    for (size_t i = 0; mixedCase.size() < kKiB * kKiB; ++i) {
        mixedCase += i % 3 == 0 ? (i % 2 == 0 ? 'a' : 'A') : 'q';
        if (i % 10000 == 0)
            mixedCase += std::string(100 * kKiB, 'z');
    }
    std::string runsOfA;  // runs of odd and even lengths: "aa" pairs off within each
    for (size_t i = 0; runsOfA.size() < kKiB * kKiB; ++i)
        runsOfA += std::string(1 + i % 7, 'a') + "b";
    std::string periodic;  // hits of a long find text that overlap
    while (periodic.size() < kKiB * kKiB)
        periodic += "0123456789";
    struct Case {
        const char* name;
        std::string text;
        std::string find;
        std::string replace;
        bool matchCase;
    };
    const Case cases[] = {
        {"line ends to CR LF", lines, "\n", "\r\n", true},
        {"line ends deleted", lines, "\n", "", true},
        {"a replace text longer than a copy step", lines, "\n", std::string(40, '#'), true},
        {"every byte a hit", std::string(kKiB * kKiB, 'x'), "x", "yz", true},
        {"new bytes of a stretch more than a piece holds", std::string(64 * kKiB, 'x'), "x",
         std::string(64, 'y'), true},
        {"one byte, case ignored, long runs between", mixedCase, "A", "#", false},
        {"two bytes, never overlapping", runsOfA, "aa", "X", true},
        {"two bytes, every piece's edge within a hit", std::string(kKiB * kKiB, 'a'), "aa", "X",
         true},
        {"a find text longer than a piece", periodic, periodic.substr(0, 5000), "#", true},
    };
    // Replaces the first hits asked, one by one, then the rest at once.
    class AskedThenRest : public HitSink {
      public:
        explicit AskedThenRest(int64_t asked) : m_asked(asked) {}
        HitAction OnHit(const Hit&) override {
            return m_asked-- > 0 ? HitAction::kReplace : HitAction::kReplaceRest;
        }

      private:
        int64_t m_asked;
    };
    const struct {
        const char* name;
        int64_t asked;
    } answers[] = {
        {"all at once", 0},
        {"each hit asked", std::numeric_limits<int64_t>::max()},
        {"more than a piece asked, then the rest", 20000},
    };
    // On threads, the rest is built in pieces whose edges fall within hits and within runs.
    const unsigned threadCounts[] = {1, 4};
    testing::TempDir dir;
    for (const Case& c : cases) {
        int64_t hits = 0;
        const std::string expected = ReplacedWithCase(c.text, c.find, c.replace, c.matchCase, hits);
        for (const auto& answer : answers) {
            for (const unsigned threads : threadCounts) {
                SCOPED_TRACE(std::string(c.name) + ", " + answer.name + ", " +
                             std::to_string(threads) + " threads");
                const std::string path = dir.WriteFile("dense.txt", c.text);
                auto file = platform::File::Open(path, platform::File::Access::kRead);
                ASSERT_TRUE(file);
                ScanOptions options = Options(c.find, true, c.replace);
                options.matchCase = c.matchCase;
                options.threads = threads;
                options.parallelFrom = 0;
                options.pieceSize = 4093;
                AskedThenRest sink(answer.asked);
                const FileOutcome outcome = ReplaceInFile(*file, path, options, sink, dir.path());
                EXPECT_EQ(outcome.kind, FileOutcome::Kind::kRewritten);
                EXPECT_EQ(outcome.scan.hits, hits);
                EXPECT_EQ(outcome.newLength, static_cast<int64_t>(expected.size()));
                EXPECT_TRUE(testing::ReadFileBytes(path) == expected);
            }
        }
    }
}

TEST(ScanTest, ReplaceInFileKeepsTheHolesOfASparseFileAndOfItsBackup) {
    constexpr int64_t kLength = int64_t{32} << 20;
    const std::string tail = "cc ab dd";
    // The hole comes before the first hit (copied in the system before anything is written), or
    // between two hits (passing through the scan's buffer, with hits replaced at once or one
    // by one).
    const struct {
        const char* name;
        std::string head;
        HitAction action;
        unsigned threads;
    } cases[] = {
        {"before the first hit", "", HitAction::kReplace, 1},
        {"between hits, each asked", "ab ab", HitAction::kReplace, 1},
        {"between hits, all at once", "ab ab", HitAction::kReplaceRest, 1},
        {"between hits, all at once, in pieces on threads", "ab ab", HitAction::kReplaceRest, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string path = dir.WriteSparseFile("sparse.bin", kLength, tail);
        if (!c.head.empty()) {
            std::fstream head(path, std::ios::binary | std::ios::in | std::ios::out);
            head.write(c.head.data(), static_cast<std::streamsize>(c.head.size()));
            ASSERT_TRUE(head);
        }
        const std::string backup = dir.Join("sparse.bin.old");
        auto file = platform::File::Open(path, platform::File::Access::kRead);
        ASSERT_TRUE(file);
        Collect sink(c.action);
        ScanOptions options = Options("ab", true, "XYZ");
        options.threads = c.threads;
        options.parallelFrom = 0;
        const FileOutcome outcome = ReplaceInFile(*file, path, options, sink, dir.path(), backup);
        ASSERT_EQ(outcome.kind, FileOutcome::Kind::kRewritten);
        std::string old = c.head;
        old.resize(static_cast<size_t>(kLength) - tail.size(), '\0');
        old += tail;
        std::string now = old;
        for (size_t at = now.find("ab"); at != std::string::npos; at = now.find("ab", at + 3))
            now.replace(at, 2, "XYZ");
        EXPECT_TRUE(testing::ReadFileBytes(path) == now);
        EXPECT_TRUE(testing::ReadFileBytes(backup) == old);
        EXPECT_LT(AllocatedBytes(path), int64_t{1} << 20);
        EXPECT_LT(AllocatedBytes(backup), int64_t{1} << 20);
    }
}

// Another program cuts the file short while it is read: no mixture of its two versions may
// take its place, and the failure says why.
TEST(ScanTest, ReplaceInFileOfAFileCutShortWhileReadFailsAndLeavesIt) {
    constexpr size_t kMiB = size_t{1} << 20;
    class CutAtTheHit : public HitSink {
      public:
        CutAtTheHit(std::string path, HitAction action)
            : m_path(std::move(path)), m_action(action) {}
        HitAction OnHit(const Hit&) override {
            EXPECT_EQ(::truncate(m_path.c_str(), 2 * kMiB), 0);
            return m_action;
        }

      private:
        std::string m_path;
        HitAction m_action;
    };
    const struct {
        const char* name;
        size_t every;
        HitAction action;
        unsigned threads;
    } cases[] = {
        {"sparse hits, each asked", 3 * kMiB / 2, HitAction::kReplace, 1},
        {"dense hits, all at once", 9, HitAction::kReplaceRest, 1},
        {"dense hits, all at once, in pieces on threads", 9, HitAction::kReplaceRest, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        std::string text;
        AppendStretch(text, 4 * kMiB, c.every);
        const std::string path = dir.WriteFile("cut.txt", text);
        CutAtTheHit sink(path, c.action);
        auto file = platform::File::Open(path, platform::File::Access::kRead);
        ASSERT_TRUE(file);
        ScanOptions options = Options("ab", true, "XYZ");
        options.threads = c.threads;
        options.parallelFrom = 0;
        options.pieceSize = 64 << 10;
        const FileOutcome outcome = ReplaceInFile(*file, path, options, sink, "");
        EXPECT_EQ(outcome.kind, FileOutcome::Kind::kReadFailed);
        EXPECT_EQ(outcome.error.message, platform::FileCutShort().message);
        EXPECT_TRUE(testing::ReadFileBytes(path) == text.substr(0, 2 * kMiB));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(ScanTest, CountingTheRestStillStopsAtAPieceEnd) {
    // Once the sink takes the rest of the file without calls for each hit, the pieces are
    // counted; a stop asked for meanwhile must still be seen at a piece's end.
    platform::InstallMappedReadGuard();
    testing::TempDir dir;
    std::string text;
    // A line has 23 bytes, so the loop ends at 100004 bytes, or 25 pieces of 4096. A stop after
    // the second leaves most of the file unsearched.
    while (text.size() < 100000)
        text += "a needle in every line\n";
    const std::string path = dir.WriteFile("f.txt", text);
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "mapped" : "3 threads");
        ScanOptions options = Options("needle");
        options.threads = mapped ? 1 : 3;
        options.mapped = mapped;
        // Drops the size limit for divided searches, which a file of 100 KB might otherwise not
        // reach.
        options.parallelFrom = 0;
        options.pieceSize = 4096;
        // The first hit is answered with kKeepRest, so from there on OnProgress is the call
        // through which the sink can still stop the scan.
        StopAtProgressCall sink(HitAction::kKeepRest, 2);
        auto result = ScanFile(*file, options, sink, nullptr);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->stopped);
        // Both ways of searching report the ends of pieces in file order, at 4096 and 8192, and
        // nothing after the refusal.
        EXPECT_EQ(sink.searched, (std::vector<int64_t>{4096, 8192}));
    }
}

TEST(ScanTest, FileCutShortUnderAMappedSearchFailsWithAClearError) {
    platform::InstallMappedReadGuard();
    // Cut at a page boundary, the pages past the end are gone (a bus error under the mapping);
    // cut within the last page, its missing bytes read as zeros (no signal at all). Each way
    // is tried once before the faster is kept: the first piece is mapped, the second read, in
    // which a cut makes a read come up short. A stop at a hit in the last piece, read, before
    // the cut, must not hide that the file has lost bytes, as it does not where it is mapped.
    constexpr int64_t kKiB = 1024;
    const struct {
        const char* name;
        int64_t length;
        std::string find;
        int64_t cutTo;
        HitAction action;
    } cases[] = {
        {"at a page boundary of the mapped piece", 1024 * kKiB, std::string(3, '\0'), 64 * kKiB,
         HitAction::kKeepRest},
        {"in the read piece", 1024 * kKiB, std::string(3, '\0'), 300 * kKiB, HitAction::kKeepRest},
        {"within the last page", 1024 * kKiB, std::string(3, '\0'), 1024 * kKiB - 100,
         HitAction::kKeepRest},
        {"after a stop in the last piece, read", 512 * kKiB, "abc", 400 * kKiB, HitAction::kStop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        std::string bytes(static_cast<size_t>(c.length), 'z');
        bytes.replace(static_cast<size_t>(256 * kKiB + 10), 3, "abc");
        const std::string path = dir.WriteFile("f.bin", bytes);
        auto file = platform::File::Open(path, platform::File::Access::kRead);
        ASSERT_TRUE(file);
        ASSERT_EQ(::truncate(path.c_str(), c.cutTo), 0);
        ScanOptions options = Options(c.find);
        options.mapped = true;
        options.parallelFrom = 0;
        options.pieceSize = 256 * kKiB;
        Collect sink(c.action);
        auto result = ScanFile(*file, options, sink, nullptr);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, platform::MappedFileCutShort().message);
    }
}

}  // namespace
}  // namespace zentrask::engine

namespace zentrask::engine {
namespace {

// Writes down every hit call as one text, and answers with action from the stopAt-th hit on.
class Transcript : public HitSink {
  public:
    Transcript(int64_t stopAt, HitAction action) : m_stopAt(stopAt), m_action(action) {}
    HitAction OnHit(const Hit& hit) override {
        // The line holds the context on both sides of the hit, so two scans compare equal only if
        // these bytes agree too, even where a piece ends in between.
        lines.push_back(std::to_string(hit.position) + " " + std::string(hit.before) + "[" +
                        std::string(hit.matched) + "]" + std::string(hit.after));
        // The comparison is >=, so a sink that is called again after its action would repeat it,
        // and the extra line would make the transcripts differ.
        return ++m_seen >= m_stopAt ? m_action : HitAction::kKeep;
    }
    bool AfterHit(int64_t hitsSoFar) override {
        // The calls after a hit and at the end go into the same list as the hits, which checks
        // their order as well as their counts.
        lines.push_back("after " + std::to_string(hitsSoFar));
        return true;
    }
    bool OnEnd(int64_t hits) override {
        lines.push_back("end " + std::to_string(hits));
        return true;
    }
    std::vector<std::string> lines;

  private:
    int64_t m_stopAt;
    HitAction m_action;
    int64_t m_seen = 0;
};

TEST(ScanTest, ThreadsFindWhatOneThreadFinds) {
    platform::InstallMappedReadGuard();
    struct Case {
        std::string_view name;
        std::string text;
        std::string find;
        bool matchCase;
    };
    std::string lines;
    for (int i = 0; i < 3000; ++i)
        lines += (i % 7 == 0 ? "a Needle here " : "nothing here ") + std::to_string(i) + "\n";
    const Case cases[] = {
        {"words across pieces", lines, "NEEDLE", false},
        {"exact case", lines, "Needle", true},
        {"overlapping runs", std::string(5000, 'a') + "b" + std::string(3000, 'a'), "aaaa", true},
        {"a long text across pieces", std::string(4000, 'x') + std::string(1500, 'y'),
         std::string(1200, 'y'), true},
        {"one byte", lines, "\n", true},
        {"across the first read of a long first piece",
         std::string(65535, 'x') + "aaaa" + std::string(150000, 'x') + "aa", "aa", true},
        {"nothing", lines, "absent", true},
    };
    const struct {
        std::string_view name;
        int64_t at;
        HitAction action;
    } endings[] = {
        {"every hit", 1 << 30, HitAction::kKeep},
        {"stop at the fifth", 5, HitAction::kStop},
        {"keep the rest from the third", 3, HitAction::kKeepRest},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.WriteFile("f.bin", c.text);
        auto file = platform::File::Open(path, platform::File::Access::kRead);
        ASSERT_TRUE(file);
        ScanOptions options = Options(c.find);
        options.matchCase = c.matchCase;
        for (const auto& ending : endings) {
            Transcript serial(ending.at, ending.action);
            auto expected = ScanFile(*file, options, serial, nullptr);
            ASSERT_TRUE(expected);
            // Worker threads, or one thread searching a mapping of the file.
            for (const bool mapped : {false, true}) {
                for (const int64_t pieceSize : {1, 7, 999, 4096, 150000}) {
                    SCOPED_TRACE(::testing::Message()
                                 << c.name << ", " << ending.name << ", pieces of " << pieceSize
                                 << (mapped ? ", mapped" : ", 4 threads"));
                    ScanOptions parallel = options;
                    parallel.threads = mapped ? 1 : 4;
                    parallel.mapped = mapped;
                    parallel.parallelFrom = 0;
                    parallel.pieceSize = pieceSize;
                    Transcript threaded(ending.at, ending.action);
                    auto result = ScanFile(*file, parallel, threaded, nullptr);
                    ASSERT_TRUE(result);
                    EXPECT_EQ(threaded.lines, serial.lines);
                    EXPECT_EQ(result->hits, expected->hits);
                    EXPECT_EQ(result->stopped, expected->stopped);
                }
            }
        }
    }
}

TEST(ScanTest, PiecesTurnedToCountingHalfwayCountEveryHitOnce) {
    // Pieces of many reads each: when the sink takes the rest of the file, the workers are
    // halfway through theirs, which they count from their next read on. Where that falls
    // depends on the threads' timing, so the scan runs several times.
    std::string text;
    while (text.size() < (size_t{6} << 20))
        text += "aaa " + std::to_string(text.size() % 9973) + "\n";
    testing::TempDir dir;
    const std::string path = dir.WriteFile("f.txt", text);
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    for (const int64_t restFrom : {1, 3000, 150000}) {
        ScanOptions options = Options("AA");
        options.matchCase = false;
        Transcript serial(restFrom, HitAction::kKeepRest);
        auto expected = ScanFile(*file, options, serial, nullptr);
        ASSERT_TRUE(expected);
        options.threads = 3;
        options.parallelFrom = 0;
        options.pieceSize = int64_t{1} << 20;
        for (int run = 0; run < 8; ++run) {
            SCOPED_TRACE(::testing::Message()
                         << "the rest from hit " << restFrom << ", run " << run);
            Transcript threaded(restFrom, HitAction::kKeepRest);
            auto result = ScanFile(*file, options, threaded, nullptr);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->hits, expected->hits);
            EXPECT_EQ(threaded.lines, serial.lines);
        }
    }
}

TEST(ScanTest, ThreadsStopWhenTheSinkStopsAtAPieceEnd) {
    testing::TempDir dir;
    // The text has no hit, so OnProgress alone can end the scan, and it is called at piece ends.
    const std::string path = dir.WriteFile("f.bin", std::string(100000, 'z'));
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    ScanOptions options = Options("needle");
    options.threads = 3;
    options.parallelFrom = 0;
    options.pieceSize = 1000;
    StopAtProgressCall sink(HitAction::kKeep, 3);
    auto result = ScanFile(*file, options, sink, nullptr);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->stopped);
    // Other threads may already be ahead when the third call refuses, but none of their pieces may
    // be reported any more.
    EXPECT_EQ(sink.searched, (std::vector<int64_t>{1000, 2000, 3000}));
}

TEST(ScanTest, ThreadsRewritingTheRestStopWhenTheSinkStopsAndLeaveTheFile) {
    testing::TempDir dir;
    const std::string text = "a" + std::string(100000, 'z');
    const std::string path = dir.WriteFile("f.txt", text);
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    ScanOptions options = Options("a", true, "b");
    options.threads = 3;
    options.parallelFrom = 0;
    options.pieceSize = 1000;
    StopAtProgressCall sink(HitAction::kReplaceRest, 3);
    const FileOutcome outcome = ReplaceInFile(*file, path, options, sink, "");
    EXPECT_EQ(outcome.kind, FileOutcome::Kind::kStopped);
    ASSERT_EQ(sink.searched.size(), 3u);
    EXPECT_TRUE(std::is_sorted(sink.searched.begin(), sink.searched.end()));
    EXPECT_LT(sink.searched.back(), static_cast<int64_t>(text.size()));
    EXPECT_TRUE(testing::ReadFileBytes(path) == text);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace zentrask::engine

namespace zentrask::engine {
namespace {

TEST(ScanTest, WildcardsAreNeverFoldedWhileTypedLettersAre) {
    testing::TempDir dir;
    // The four pairs begin at 1, 4, 7 and 10. The typed "x" also takes the "X" at 7, because case
    // does not matter for it.
    const std::string path = dir.WriteFile("f.txt", "xa xA Xa xp");
    auto file = platform::File::Open(path, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    // %6? is a byte 60h-6Fh: "a" is one, "A" (41h) is not. %7? takes "p" (70h): upper-casing
    // the wildcard's fixed half 70h ("p") to 50h would lose it.
    const struct {
        std::string_view find;
        std::vector<int64_t> positions;
    } cases[] = {{"x%6?", {1, 7}}, {"x%7?", {10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find);
        const ScanOptions options = MakeScanOptions(c.find, "", false, false, true, true);
        // A wildcard leaves part of its byte open, so unlike a full code it does not force an
        // exact search.
        EXPECT_FALSE(options.matchCase);
        Collect sink;
        ASSERT_TRUE(ScanFile(*file, options, sink, nullptr));
        EXPECT_EQ(sink.positions, c.positions);
    }
    // A code that names a byte still makes the search exact.
    EXPECT_TRUE(MakeScanOptions("%78%6?", "", false, false, true, true).matchCase);
}

TEST(ScanTest, WildcardsShowAsTheirCodesInTheLogHeader) {
    // The question marks are escaped so that no trigraph can form: in the expected text below, two
    // of them followed by > would be one.
    const ScanOptions options = MakeScanOptions("A%?\?%4?", "", true, false, true, true);
    // The masks go along with the text, since the bytes alone do not tell which halves are open.
    // An open half is shown as ?, and the code fills the same five columns as any other byte.
    EXPECT_EQ(HeaderLogLine(kLogFindLabel, options.find, options.findMasks),
              std::string(kLogFindLabel) + "   A  <?\?> <4?> \r\n");
}

}  // namespace
}  // namespace zentrask::engine
