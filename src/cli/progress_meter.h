// The progress bar on standard error: bytes done, bytes in all, the rate and the time left.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zentrask::cli {

/// What the bar shows at one moment.
struct ProgressState {
    int64_t done = 0;         ///< bytes done
    int64_t total = 0;        ///< bytes listed so far
    int64_t files = 0;        ///< files listed so far
    bool totalKnown = false;  ///< the walk has ended: total is all there is
    double seconds = 0.0;     ///< since the start
};

/// The text of one state of the bar, without line control, at most width - 1 characters (so
/// that the terminal never wraps it). While the walk goes on: "512.0 MiB of 1.0 GiB in 12
/// files listed so far  1.2 GiB/s"; then "[#####.....]  50%  512.0 MiB / 1.0 GiB  1.2 GiB/s
/// 0:01 left".
[[nodiscard]] std::string ProgressText(const ProgressState& state, int width);

/// The width of the terminal on standard error; 80 when it cannot be told.
[[nodiscard]] int TerminalWidth();

/// Redraws the bar a few times a second from a thread of its own while it lives, from delay
/// on: a short run draws nothing. draw is handed the line to show ("" to clear it) and is
/// expected to take the output lock.
class ProgressMeter {
  public:
    using Draw = std::function<void(const std::string&)>;

    explicit ProgressMeter(Draw draw,
                           std::chrono::milliseconds delay = std::chrono::milliseconds(250));
    ~ProgressMeter();
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    void Add(int64_t bytes) { m_done.fetch_add(bytes, std::memory_order_relaxed); }
    /// Counts a file the walk has listed, with the bytes it will take.
    void AddFile(int64_t bytes) {
        m_total.fetch_add(bytes, std::memory_order_relaxed);
        m_files.fetch_add(1, std::memory_order_relaxed);
    }
    /// The walk has ended: the total is known and the time left can be told.
    void SetTotalKnown() { m_totalKnown.store(true, std::memory_order_relaxed); }
    /// Stops the thread and clears the bar; called by the destructor when not called before.
    void Stop();

  private:
    void Loop();

    std::atomic<int64_t> m_total{0};
    std::atomic<int64_t> m_files{0};
    std::atomic<bool> m_totalKnown{false};
    std::atomic<int64_t> m_done{0};
    Draw m_draw;
    std::chrono::milliseconds m_delay;
    std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_drawn = false;
    std::thread m_thread;
};

}  // namespace zentrask::cli
