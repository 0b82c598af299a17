// The per-file scan used on its own, as the batch program does: every hit reported, several
// files at once on threads, and the rewrite of one file.
#include "engine/scan.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace zentrask::engine {
namespace {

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
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(sink.positions, expected);
    EXPECT_EQ(result->hits, static_cast<int64_t>(expected.size()));
}

TEST(ScanTest, ProgressTellsHowFarTheSearchHasGotBetweenHits) {
    class Progress : public Collect {
      public:
        bool OnProgress(int64_t hitsSoFar, int64_t bytesSearched) override {
            calls.emplace_back(hitsSoFar, bytesSearched);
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
        threads.emplace_back([&, i] {
            auto file = platform::File::Open(paths[i], platform::File::Access::kRead);
            if (!file)
                return;
            ScanOptions caseless = options;
            caseless.matchCase = false;
            Collect sink;
            if (ScanFile(*file, caseless, sink, nullptr))
                found[i] = sink.positions;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(found, expected);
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
        Collect sink(HitAction::kReplace);
        const FileOutcome outcome =
            ReplaceInFile(*file, c.path, Options("a", true, "xyz"), sink, dir.path());
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(testing::ReadFileBytes(c.path), c.after);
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
            return ++m_hits == 2 ? HitAction::kStop : HitAction::kReplace;
        }

      private:
        int m_hits = 0;
    } sink;
    const FileOutcome outcome = ReplaceInFile(*file, path, Options("a", true, "b"), sink, "");
    EXPECT_EQ(outcome.kind, FileOutcome::Kind::kStopped);
    EXPECT_EQ(outcome.scan.hits, 2);
    EXPECT_EQ(testing::ReadFileBytes(path), "a a a");
}

}  // namespace
}  // namespace zentrask::engine
