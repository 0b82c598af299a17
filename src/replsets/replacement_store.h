// The named find/replace entries of the replacement file and the Replacements menu built from
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/dialogs.h"
#include "core/result.h"
#include "replsets/entry_text.h"

namespace zentrask::replsets {

inline constexpr std::string_view kSection = "Replacements";
/// A replacement file whose path holds this text (letter case counts) is the default file:
/// runs store their pair in it as "Previous" and its menu has no run-all commands.
inline constexpr std::string_view kDefaultFileName = "zentrask.ini";
/// Written into a file whose section has no keys: every CR becomes CR LF.
inline constexpr std::string_view kDefaultEntryName = "Apple-To-PC";
inline constexpr std::string_view kDefaultEntryText = "%0D==>%0D%0A";
inline constexpr std::string_view kPreviousName = "Previous";
inline constexpr std::string_view kTagReplaceAll = "DoAllReps";
inline constexpr std::string_view kTagFindAll = "DoAllFinds";
/// The section naming (NAME=1) the entries stored with byte wildcards on; they always run so.
inline constexpr std::string_view kWildcardsSection = "Wildcards";

/// One item of the menu array mnuRep. A caption "-" is a separator line, an "&" marks the
/// access key; the tag is an entry text, a run-all command or empty (New).
struct MenuItem {
    std::string caption;
    std::string tag;
    bool wildcards = false;  ///< an entry stored with byte wildcards on

    bool operator==(const MenuItem&) const = default;
};

/// The menu as a load leaves it: items[i] is mnuRep(i). Items 0 to entryCount - 1 are the
/// entries in file order, then "-", "&New", and, for any file but the default one,
/// "Replace &All of the Above" and "Find &All of the Above".
struct ReplacementMenu {
    std::vector<MenuItem> items;
    int64_t entryCount = 0;
};

/// What the store reads and talks to besides the file itself.
struct StoreContext {
    core::AppState& state;  ///< iniPath, lastUserNumber, convertAngleCodes, byteWildcards
    core::Dialogs& dialogs;
};

[[nodiscard]] bool IsDefaultFile(std::string_view iniPath);

/// One entry of a replacement file: its name (the menu caption) and its entry text.
struct StoredEntry {
    std::string name;
    std::string text;

    bool operator==(const StoredEntry&) const = default;
};

/// Every entry of the file's section "Replacements" in file order, names and texts whole, in
/// one pass over the file (after a UTF-8 byte order mark). No file or no section gives no
/// entries. Fails with the reason when the file cannot be read or is not ASCII-compatible text
/// (the kind Error::Kind::kNotAsciiText), and with ECANCELED once stopRequested returns true.
[[nodiscard]] Result<std::vector<StoredEntry>> ReadEntries(
    const std::string& iniPath, const std::function<bool()>& stopRequested = {});

/// The names, in lower case, that the file's section kWildcardsSection gives the value 1.
/// Fails as ReadEntries does.
[[nodiscard]] Result<std::vector<std::string>> ReadWildcardNames(const std::string& iniPath);

/// Creates or replaces the entry name of the section "Replacements" with text. Fails with the
/// system's error, or EINVAL for a name or text the file cannot hold.
[[nodiscard]] Result<void> WriteEntry(const std::string& iniPath, std::string_view name,
                                      std::string_view text);

/// Marks the entry name as stored with byte wildcards on (a line NAME=1 of kWildcardsSection)
/// or, with on false, takes the mark away.
[[nodiscard]] Result<void> MarkWildcards(const std::string& iniPath, std::string_view name,
                                         bool on);

/// Reads the file state.iniPath into a fresh menu holding every entry. A file without keys
/// (or no file) gets the default entry written first; a file that is not ASCII-compatible
/// text is told in a message and gives a menu without entries, and nothing is written into
/// it. Raises state.lastUserNumber to the highest N of the names
/// "USER-" N (any letter case; N outside the 16-bit range is passed over). With showMessage, tells
/// "N replacements loaded from PATH.".
[[nodiscard]] ReplacementMenu LoadReplacements(const StoreContext& context, bool showMessage);

/// Stores boxes as an entry and reloads. An empty name is a run's call: in the default file
/// the pair goes under "Previous" without asking, elsewhere nothing happens. Any other name
/// is proposed in the naming prompt ("Previous" as the next "User-" number); an empty answer
/// stores nothing. "=" of the name is written "-"; a name the file would not give back (one
/// that begins with "[" or ";", has a blank at either end, or holds a line break or a NUL)
/// is refused. The texts are written by EncodeEntry with state.convertAngleCodes, so a recall
/// runs the same bytes, and the entry's line of kWildcardsSection says state.byteWildcards (a line
/// NAME=1 with it on, none with it off). On storing, currentEntryName becomes the stored name. A
/// named entry that is refused or that the file refuses is told in a message naming it and the
/// reason; a refused "Previous" of a run stays silent. Returns the reloaded menu, or nothing when
/// nothing was stored and the menu stays as it was.
[[nodiscard]] std::optional<ReplacementMenu> SaveReplacement(const StoreContext& context,
                                                             std::string_view name,
                                                             const FindReplaceTexts& boxes,
                                                             std::string& currentEntryName);

/// Open Replacements File: asks for an "*.ini" file preset to state.iniPath, makes the answer
/// the replacement file and loads it with the count message. A cancelled dialog gives back
/// the preset, so the current file is reloaded; only an empty answer changes nothing.
[[nodiscard]] std::optional<ReplacementMenu> OpenReplacementsFile(const StoreContext& context);

}  // namespace zentrask::replsets
