// The batch program's output channels.
#include "cli/output_channels.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/stop_signal.h"
#include "platform/error.h"
#include "platform/files.h"

namespace zentrask::cli {
namespace {

// Standard output text gathers in m_out until it reaches this size; a terminal gets it at once.
constexpr size_t kOutBufferSize = size_t{1} << 20;

// Writes all of text to fd; false with errno set when the system refuses.
bool WriteAll(int fd, std::string_view text) {
    // One write may take only part of the text, so the loop drops what was taken and goes on with
    // the rest. A signal that interrupts the call before any byte is written is no failure and is
    // retried.
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

OutputChannels::OutputChannels(bool stopWhenOutputFails)
    : m_outIsTerminal(::isatty(STDOUT_FILENO) == 1), m_stopWhenOutputFails(stopWhenOutputFails) {
    m_out.reserve(kOutBufferSize);
    const char* term = std::getenv("TERM");
    m_barEscapes =
        ::isatty(STDERR_FILENO) == 1 && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

OutputChannels::~OutputChannels() {
    Flush();
}

// Sets m_log and m_logPath without taking m_mutex, so call it before other threads write. If
// opening fails, both stay as they were and log text goes on being dropped.
Result<void> OutputChannels::OpenLog(const std::string& path) {
    Result<platform::OutputFile> file =
        platform::OutputFile::Open(path, platform::OutputFile::Mode::kAppend);
    if (!file) {
        return file.error();
    }
    m_log = std::make_unique<platform::OutputFile>(std::move(file).value());
    m_logPath = path;
    return {};
}

void OutputChannels::Write(Stream stream, std::string_view text) {
    std::lock_guard lock(m_mutex);
    WriteLocked(stream, text);
}

void OutputChannels::WriteLocked(Stream stream, std::string_view text) {
    switch (stream) {
        case Stream::kOut:
            if (m_outFailed) {
                return;
            }
            m_out.append(text);
            if (m_out.size() >= kOutBufferSize || m_outIsTerminal) {
                FlushOut();
            }
            return;
        case Stream::kErr:
            // The bar is wiped and the buffered output put out first, so an error line appears
            // after the hit lines that were written before it.
            ClearBar();
            FlushOut();
            (void)WriteAll(STDERR_FILENO, text);
            return;
        case Stream::kLog:
            if (m_log && !m_logFailed) {
                Result<void> written = m_log->Write(text);
                if (!written) {
                    // Set before reporting, so later log text is skipped and the message appears
                    // once.
                    m_logFailed = true;
                    m_failed = true;
                    ErrorLocked("cannot write the log " + m_logPath + ": " +
                                written.error().message);
                    RequestStop();
                }
            }
            return;
    }
}

void OutputChannels::Error(std::string_view text) {
    std::lock_guard lock(m_mutex);
    ErrorLocked(text);
}

void OutputChannels::ErrorLocked(std::string_view text) {
    std::string line = "zentrask-batch: ";
    line.append(text);
    line += '\n';
    WriteLocked(Stream::kErr, line);
}

void OutputChannels::DrawProgress(const std::string& line) {
    std::lock_guard lock(m_mutex);
    if (line.empty()) {
        ClearBar();
        return;
    }
    // Pending lines go out before the bar is drawn; if there are any, FlushOut also wipes the old
    // bar, so they don't end up behind it.
    FlushOut();
    if (m_barEscapes) {
        (void)WriteAll(STDERR_FILENO, "\r" + line + "\x1b[K");
    } else {
        // Without escape codes, blanks wipe what is left of a longer earlier bar.
        const size_t blanks = m_barLength > line.size() ? m_barLength - line.size() : 0;
        (void)WriteAll(STDERR_FILENO, "\r" + line + std::string(blanks, ' '));
    }
    // Without escape codes this length is what the next draw or ClearBar must cover: after a bar
    // of 30, one of 24 is followed by 6 blanks.
    m_barLength = line.size();
    m_barShown = true;
}

void OutputChannels::Flush() {
    std::lock_guard lock(m_mutex);
    FlushOut();
    if (m_log && !m_logFailed) {
        Result<void> flushed = m_log->Flush();
        if (!flushed) {
            m_logFailed = true;
            m_failed = true;
            ErrorLocked("cannot write the log " + m_logPath + ": " + flushed.error().message);
        }
    }
}

void OutputChannels::FlushOut() {
    if (m_out.empty() || m_outFailed) {
        return;
    }
    ClearBar();
    if (!WriteAll(STDOUT_FILENO, m_out)) {
        // errno is saved at once, since later calls may change it.
        const int code = errno;
        // Must be set before ErrorLocked: that call comes back here through WriteLocked, and the
        // flag is what ends the recursion. The unwritten text is discarded.
        m_outFailed = true;
        m_out.clear();
        if (code == EPIPE) {
            m_readerGone = true;
        } else {
            m_failed = true;
            ErrorLocked("standard output: " + platform::SystemError(code).message);
        }
        if (m_stopWhenOutputFails) {
            RequestStop();
        }
    }
    m_out.clear();
}

void OutputChannels::ClearBar() {
    // Does nothing unless a bar is on screen, so callers may clear before any line.
    if (m_barShown) {
        m_barShown = false;
        (void)WriteAll(STDERR_FILENO, m_barEscapes ? std::string("\r\x1b[K")
                                                   : "\r" + std::string(m_barLength, ' ') + "\r");
    }
}

}  // namespace zentrask::cli
