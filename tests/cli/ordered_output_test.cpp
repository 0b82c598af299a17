// The workers' output put out in listing order, whatever order the files finish in.
#include "cli/ordered_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zentrask::cli {
namespace {

// What reached each stream, in the order it got there.
struct Streams {
    std::mutex mutex;
    std::string text[kStreamCount];

    OrderedOutput::Writer Writer() {
        return [this](Stream stream, std::string_view piece) {
            std::lock_guard lock(mutex);
            text[static_cast<int>(stream)].append(piece);
        };
    }
    const std::string& operator[](Stream stream) const { return text[static_cast<int>(stream)]; }
};

TEST(OrderedOutput, PutsOutEachStreamInListingOrderWhateverOrderTheFilesFinishIn) {
    struct Case {
        const char* name;
        std::vector<size_t> finishOrder;
    };
    const Case cases[] = {
        {"in order", {0, 1, 2, 3}},
        {"backwards", {3, 2, 1, 0}},
        {"head last", {1, 3, 2, 0}},
        {"scrambled", {2, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Streams streams;
        OrderedOutput output(streams.Writer());
        // Every file but the silent one writes the first half of its report before any file
        // finishes, and the second half just before it finishes itself.
        const size_t silent = 2;
        for (size_t index = 0; index < 4; ++index) {
            if (index != silent) {
                output.Append(index, Stream::kOut, std::to_string(index) + "a ");
                output.Append(index, Stream::kErr, std::to_string(index) + "!");
            }
        }
        for (size_t index : c.finishOrder) {
            if (index != silent) {
                output.Append(index, Stream::kOut, std::to_string(index) + "b ");
                output.Append(index, Stream::kLog, std::to_string(index) + "L");
            }
            output.Finish(index);
        }
        EXPECT_EQ(streams[Stream::kOut], "0a 0b 1a 1b 3a 3b ");
        EXPECT_EQ(streams[Stream::kErr], "0!1!3!");
        EXPECT_EQ(streams[Stream::kLog], "0L1L3L");
    }
}

TEST(OrderedOutput, AFileThatNeverFinishesHoldsBackEveryLaterOne) {
    // A run stopped mid-way: file 1 was claimed but its worker gave up; file 2 is done.
    Streams streams;
    OrderedOutput output(streams.Writer());
    output.Append(2, Stream::kOut, "two ");
    output.Finish(2);
    output.Append(0, Stream::kOut, "zero ");
    output.Append(1, Stream::kOut, "one-so-far ");
    output.Finish(0);
    EXPECT_EQ(streams[Stream::kOut], "zero one-so-far ");
    output.Append(1, Stream::kOut, "one-rest ");
    EXPECT_EQ(streams[Stream::kOut], "zero one-so-far one-rest ");
    output.Finish(1);
    EXPECT_EQ(streams[Stream::kOut], "zero one-so-far one-rest two ");
}

TEST(OrderedOutput, ManyWorkersWithLittleRoomToHoldGiveWhatOneWorkerGives) {
    // Files are claimed in listing order as the batch program's workers claim them; a hold
    // limit below one file's report makes the workers ahead wait for the head.
    constexpr size_t kFiles = 300;
    auto piece = [](size_t index, int part) {
        return "f" + std::to_string(index) + "." + std::to_string(part) + " ";
    };
    std::string expectedOut;
    std::string expectedErr;
    for (size_t index = 0; index < kFiles; ++index) {
        for (int part = 0; part < static_cast<int>(index % 5); ++part) {
            expectedOut += piece(index, part);
        }
        if (index % 7 == 0) {
            expectedErr += piece(index, -1);
        }
    }
    for (const size_t holdLimit : {size_t{1}, size_t{24}, size_t{64} << 20}) {
        SCOPED_TRACE(holdLimit);
        Streams streams;
        OrderedOutput output(streams.Writer(), holdLimit);
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t index = next++; index < kFiles; index = next++) {
                for (int part = 0; part < static_cast<int>(index % 5); ++part) {
                    output.Append(index, Stream::kOut, piece(index, part));
                    std::this_thread::yield();
                }
                if (index % 7 == 0) {
                    output.Append(index, Stream::kErr, piece(index, -1));
                }
                output.Finish(index);
            }
        };
        std::vector<std::thread> workers;
        for (int i = 0; i < 8; ++i) {
            workers.emplace_back(work);
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        EXPECT_EQ(streams[Stream::kOut], expectedOut);
        EXPECT_EQ(streams[Stream::kErr], expectedErr);
    }
}

}  // namespace
}  // namespace zentrask::cli
