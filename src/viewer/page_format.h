// What every display mode shows of a page's bytes, and the bytes a binary-mode page text names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentrask::viewer {

/// Display states of the binary modes (the viewer's hexState).
enum HexState : int16_t {
    kDecimalOffsets = 0,
    kHexOffsets = 1,
    kHexBlockOffsets = 2,
    kMetafileListing = 3,
};

/// The offset column of a row starting at the 1-based position: state 0 decimal with at
/// least six digits (001000); states 1 and 3 upper-case hexadecimal with at least six digits
/// (0003E8); state 2 those followed by "." and the 512-byte block number in hexadecimal
/// (0003E8.1).
[[nodiscard]] std::string OffsetColumn(int64_t position, HexState hexState);

/// The text of a page. Text modes (2, 3): the bytes themselves (the page box shows each one).
/// Binary modes (0, 1): rows of width bytes (100 and the metafile listing in state 3), each
/// the offset column, ": " and one five-character cell per byte, printable bytes as
/// characters in mode 1; CR LF ends every full row. A width below 1 is taken as 1.
[[nodiscard]] std::string FormatPage(std::string_view bytes, int64_t start, int16_t width,
                                     int16_t mode, HexState hexState);

/// The bytes a binary-mode page text describes: per row, the text up to its first ":" is
/// dropped and the rest of the row is read as angle codes and characters. A row holding a
/// malformed angle code is taken as typed.
[[nodiscard]] std::string DecodePage(std::string_view text);

/// The offset column (as typed) of the first row that holds a malformed angle code, a
/// "<XY>" cell whose XY are not two upper-case hexadecimal digits, which DecodePage would
/// take as typed characters; nothing when every row is sound.
[[nodiscard]] std::optional<std::string> FindMalformedRow(std::string_view text);

/// The first line of a binary-mode page text that has no ":" (named by its first word): a
/// row whose colon was deleted, or the rest of a row that a typed line break cut off.
/// DecodePage would take such a line for the next row's offset column and drop its bytes.
[[nodiscard]] std::optional<std::string> FindRowWithoutColon(std::string_view text);

/// A cell of a Pure Binary page that is not an angle code, and the row (offset column as
/// typed) that holds it.
struct RowCell {
    std::string row;
    std::string cell;
};

/// The first cell of a Pure Binary page text that is not an angle code "<XY>" of two
/// upper-case hexadecimal digits. In Pure Binary every byte is shown as a code, so any other
/// token is a typing mistake that DecodePage would write as its characters.
[[nodiscard]] std::optional<RowCell> FindNonCodeCell(std::string_view text);

/// Why a binary-mode page text (shown in mode) does not give back the bytes it shows, naming
/// the row and how to mend it (an imperative without its end, such as "... Correct it"): a row
/// without its colon, a malformed angle code, or in Pure Binary a cell that is no angle code.
/// Nothing when the text is sound.
[[nodiscard]] std::optional<std::string> FindRowProblem(std::string_view text, int16_t mode);

}  // namespace zentrask::viewer
