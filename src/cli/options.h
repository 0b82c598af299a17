// The command line of zentrask-batch: its subcommands, options and help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentrask::cli {

enum class Command { kFind, kReplace, kRun, kDump, kWmf, kUndo };

/// Whether the progress bar is drawn: by default only when standard error is a terminal.
enum class ProgressMode { kAuto, kOn, kOff };

/// Everything the command line asked for. Fields that a subcommand does not take keep their
/// defaults.
struct BatchOptions {
    Command command = Command::kFind;

    // find, replace, run
    std::string spec;
    std::string findText;
    std::string replaceText;
    /// replace -e: FIND, REPLACE, FIND, REPLACE, ... (each pair a pass of its own, in order)
    std::vector<std::string> pairs;
    std::string scriptPath;  ///< run: the INI replacement script
    bool includeSubdirs = false;
    bool hidden = false;       ///< walks take in hidden files and folders
    bool followLinks = false;  ///< walks follow symbolic links
    bool matchCase = true;     ///< false: typed letters a-z match A-Z
    bool angleCodes = true;
    bool wildcards = false;  ///< find, replace: "%??" and its kin are byte wildcards
    bool dryRun = false;
    bool skipBinary = false;  ///< leave out files that look binary
    bool keepMtime = false;   ///< rewritten files keep their modification time
    bool findOnly = false;    ///< run: every entry as a find
    std::vector<std::string> excludes;
    std::string filesFrom;  ///< the list of names to work on in place of SPEC ("-": standard input)
    bool nulNames = false;  ///< -0: the list's names and the output's end in a zero byte
    bool paths = false;     ///< names from the current folder, not from the listed folder
    std::vector<std::string> globs;  ///< -g, in the order given
    std::string backupSuffix;        ///< empty: no backup
    std::string journalPath;         ///< replace, run: the journal to write; empty: none
    std::string logPath;             ///< empty: no log
    bool json = false;
    bool diff = false;           ///< each hit's old and new rows and each file's unified diff
    int64_t diffLines = 50;      ///< the most lines of a file's unified diff
    bool quiet = false;          ///< nothing on standard output and no closing count
    bool stats = false;          ///< the closing count on standard error
    bool countPerFile = false;   ///< NAME<TAB>HITS per file in place of the hit lines
    bool filesWithHits = false;  ///< the names of the files with hits in place of the hit lines
    ProgressMode progress = ProgressMode::kAuto;
    unsigned jobs = 0;  ///< 0: one per processor

    // dump, wmf, undo
    std::string inputPath;
    std::string outputPath;  ///< empty: standard output
    int integerSize = 4;
    int columns = 1;
};

/// What parsing ended with: options to run, or an exit status after help, the version or a
/// usage error has been printed.
struct ParsedCommandLine {
    std::optional<BatchOptions> options;
    int exitStatus = 0;
};

/// Parses argv. Prints help and version texts to standard output and usage errors to standard
/// error itself, since there is nothing else a caller could do with them.
[[nodiscard]] ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace zentrask::cli
