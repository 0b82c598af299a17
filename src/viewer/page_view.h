// One render of the viewer: the page size, the page read from the file, and everything the
// window shows around it (legend, range label, caption, scroll bar).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "viewer/page_format.h"
#include "viewer/viewer_state.h"

namespace zentrask::viewer {

/// The legend of the angle codes, shown in the binary modes.
inline constexpr std::string_view kLegend = "<20>=space <0D>=CR <0A>=LF <09>=TAB";
/// The page size the loader uses when the size worked out from the window is 0.
inline constexpr int16_t kFallbackPageSize = 256;

/// Bytes per page for a text box heightTwips high. Binary modes (0, 1): a quarter of a tenth
/// of the height, lowered to whole rows of width bytes, times four, so that a scroll step is
/// whole rows (0 when a row is wider than a step). Other modes: half the height, at most 32767.
[[nodiscard]] int16_t PageSize(double heightTwips, int16_t width, int16_t mode);

/// The 16-bit scroll bar of a file. A bar unit is stepsPerUnit scroll steps (a step is a quarter
/// page): 1 while the file has at most 32767 steps, so that the bar counts steps; for larger
/// files as many as make the whole file fit the bar's range.
struct ScrollBarSetting {
    int16_t maximum = 0;
    int16_t value = 0;
    int64_t step = 1;          ///< bytes per step
    int64_t lastStep = 0;      ///< file length div step
    int64_t stepsPerUnit = 1;  ///< steps per bar unit
};

/// The bar for a page starting at viewStart: maximum = (length - 1) div step, the step whose
/// page holds the file's last byte, and value = viewStart div step, both divided by
/// stepsPerUnit. A page size below 4 counts as a step of one byte.
[[nodiscard]] ScrollBarSetting ScrollBarFor(int64_t fileLength, int64_t viewStart,
                                            int16_t pageSize);

/// The page start for a bar the user moved to value: step * stepsPerUnit * value + 1. The page
/// moves only when this lies within the file.
[[nodiscard]] int64_t ScrollBarTarget(const ScrollBarSetting& bar, int value);

/// The page start for PageUp (direction -1) or PageDown (+1): one step on the bar (its value
/// barValue moved by one unit while a unit is one step; one step from viewStart otherwise,
/// so that every page of a large file can be reached by keys). Nothing when the step would
/// leave the bar's range: the key then does nothing at all, not even ask to save.
[[nodiscard]] std::optional<int64_t> StepKeyTarget(const ScrollBarSetting& bar, int barValue,
                                                   int64_t viewStart, int direction);

/// The window caption: "PATH (N bytes)", or the path alone when the length is not known.
[[nodiscard]] std::string CaptionText(std::string_view path, std::optional<int64_t> fileLength);

/// "0x%08X-0x%08X (a-b)" for the page of viewLength bytes from viewStart, b = a + length - 1;
/// a position of more than eight hexadecimal digits is written whole.
[[nodiscard]] std::string RangeLabel(int64_t viewStart, int64_t viewLength);

/// Reads the page from start (1 in Full Text, which reads the whole file; a start below 1 is
/// taken as 1) of state.viewPageSize bytes (256 when it is 0, which it then becomes), in Pure
/// Text with one more byte when the page ends in a CR that the file follows, and (where the
/// locale's encoding is UTF-8) with the rest of a UTF-8 sequence that its end cuts, sets
/// state.viewLength and state.viewStamp (the file as read) and returns FormatPage of the bytes.
/// Nothing when the file cannot be opened or read; the failure has been told through dialogs,
/// viewLength keeps its value and viewStamp is emptied.
[[nodiscard]] std::optional<std::string> LoadPage(ViewerState& state, core::Dialogs& dialogs,
                                                  const std::string& path, int64_t& start,
                                                  int16_t width, int16_t mode, HexState hexState);

/// What a render puts into the window.
struct PageView {
    std::string text;  ///< Text1
    bool loaded = false;
    std::string legend{kLegend};  ///< Label1
    bool legendVisible = false;
    bool scrollBarVisible = true;
    ScrollBarSetting scrollBar;  ///< HScroll1 (set with the marker that blocks its handler)
    std::string caption;
    std::string rangeLabel;  ///< Label2
};

/// ShowPage: sets state.viewPageSize from the text box height, loads the page of
/// state.viewPath at state.viewStart in state.viewMode, sets state.viewLoaded (the page
/// decoded in the binary modes, the text in the text modes) and returns what to show. After a
/// failed load the page is empty, the range label describes an empty page at viewStart, and
/// the caption and bar describe the file as far as its length can be learnt.
[[nodiscard]] PageView ShowPage(ViewerState& state, core::Dialogs& dialogs, double heightTwips,
                                HexState hexState);

}  // namespace zentrask::viewer
