// The progress bar.
#include "cli/progress_meter.h"

#include <algorithm>
#include <cstdio>

namespace zentrask::cli {
namespace {

std::string Bytes(double bytes) {
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024.0 && unit < 4) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

}  // namespace

std::string ProgressText(int64_t done, int64_t total, double seconds) {
    constexpr int kWidth = 30;
    const double fraction =
        total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                  : 0.0;
    const int filled = static_cast<int>(fraction * kWidth);
    std::string text = "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] ";
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100.0));
    text += percent;
    text += "  " + Bytes(static_cast<double>(done)) + " / " + Bytes(static_cast<double>(total));
    if (seconds > 0.0) {
        text += "  " + Bytes(static_cast<double>(done) / seconds) + "/s";
    }
    return text;
}

ProgressMeter::ProgressMeter(int64_t totalBytes, Draw draw)
    : m_total(totalBytes),
      m_draw(std::move(draw)),
      m_start(std::chrono::steady_clock::now()),
      m_thread([this] { Loop(); }) {}

ProgressMeter::~ProgressMeter() {
    Stop();
}

void ProgressMeter::Stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_draw("");
}

void ProgressMeter::Loop() {
    std::unique_lock lock(m_mutex);
    do {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
        m_draw(ProgressText(m_done.load(std::memory_order_relaxed),
                            m_total.load(std::memory_order_relaxed), elapsed.count()));
    } while (!m_wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stopping; }));
}

}  // namespace zentrask::cli
