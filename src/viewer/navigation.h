// Goto positions, the target rule and the position readout of a clicked byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "viewer/page_format.h"
#include "viewer/viewer_state.h"

namespace zentrask::viewer {

inline constexpr std::string_view kGotoPrompt = "File position to go to (or '=...' for find)?";
inline constexpr std::string_view kGotoTitle = "Goto";

/// The 1-based position of the last occurrence of part in text; 0 when part is empty or absent.
[[nodiscard]] int64_t FindLast(std::string_view text, std::string_view part);

/// The position a Goto text names (0 or less: none). Without "+", "-" or ".": the number read
/// (decimal or &H hexadecimal). Exactly "+" or "-": foundOffset plus or minus pageSize.
/// Otherwise split at the first "+" (else at the first "-") into trimmed parts, an empty
/// left part standing for foundOffset, and add (subtract) the right part evaluated whole:
/// 10-2-3 is 10 - (2 - 3) = 11. A part with only "." is 512 times the number after a
/// leading "." (a block number), or 0 when the "." is not in front.
[[nodiscard]] int64_t ParsePosition(std::string_view text, int64_t foundOffset, int64_t pageSize);

/// The Goto box's default: "&H" hexadecimal "&" in display states 1 to 3, decimal in state 0.
/// A position the number reader would take back as a negative 32-bit value is written in
/// decimal in every state, so the default always leads back to itself.
[[nodiscard]] std::string GotoDefaultText(int64_t foundOffset, HexState hexState);

/// What the Goto box asked for.
struct GotoRequest {
    enum class Kind { kNothing, kFind, kPosition } kind = Kind::kNothing;
    std::string findText;  ///< kFind: the text after "="
    int64_t position = 0;  ///< kPosition: ParsePosition of the answer (may be out of range)
};

/// Asks the Goto question (and, for a lone "=", again with "=" and the last find text).
/// An empty answer asks for nothing.
[[nodiscard]] GotoRequest AskGoto(core::Dialogs& dialogs, const ViewerState& state,
                                  std::string_view lastFind, HexState hexState);

/// Goes to position when it lies within the file (1 to fileLength): foundOffset = position and
/// the page starts two rows before it (at 1 when that is not after the start). Returns whether
/// it moved; otherwise nothing changes.
bool GoToPosition(ViewerState& state, int64_t position, int64_t fileLength);

/// A stretch of a page text: the 0-based character index of its start and its length.
struct TextSpan {
    int64_t index = 0;
    int64_t length = 0;
};

/// Where the length bytes from the 1-based file position lie in a page text just rendered
/// from viewStart (FormatPage with width, mode and hexState), length cut at the page's end:
/// text modes, the characters themselves; binary modes, from the first byte's cell to the
/// last one's, without its trailing blank. Nothing when the position is not on the page or
/// the page is a metafile listing (whose rows are records).
[[nodiscard]] std::optional<TextSpan> BytesSpan(std::string_view text, int64_t viewStart,
                                                int16_t width, int16_t mode, HexState hexState,
                                                int64_t position, int64_t length);

/// The readout shown for a click at the 0-based character index caret of a page text.
/// Binary modes, states 0 to 2: the file position of the clicked cell, "0x" and hexadecimal in
/// states 1 and 2, decimal in state 0. State 3: the clicked row's offset (its cells are
/// records, not the row's bytes). Text modes: viewStart + caret, the position of the byte at
/// the caret, since each character there is one byte.
[[nodiscard]] std::string PositionReadout(std::string_view text, int64_t caret, int16_t mode,
                                          HexState hexState, int64_t viewStart);

}  // namespace zentrask::viewer
