// The program's settings, which both windows, the engine and the helpers read.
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

/// What tells one version of a file from another: the file (device, inode), its length and
/// its modification time in nanoseconds.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The settings chosen at start-up and through the menus, and the few values that outlive an
/// operation. Created empty, filled by the start-up, never saved. One instance is owned by the
/// application and passed by reference. What a run finds is in its summary, what the viewer
/// shows in viewer::ViewerState.
struct AppState {
    bool convertAngleCodes = false;
    bool byteWildcards = false;  ///< Byte Wildcards: off at every start
    std::string logPath;
    int16_t logMask = 0;
    std::string editorName;
    std::string iniPath;
    int16_t lastUserNumber = 0;
    /// The find text of the last run, as typed: the default of the viewer's find.
    std::string lastFind;
    bool lastFindWildcards = false;  ///< lastFind was searched with byte wildcards
};

}  // namespace zentrask::core
