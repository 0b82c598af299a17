// The one record of program-wide state that both windows, the engine and the helpers share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zentrask::core {

/// Display modes of the viewer, in the order of its mode list.
enum ViewMode : int16_t {
    kPureBinary = 0,
    kBinaryText = 1,
    kPureText = 2,
    kFullText = 3,
    kAutoDetect = 4,
};

/// Bits of AppState::logMask.
enum LogBit : int16_t {
    kLogFinds = 1,
    kLogReplaces = 2,
};

/// Created empty, filled by the start-up, never saved. One instance is owned by the
/// application and passed by reference. File positions and sizes are 64-bit so that files
/// over 2 GiB work; the other widths are those the user can see the limits of.
/// What tells one version of a file from another: the file (device, inode), its length and
/// its modification time in nanoseconds.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct AppState {
    // Settings and shared values.
    std::string crlf;
    bool convertAngleCodes = false;
    bool byteWildcards = false;  ///< Byte Wildcards: off at every start
    std::string logPath;
    int16_t logMask = 0;
    std::string editorName;
    std::string iniPath;
    int16_t lastUserNumber = 0;

    // Runs of the engine.
    std::string lastFind;
    bool lastFindWildcards = false;  ///< lastFind was searched with byte wildcards
    int64_t lengthDelta = 0;

    // File viewer.
    std::string viewPath;
    int64_t viewStart = 0;
    int64_t viewLength = 0;
    int16_t viewWidth = 0;
    int16_t viewMode = 0;
    int16_t viewPageSize = 0;
    std::string viewLoaded;
    /// The file as the page was read from it (nothing when the read failed); a save checks
    /// that the file is still the same.
    std::optional<FileStamp> viewStamp;
    int64_t foundOffset = 0;
};

}  // namespace zentrask::core
