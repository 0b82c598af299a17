// The progress bar on standard error: bytes done, bytes in all, and the rate.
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

/// The text of one state of the bar, without line control: "[#####.....]  50%  512.0 MiB /
/// 1.0 GiB  1.2 GiB/s".
[[nodiscard]] std::string ProgressText(int64_t done, int64_t total, double seconds);

/// Redraws the bar a few times a second from a thread of its own while it lives. draw is
/// handed the line to show ("" to clear it) and is expected to take the output lock.
class ProgressMeter {
  public:
    using Draw = std::function<void(const std::string&)>;

    ProgressMeter(int64_t totalBytes, Draw draw);
    ~ProgressMeter();
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    void Add(int64_t bytes) { m_done.fetch_add(bytes, std::memory_order_relaxed); }
    /// Raises the total while the walk still finds files.
    void AddTotal(int64_t bytes) { m_total.fetch_add(bytes, std::memory_order_relaxed); }
    /// Stops the thread and clears the bar; called by the destructor when not called before.
    void Stop();

  private:
    void Loop();

    std::atomic<int64_t> m_total;
    std::atomic<int64_t> m_done{0};
    Draw m_draw;
    std::chrono::steady_clock::time_point m_start;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace zentrask::cli
