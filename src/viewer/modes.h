// Choosing the display mode (with automatic detection), the row width and the display state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "viewer/page_format.h"

namespace zentrask::viewer {

/// The entries of the mode list, in the order of core::ViewMode.
inline constexpr std::array<std::string_view, 5> kModeNames = {
    "Pure Binary", "Binary/Text", "Pure Text", "Full Text", "AutoDetect"};

/// Full Text holds the whole file in the text box, which lays a long line out slowly (about
/// half a second a mebibyte when the file has no line breaks, and the page is rendered up to
/// three times when the viewer opens); a larger file is refused and shown in Pure Text instead.
inline constexpr int64_t kFullTextLimit = 2 * 1024 * 1024;

/// The message that refuses Full Text for the file at path of fileLength bytes (it is then
/// shown in Pure Text), or nothing when the file fits.
[[nodiscard]] std::optional<std::string> FullTextRefusal(std::string_view path, int64_t fileLength);
/// FullTextRefusal for the file at path as long as it is now.
[[nodiscard]] std::optional<std::string> FullTextRefusalFor(const std::string& path);

/// Where mode is Full Text and the file at path is too long for it, mode becomes Pure Text and
/// the refusal says why (FullTextRefusalFor); otherwise mode stays and nothing is returned.
[[nodiscard]] std::optional<std::string> LeaveFullTextIfTooLong(int16_t& mode,
                                                                const std::string& path);

/// Files longer than this are not re-rendered in Pure Text by AutoDetect but read again.
inline constexpr int64_t kAutoDetectKeepLimit = 10000;

/// True when the file holds a zero byte among its first 1000 bytes. A file that cannot be
/// opened gives false after "Error opening " path ":" CR LF and the system's text.
[[nodiscard]] bool LooksBinary(const std::string& path, core::Dialogs& dialogs);

/// The mode AutoDetect stands for when a page is loaded: Binary/Text for a binary file, else
/// Pure Text.
[[nodiscard]] int16_t ResolveAutoDetect(const std::string& path, core::Dialogs& dialogs);

/// The outcome of a choice in the mode list.
struct ModeChoice {
    int16_t viewMode = 0;  ///< the new ViewerState::viewMode (4 stays 4 when a reload resolves it)
    bool reload = false;   ///< run the activation sequence (read the page again)
    std::string bytes;     ///< otherwise: the page's bytes to render in the new mode
    /// Not empty: the switch is refused and the page stays as it is, edits included; the text
    /// says why.
    std::string refusal;
    /// Not empty: Full Text was refused for the file's length (FullTextRefusal's words, to be
    /// shown first) and Pure Text is chosen in its place.
    std::string fullTextRefused;
};

/// Combo1_Click without the window: oldMode is viewMode, newIndex the list's choice, text the
/// page text shown, hexState the display state. The page must be read again when entering or
/// leaving Full Text, when the text gives no bytes, when a metafile listing is shown in a
/// binary mode (its text does not give the page's bytes back), and for AutoDetect on a text
/// file longer than 10000 bytes. Otherwise the page's bytes (the text itself in Pure Text, the
/// decoded text in the binary modes) are rendered again, so that edits survive the switch.
/// A binary page whose text does not give back the bytes it shows (FindRowProblem) is not
/// switched: rendering its decoded bytes would drop or mangle them without a word. Full Text
/// for a file too long for it is Pure Text chosen, so that the page keeps its place and edits.
[[nodiscard]] ModeChoice ChooseMode(int16_t oldMode, int16_t newIndex, std::string_view text,
                                    HexState hexState, const std::string& path,
                                    core::Dialogs& dialogs);

/// The width box: the leading number rounded, when it is at least 4 before rounding (and fits 16
/// bits), which becomes viewWidth and is written back; nothing (the box and the width stay)
/// otherwise.
[[nodiscard]] std::optional<int16_t> ParseWidth(std::string_view text);

/// Toggle Hex: the next offset style, 0 -> 1 -> 2 -> 0; from the listing (3), 1.
[[nodiscard]] HexState NextHexState(HexState hexState);

/// Toggle Meta: the listing (3) on, or back to hexadecimal offsets (1).
[[nodiscard]] HexState ToggleMeta(HexState hexState);

/// Ctrl+B: the list entry to select, (index + 1) mod 2.
[[nodiscard]] int16_t CtrlBIndex(int16_t currentIndex);

}  // namespace zentrask::viewer
