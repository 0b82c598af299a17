// Standard output, standard error and the log file of one batch command, with the progress
// bar kept out of the way of the lines.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "cli/ordered_output.h"
#include "core/result.h"

namespace zentrask::platform {
class OutputFile;
}

namespace zentrask::cli {

/// Safe to use from several threads: the workers write through OrderedOutput, the progress bar
/// draws from its own thread.
class OutputChannels {
  public:
    /// stopWhenOutputFails: a write of standard output that fails stops the run (a find, whose
    /// output is all it gives); otherwise (a replace) the hit lines are dropped and the run
    /// goes on with its files.
    explicit OutputChannels(bool stopWhenOutputFails);
    ~OutputChannels();
    OutputChannels(const OutputChannels&) = delete;
    OutputChannels& operator=(const OutputChannels&) = delete;

    /// Appends the log lines to path from now on.
    Result<void> OpenLog(const std::string& path);

    /// Writes text to stream. A failed write of the log is reported once on standard error,
    /// counted as an error, and stops the run. A failed write of standard output is the same,
    /// as the constructor was told, except that a reader that has gone (a pipe into head that
    /// has had enough) is no error and gets no message.
    void Write(Stream stream, std::string_view text);
    /// Writes an error line "zentrask-batch: TEXT" to standard error.
    void Error(std::string_view text);
    /// Draws line as the progress bar on standard error; "" clears it.
    void DrawProgress(const std::string& line);
    /// Puts out everything buffered.
    void Flush();

    /// True when a write failed (the run is then an error).
    [[nodiscard]] bool failed() const { return m_failed; }
    /// True when standard output's reader has gone: nothing more reaches it.
    [[nodiscard]] bool readerGone() const { return m_readerGone; }

  private:
    void WriteLocked(Stream stream, std::string_view text);
    void ErrorLocked(std::string_view text);
    void FlushOut();
    void ClearBar();

    std::mutex m_mutex;

    std::string m_out;
    bool m_outIsTerminal = false;
    bool m_stopWhenOutputFails = true;
    bool m_outFailed = false;
    bool m_readerGone = false;
    std::unique_ptr<platform::OutputFile> m_log;
    std::string m_logPath;
    bool m_logFailed = false;
    bool m_barShown = false;
    bool m_barEscapes = true;  ///< standard error is a terminal that is not TERM=dumb
    size_t m_barLength = 0;    ///< the characters of the bar last drawn
    bool m_failed = false;
};

}  // namespace zentrask::cli
