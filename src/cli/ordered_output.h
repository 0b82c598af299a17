// Output of many workers, put out in listing order as if one worker had done all the files.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace zentrask::cli {

/// The places a file's report goes to.
enum class Stream { kOut, kErr, kLog };
inline constexpr int kStreamCount = 3;

/// Takes the text of each file's report under the file's index in the listing and passes it
/// on in index order. The file at the head of the order streams straight through; the others
/// are held until every file before them is finished, and a worker that has held too much
/// waits until its file comes to the head, so memory stays bounded.
class OrderedOutput {
  public:
    /// write passes text on to its stream; it is called under the lock, so in order and never
    /// from two threads at once.
    using Writer = std::function<void(Stream, std::string_view)>;

    /// The number of files need not be known: reports may come for any index.
    explicit OrderedOutput(Writer write, size_t holdLimit = size_t{64} << 20);

    /// Adds text to the report of file index.
    void Append(size_t index, Stream stream, std::string_view text);
    /// Marks the report of file index as complete; reports after it may then move on.
    void Finish(size_t index);

  private:
    struct Slot {
        std::string held[kStreamCount];
        size_t heldBytes = 0;
        bool finished = false;
    };
    void AdvanceLocked();
    Slot& SlotLocked(size_t index);

    std::mutex m_mutex;
    std::condition_variable m_headMoved;
    std::deque<Slot> m_slots;  ///< the files from m_head on
    size_t m_head = 0;
    Writer m_write;
    size_t m_holdLimit;
};

}  // namespace zentrask::cli
