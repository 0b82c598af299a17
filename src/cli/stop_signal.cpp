// Signal handlers that only set a flag: the workers poll it at every hit and window, and a
// file being rewritten is then left unrenamed, holding its old bytes.
#include "cli/stop_signal.h"

#include <signal.h>
#include <atomic>

#include <csignal>

namespace zentrask::cli {
namespace {

std::atomic<bool> g_stop{false};
volatile std::sig_atomic_t g_signalled = 0;

extern "C" void OnStopSignal(int signal) {
    if (g_signalled != 0) {
        // The user insists: give up at once. A file half-written beside its target is a
        // hidden temporary; the target itself still holds its old bytes.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signalled = 1;
    g_stop.store(true, std::memory_order_relaxed);
}

}  // namespace

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets this flag");

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
    return g_stop.load(std::memory_order_relaxed);
}

void RequestStop() {
    g_stop.store(true, std::memory_order_relaxed);
}

bool StoppedBySignal() {
    return g_signalled != 0;
}

}  // namespace zentrask::cli
