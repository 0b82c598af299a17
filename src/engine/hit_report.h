// The texts a run shows and records for its hits: results lines, escaped names and log lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zentrask::platform {
class OutputFile;
}

namespace zentrask::engine {

/// Labels of the log lines, exact with their spaces.
inline constexpr std::string_view kLogFindLabel = "find   ";
inline constexpr std::string_view kLogReplaceWithLabel = "replace with  ";
inline constexpr std::string_view kLogFoundLabel = "found   ";
inline constexpr std::string_view kLogReplacedLabel = "replaced";

/// The most lines a run puts into the results list.
inline constexpr int kMaxResultLines = 1000;

/// name, TAB, position with at least 9 digits.
[[nodiscard]] std::string ResultsLine(std::string_view name, int64_t position);
/// ResultsLine added to the end of out, for a caller that writes many lines into one buffer.
void AppendResultsLine(std::string& out, std::string_view name, int64_t position);

/// How EscapedName writes the bytes of a name from 0x80 on.
enum class NameBytes {
    kText,   ///< valid UTF-8 as it is: the name reads as the user knows it
    kAscii,  ///< every such byte as "\xNN": the name's exact bytes can be got back
};

/// A file name made safe to stand in one line of output: a backslash becomes "\\", TAB, LF
/// and CR "\t", "\n" and "\r", every other control byte (DEL too) "\xNN" (two lower-case
/// hexadecimal digits), as do bytes that are not valid UTF-8 and the C1 controls (U+0080 to
/// U+009F), which a terminal may obey. So no name can split a line, fake another one or steer
/// the terminal, and every escaped name maps back to one name.
[[nodiscard]] std::string EscapedName(std::string_view name, NameBytes mode);

/// A log line with its CR LF: a header line (label, " ", display text) when position is
/// negative, else a hit line (label, " ", path, " ", 7-digit position, ": ", display text).
/// The display text is the display cells of the first 50 bytes of text. A path holding a CR
/// or LF is written as EscapedName (kText) gives it, so that it cannot fake log lines.
[[nodiscard]] std::string LogLine(std::string_view label, std::string_view path, int64_t position,
                                  std::string_view text);

/// The header line (LogLine with a negative position) of a find or replace text whose bytes
/// may hold byte wildcards under masks (as in core::BytePattern): a wildcard shows as its
/// code cell ("<??> ").
[[nodiscard]] std::string HeaderLogLine(std::string_view label, std::string_view bytes,
                                        std::string_view masks);

/// Appends LogLine(...) to the log file at logPath (created when missing). A log that cannot
/// be written loses the line and disturbs nothing.
void WriteLogLine(const std::string& logPath, std::string_view label, std::string_view path,
                  int64_t position, std::string_view text);

/// The log of one run, kept open for the run and flushed when destroyed. Opened at the first
/// line; a log that cannot be opened or written loses its lines silently.
class RunLog {
  public:
    explicit RunLog(std::string logPath);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void WriteLogLine(std::string_view label, std::string_view path, int64_t position,
                      std::string_view text);
    /// Appends a line made already (with its CR LF).
    void WriteLine(std::string_view line);

  private:
    std::string m_path;
    std::unique_ptr<platform::OutputFile> m_file;
    bool m_failed = false;
};

}  // namespace zentrask::engine
