// The progress bar.
#include "cli/progress_meter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/text_helpers.h"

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

// Rounds to the nearest second before splitting, so 59.6 becomes "1:00" and never "0:60"; 3725
// gives "1:02:05".
std::string Duration(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

std::string ProgressText(const ProgressState& state, int width) {
    const double done = static_cast<double>(state.done);
    const double total = static_cast<double>(state.total);
    const double rate = state.seconds > 0.0 ? done / state.seconds : 0.0;
    const std::string rateText = rate > 0.0 ? "  " + Bytes(rate) + "/s" : std::string();
    const size_t room = static_cast<size_t>(std::max(width - 1, 1));
    std::string text;
    if (!state.totalKnown) {
        text = Bytes(done) + " of " + Bytes(total) + " in " +
               core::Counted(state.files, "file", "files") + " listed so far" + rateText;
    } else {
        // An empty total counts as finished, which avoids dividing by zero. The clamp keeps the
        // bar's cell counts from going negative should done pass total.
        const double fraction = total > 0.0 ? std::clamp(done / total, 0.0, 1.0) : 1.0;
        char percent[8];
        std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100.0));
        std::string tail =
            std::string(percent) + "  " + Bytes(done) + " / " + Bytes(total) + rateText;
        if (rate > 0.0 && total > done) {
            tail += "  " + Duration((total - done) / rate) + " left";
        }
        // The bar takes what the numbers leave, up to 30 cells; below 5 it is left out.
        constexpr int kMaxBar = 30;
        // The 3 stands for "[" and "] ". At width 80, room is 79, and a tail of 47 characters
        // leaves 29 cells, of which 14 are filled at 50%. The sizes are cast to int because a tail
        // longer than room must give a negative width here, not a huge unsigned one.
        const int barWidth =
            std::min(kMaxBar, static_cast<int>(room) - static_cast<int>(tail.size()) - 3);
        if (barWidth >= 5) {
            const int filled = static_cast<int>(fraction * barWidth);
            text = "[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "] ";
        }
        text += tail;
    }
    if (text.size() > room) {
        text.resize(room);
    }
    return text;
}

int TerminalWidth() {
    struct winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

// The thread starts within the initializer list. That works because m_thread is the last member
// declared, so the mutex, the condition variable and the flags exist before Loop touches them.
ProgressMeter::ProgressMeter(Draw draw, std::chrono::milliseconds delay)
    : m_draw(std::move(draw)),
      m_delay(delay),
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
    // The join happens with the mutex released, since Loop must take it again to leave its wait.
    // Only after the join is m_drawn read and the bar cleared, so no redraw can follow the
    // clearing.
    m_wake.notify_all();
    m_thread.join();
    if (m_drawn) {
        m_draw("");
    }
}

void ProgressMeter::Loop() {
    std::unique_lock lock(m_mutex);
    // A true result means Stop came within the delay: the thread ends with m_drawn still false,
    // and Stop then clears nothing.
    if (m_wake.wait_for(lock, m_delay, [this] { return m_stopping; })) {
        return;
    }
    do {
        ProgressState state;
        state.done = m_done.load(std::memory_order_relaxed);
        state.total = m_total.load(std::memory_order_relaxed);
        state.files = m_files.load(std::memory_order_relaxed);
        state.totalKnown = m_totalKnown.load(std::memory_order_relaxed);
        state.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        m_draw(ProgressText(state, TerminalWidth()));
        m_drawn = true;
    } while (!m_wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stopping; }));
}

}  // namespace zentrask::cli
