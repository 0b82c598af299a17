// The listing handed to the workers while the walk is still adding to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/file_selection.h"
#include "cli/stop_signal.h"
#include "support/temp_dir.h"

namespace zentrask::cli {
namespace {

// Names in byte order, as a walk lists a folder's files.
std::string Name(size_t index) {
    // Padding to six digits makes byte order agree with number order: 7 gives f000007. The index
    // must have at most six digits, since the subtraction is unsigned.
    std::string digits = std::to_string(index);
    return "f" + std::string(6 - digits.size(), '0') + digits;
}

std::vector<FileFeed::NewFile> Files(size_t folder, size_t first, size_t count) {
    std::vector<FileFeed::NewFile> files;
    for (size_t index = first; index < first + count; ++index) {
        // The size is set to the index, so a claim can later be checked against its own position
        // in the listing.
        files.push_back({folder, Name(index), static_cast<int64_t>(index), std::nullopt});
    }
    return files;
}

// Claims of one round, one list per worker, taken one at a time or up to most at once.
std::vector<std::vector<FileFeed::Claim>> ClaimAll(FileFeed& feed, size_t workers,
                                                   size_t most = 1) {
    // The outer vector has its full size before a thread starts and is not resized afterwards. The
    // reference each thread holds to its own list therefore stays valid, and no lock is needed.
    std::vector<std::vector<FileFeed::Claim>> claims(workers);
    std::vector<std::thread> threads;
    for (size_t worker = 0; worker < workers; ++worker) {
        // mine is bound to this worker's list when the lambda is made, so the thread does not read
        // the loop variable, which goes on changing.
        threads.emplace_back([&feed, most, &mine = claims[worker]] {
            if (most == 1) {
                // Next blocks while the feed is open and has nothing to hand out. An empty result
                // means that the listing is closed and used up, which ends the worker.
                while (const std::optional<FileFeed::Claim> claim = feed.Next()) {
                    mine.push_back(*claim);
                }
                return;
            }
            // With NextFew an empty batch is the end mark, as the empty optional is for Next. A
            // batch may be smaller than most, so a short one does not end the loop.
            for (std::vector<FileFeed::Claim> few = feed.NextFew(most); !few.empty();
                 few = feed.NextFew(most)) {
                EXPECT_LE(few.size(), most);
                mine.insert(mine.end(), few.begin(), few.end());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return claims;
}

TEST(FileFeed, EveryRoundHandsOutEachFileOnceInListingOrderWhileTheWalkGoesOn) {
    constexpr size_t kFiles = 2000;
    constexpr size_t kWorkers = 4;
    FileFeed feed;
    feed.Rewind(kWorkers);
    std::thread walk([&feed] {
        const size_t folder = feed.AddFolder("sub/", "/walked/sub");
        // Batches of every size, up to well past what wakes a waiting worker at once.
        size_t added = 0;
        // The sizes run 1, 4, 13, 40, 24, 73, 26 and so on. The remainder plus one keeps them
        // between 1 and 97, so no batch is empty and the loop moves on.
        for (size_t batch = 1; added < kFiles; batch = batch * 3 % 97 + 1) {
            // The last batch is cut to what is left, so exactly kFiles files are added.
            const size_t count = std::min(batch, kFiles - added);
            std::vector<FileFeed::NewFile> files = Files(folder, added, count);
            feed.Add(files);
            added += count;
        }
        // Closing lets waiting workers learn that nothing more comes; without it the first
        // ClaimAll would not return.
        feed.Close();
    });
    // This round claims while the walk thread is still adding, so the workers may catch up with it
    // and have to wait.
    auto firstRound = ClaimAll(feed, kWorkers);
    walk.join();
    ASSERT_EQ(feed.size(), kFiles);

    // The second round has no walk beside it. It checks that a complete listing can be handed out
    // again from its start, this time up to seven files at once.
    feed.Rewind(kWorkers);
    auto secondRound = ClaimAll(feed, kWorkers, 7);
    for (const auto* round : {&firstRound, &secondRound}) {
        std::vector<int> times(kFiles, 0);
        for (const std::vector<FileFeed::Claim>& worker : *round) {
            for (size_t i = 0; i < worker.size(); ++i) {
                const FileFeed::Claim& claim = worker[i];
                ASSERT_LT(claim.index, kFiles);
                ++times[claim.index];
                if (i > 0) {
                    // One worker's claims have rising indexes, with gaps where other workers took
                    // files. Nothing is asked about the order between workers.
                    EXPECT_LT(worker[i - 1].index, claim.index);
                }
                EXPECT_EQ(claim.file.name, "sub/" + Name(claim.index));
                EXPECT_EQ(claim.file.path, "/walked/sub/" + Name(claim.index));
                EXPECT_EQ(claim.file.size, static_cast<int64_t>(claim.index));
                const std::optional<ListedFile> kept = feed.At(claim.index);
                ASSERT_TRUE(kept);
                EXPECT_EQ(kept->path, claim.file.path);
            }
        }
        // A zero here would be a file that was lost, a two one that was handed to two workers or
        // twice to the same one.
        EXPECT_EQ(times, std::vector<int>(kFiles, 1));
    }
    EXPECT_EQ(feed.At(kFiles), std::nullopt);
}

// Checks for a lost wake-up: with all workers waiting in Next, one added file has to reach one of
// them before Close is called. Forty rounds with pauses of 0 to 3 ms vary how far the workers have
// got when the file arrives.
TEST(FileFeed, WorkersThatAllWaitGetTheFileTheWalkAddsWithoutWaitingForItsEnd) {
    for (const size_t workers : {size_t{1}, size_t{3}}) {
        SCOPED_TRACE(workers);
        for (int round = 0; round < 40; ++round) {
            FileFeed feed;
            feed.Rewind(workers);
            std::vector<std::future<std::optional<FileFeed::Claim>>> waiting;
            for (size_t worker = 0; worker < workers; ++worker) {
                // The async policy is needed: a deferred call would not start until get, and
                // wait_for would then not report it as ready.
                waiting.push_back(std::async(std::launch::async, [&feed] { return feed.Next(); }));
            }
            // A moment for the workers to start waiting; a worker that comes later finds the
            // file there, which passes too.
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
            std::vector<FileFeed::NewFile> one = Files(feed.AddFolder("", "/walked"), 0, 1);
            feed.Add(one);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            std::optional<size_t> served;
            while (!served && std::chrono::steady_clock::now() < deadline) {
                // Which worker gets the file is left open, so the futures are asked in turn, a
                // millisecond at a time, until one is ready.
                for (size_t worker = 0; worker < workers && !served; ++worker) {
                    if (waiting[worker].wait_for(std::chrono::milliseconds(1)) ==
                        std::future_status::ready) {
                        served = worker;
                    }
                }
            }
            ASSERT_TRUE(served) << "every worker still waits for a file that was added";
            const std::optional<FileFeed::Claim> claim = waiting[*served].get();
            ASSERT_TRUE(claim);
            EXPECT_EQ(claim->index, 0u);
            // The walk's end tells the others that there is nothing more.
            feed.Close();
            for (size_t worker = 0; worker < workers; ++worker) {
                // get may be called once on a future, and the served worker's result has already
                // been taken.
                if (worker != *served) {
                    EXPECT_EQ(waiting[worker].get(), std::nullopt);
                }
            }
        }
    }
}

// A full walk first records the whole listing. A second walk asks for a stop at its 40th file, and
// its feed must then hold an unbroken beginning of that listing and be closed, or claiming would
// not end.
TEST(WalkSelection, AStopMidWayClosesTheFeedOnTheWholeBeginningOfTheListing) {
    zentrask::testing::TempDir dir;
    for (size_t index = 0; index < 300; ++index) {
        dir.WriteFile("d" + std::to_string(index % 3) + "/" + Name(index), "x");
    }
    WalkRules rules;
    rules.includeSubdirs = true;
    auto walk = [&dir, &rules](FileFeed& feed, size_t stopAfter) {
        const std::string spec = dir.path();
        Result<listing::DirSelection> selection = PrepareSelection(spec);
        size_t seen = 0;
        WalkHooks hooks{[&seen, stopAfter](int64_t) {
                            // seen is raised before the comparison, so its first value is 1 and a
                            // stopAfter of 0 asks for no stop.
                            if (++seen == stopAfter) {
                                RequestStop();
                            }
                        },
                        [](const std::string&, const Error&) {}};
        const WalkOutcome outcome = WalkSelection(*selection, spec, rules, feed, hooks);
        std::vector<std::string> names;
        // A single worker claims after the walk has ended, so the names come out in listing order
        // and can be compared as a prefix.
        feed.Rewind(1);
        while (const std::optional<FileFeed::Claim> claim = feed.Next()) {
            names.push_back(claim->file.name);
        }
        EXPECT_EQ(names.size(), seen) << "a file reported as added is not in the feed";
        return std::pair{outcome, names};
    };
    FileFeed whole;
    const auto [finished, allNames] = walk(whole, 0);
    ASSERT_FALSE(finished.stopped);
    ASSERT_EQ(allNames.size(), 300u);

    // A stop is asked for the whole process, so the stopped walk runs in a child of its own.
    auto stoppedWalkKeepsTheBeginning = [&] {
        FileFeed feed;
        const auto [stopped, names] = walk(feed, 40);
        const bool prefix = std::equal(names.begin(), names.end(), allNames.begin());
        std::fprintf(stderr, "stopped %d, %zu files, the listing's first ones: %d\n",
                     stopped.stopped, names.size(), prefix);
        // The walk may add a few more files after the request, so 40 is the lower bound, but it
        // must not reach all 300. A failed expectation in the child does not reach the parent by
        // itself, so HasFailure carries it into the exit status.
        return stopped.stopped && names.size() >= 40 && names.size() < 300 && prefix &&
               !::testing::Test::HasFailure();
    };
    EXPECT_EXIT(std::exit(stoppedWalkKeepsTheBeginning() ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}

}  // namespace
}  // namespace zentrask::cli
