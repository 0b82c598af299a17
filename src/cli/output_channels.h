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
    OutputChannels();
    ~OutputChannels();
    OutputChannels(const OutputChannels&) = delete;
    OutputChannels& operator=(const OutputChannels&) = delete;

    /// Appends the log lines to path from now on.
    Result<void> OpenLog(const std::string& path);

    /// Writes text to stream. A failed write of standard output (a closed pipe) or of the log
    /// is reported once on standard error, counted as an error, and stops the run.
    void Write(Stream stream, std::string_view text);
    /// Writes an error line "zentrask-batch: TEXT" to standard error.
    void Error(std::string_view text);
    /// Draws line as the progress bar on standard error; "" clears it.
    void DrawProgress(const std::string& line);
    /// Puts out everything buffered.
    void Flush();

    /// True when a write failed (the run is then an error).
    [[nodiscard]] bool failed() const { return m_failed; }

  private:
    void WriteLocked(Stream stream, std::string_view text);
    void ErrorLocked(std::string_view text);
    void FlushOut();
    void ClearBar();

    std::mutex m_mutex;

    std::string m_out;
    bool m_outIsTerminal = false;
    bool m_outFailed = false;
    std::unique_ptr<platform::OutputFile> m_log;
    std::string m_logPath;
    bool m_logFailed = false;
    bool m_barShown = false;
    bool m_failed = false;
};

}  // namespace zentrask::cli
