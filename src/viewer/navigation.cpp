// Goto positions, the target rule and the position readout of a clicked byte.
#include "viewer/navigation.h"

#include <algorithm>
#include <limits>

#include "core/byte_notation.h"
#include "core/number_reader.h"
#include "core/text_helpers.h"
#include "viewer/page_format.h"

namespace zentrask::viewer {
namespace {

// A block number typed after "." is multiplied by this, so ".3" names position 1536.
constexpr int64_t kBlockBytes = 512;
// A cell and its trailing blank together: within a row, the cells start five characters apart.
constexpr int64_t kCellWidth = 5;

// A value that RoundToInt64 cannot give becomes 0, which ParsePosition's callers read as no
// position.
int64_t WholeNumber(double value) {
    return core::RoundToInt64(value).value_or(0);
}

// Sums that leave the 64-bit range name no position.
bool AddChecked(int64_t& total, int64_t sign, int64_t value) {
    // The product is checked as well as the sum, since negating the lowest 64-bit value overflows.
    // After a failure total may hold a wrapped value, so the caller must drop it.
    int64_t term = 0;
    return !__builtin_mul_overflow(sign, value, &term) &&
           !__builtin_add_overflow(total, term, &total);
}

}  // namespace

// Counting from 1 leaves 0 free to mean "not found". For CR LF the result is also the 0-based
// index of the LF, which PositionReadout relies on.
int64_t FindLast(std::string_view text, std::string_view part) {
    if (part.empty())
        return 0;
    const size_t found = text.rfind(part);
    return found == std::string_view::npos ? 0 : static_cast<int64_t>(found) + 1;
}

int64_t ParsePosition(std::string_view text, int64_t foundOffset, int64_t pageSize) {
    // A sum is split at its first operator and its right part is evaluated whole, so the chain
    // is walked from the left, each left part added with the sign its operators give the rest.
    std::string rest(text);
    int64_t total = 0;
    // The sign the next part is added with. In 10-2-3 it is +1 for 10, -1 for 2 and +1 again for
    // 3, giving 11.
    int64_t sign = 1;
    for (;;) {
        int64_t value = 0;
        if (rest.find_first_of("+-.") == std::string::npos) {
            value = WholeNumber(core::ReadNumber(rest));
        } else if (rest == "+") {
            // A lone "+" or "-" is tested before the split, which would otherwise take it for an
            // operator with an empty left part. It can also be the tail of a chain: "5++" is 5
            // plus (foundOffset + pageSize).
            value = foundOffset + pageSize;
        } else if (rest == "-") {
            value = foundOffset - pageSize;
        } else if (rest.find_first_of("+-") != std::string::npos) {
            // "+" is split before "-", so 10-2+3 has the left part "10-2" (8) and gives 11. A left
            // part holds no "+", and after a split at "-" no operator at all, which keeps the
            // recursion two levels deep at most.
            const bool plus = rest.find('+') != std::string::npos;
            const std::string left = core::PopToken(rest, plus ? "+" : "-");
            const int64_t leftValue =
                left.empty() ? foundOffset : ParsePosition(left, foundOffset, pageSize);
            if (!AddChecked(total, sign, leftValue))
                return 0;
            // A "-" applies to the whole remainder, so it turns the sign of every part that
            // follows until the next "-" turns it back.
            if (!plus)
                sign = -sign;
            continue;
        } else if (rest.front() == '.') {
            // With "." elsewhere in the part, value stays 0 but the sum goes on: "10+1.5" is 10.
            value = WholeNumber(kBlockBytes * core::ReadNumber(std::string_view(rest).substr(1)));
        }
        return AddChecked(total, sign, value) ? total : 0;
    }
}

std::string GotoDefaultText(int64_t foundOffset, HexState hexState) {
    // The cast to unsigned below would turn a negative offset into a huge hexadecimal number, so
    // it is written in decimal too.
    if (hexState == kDecimalOffsets || foundOffset < 0 ||
        foundOffset > std::numeric_limits<int32_t>::max()) {
        return std::to_string(foundOffset);
    }
    return "&H" + core::UpperHex(static_cast<uint64_t>(foundOffset)) + "&";
}

GotoRequest AskGoto(core::Dialogs& dialogs, const ViewerState& state, std::string_view lastFind,
                    HexState hexState) {
    std::string answer =
        dialogs.Input(kGotoPrompt, kGotoTitle, GotoDefaultText(state.foundOffset, hexState));
    // A second lone "=" is not asked about again: it becomes a find request with an empty text.
    if (answer == "=")
        answer = dialogs.Input(kGotoPrompt, kGotoTitle, "=" + std::string(lastFind));
    GotoRequest request;
    // This must come before front(), which needs at least one character.
    if (answer.empty())
        return request;
    if (answer.front() == '=') {
        request.kind = GotoRequest::Kind::kFind;
        request.findText = answer.substr(1);
        return request;
    }
    request.kind = GotoRequest::Kind::kPosition;
    // No range check here: GoToPosition refuses what lies outside the file.
    request.position = ParsePosition(answer, state.foundOffset, state.viewPageSize);
    return request;
}

bool GoToPosition(ViewerState& state, int64_t position, int64_t fileLength) {
    // Tested before any assignment, so a refused position leaves the state untouched. In an empty
    // file every position is refused.
    if (position < 1 || position > fileLength)
        return false;
    state.foundOffset = position;
    const int64_t twoRows = 2 * static_cast<int64_t>(state.viewWidth);
    // With rows of 16 bytes, position 100 starts the page at 68, while position 20 starts it at 1.
    state.viewStart = position > twoRows ? position - twoRows : 1;
    return true;
}

std::optional<TextSpan> BytesSpan(std::string_view text, int64_t viewStart, int16_t width,
                                  int16_t mode, HexState hexState, int64_t position,
                                  int64_t length) {
    // The byte's 0-based index within the page; a negative one lies before the page.
    const int64_t first = position - viewStart;
    if (first < 0)
        return std::nullopt;
    length = std::max<int64_t>(length, 0);
    if (mode >= 2) {
        const auto size = static_cast<int64_t>(text.size());
        if (first >= size)
            return std::nullopt;
        return TextSpan{first, std::min(length, size - first)};
    }
    if (hexState == kMetafileListing)
        return std::nullopt;
    // The same lower limit as in FormatPage, so both cut rows alike and the division below cannot
    // be by zero.
    const int64_t rowBytes = std::max<int16_t>(width, 1);
    // The text index of the cell of the byte at page index byte, when the page has it.
    const auto cellAt = [&](int64_t byte) -> std::optional<int64_t> {
        size_t rowStart = 0;
        // Rows are found by their line breaks, not by a computed length, because the offset column
        // varies in width.
        for (int64_t row = byte / rowBytes; row > 0; --row) {
            const size_t lineEnd = text.find(core::kCrLf, rowStart);
            if (lineEnd == std::string_view::npos)
                return std::nullopt;
            rowStart = lineEnd + core::kCrLf.size();
        }
        const size_t colon = text.find(':', rowStart);
        if (colon == std::string_view::npos)
            return std::nullopt;
        // With 8 bytes a row, page byte 10 is in row 1, column 2. If that row's colon is at index
        // 6, its cell starts 6 + 2 + 10 = 18 characters into the row.
        const int64_t cell = static_cast<int64_t>(colon) + 2 + byte % rowBytes * kCellWidth;
        // Four characters must be there; the trailing blank may be missing at the end of the text.
        if (cell + kCellWidth - 1 > static_cast<int64_t>(text.size()))
            return std::nullopt;
        return cell;
    };
    const std::optional<int64_t> start = cellAt(first);
    if (!start)
        return std::nullopt;
    if (length == 0)
        return TextSpan{*start, 0};
    // The last byte on the page, when the stretch runs past its end.
    int64_t last = first + length - 1;
    std::optional<int64_t> end = cellAt(last);
    // Stepping back ends at first at the latest, whose cell is known to exist, so end holds a
    // value below.
    while (!end && last > first)
        end = cellAt(--last);
    // Three cells starting at index 8 end with the one at 18: 18 + 5 - 1 - 8 = 14, three times
    // five less the last blank.
    return TextSpan{*start, *end + kCellWidth - 1 - *start};
}

std::string PositionReadout(std::string_view text, int64_t caret, int16_t mode, HexState hexState,
                            int64_t viewStart) {
    if (caret < 0)
        caret = 0;
    if (mode >= 2)
        return std::to_string(viewStart + caret);
    // The character at the caret is included, so a caret on the LF already counts as past the line
    // break.
    const std::string_view upToCaret = text.substr(0, static_cast<size_t>(caret) + 1);
    int64_t lineBreak = FindLast(upToCaret, core::kCrLf);
    // A break imagined just before the text: caret - lineBreak is then the 1-based column in the
    // first row as in all others.
    if (lineBreak == 0)
        lineBreak = -1;
    const auto rowStart = static_cast<size_t>(lineBreak + 1);
    std::string_view row = rowStart < text.size() ? text.substr(rowStart) : std::string_view{};
    row = row.substr(0, row.find(core::kCrLf));
    // The offset column reaches up to the row's colon wherever it ends: it grows past six
    // digits with the position, and the block number of state 2 adds more.
    const size_t colon = row.find(':');
    const std::string_view head = colon == std::string_view::npos ? row : row.substr(0, colon);
    // Counted from 1 like the caret's column, with 0 for a row without a colon.
    const int64_t colonAt = colon == std::string_view::npos ? 0 : static_cast<int64_t>(colon) + 1;
    int64_t offset = 0;
    switch (hexState) {
        case kDecimalOffsets:
            offset = WholeNumber(core::ReadNumber(head));
            break;
        case kHexBlockOffsets:
            // The block number after "." is cut off and the rest marked as hexadecimal for the
            // number reader: "0003E8.1" becomes "&H0003E8&", which is 1000.
            offset = WholeNumber(
                core::ReadNumber("&H" + std::string(head.substr(0, head.find('.'))) + "&"));
            break;
        default:
            offset = WholeNumber(core::ReadNumber("&H" + std::string(head) + "&"));
            break;
    }
    if (hexState == kMetafileListing)
        return std::to_string(offset);
    // In the row "000001: ..." a click 18 characters in has column 19, and (19 - 7 - 2) / 5 = 2
    // gives position 3. The division maps all five characters of a cell to one byte.
    const int64_t position = offset + ((caret - lineBreak) - colonAt - 2) / kCellWidth;
    if (hexState == kDecimalOffsets)
        return std::to_string(position);
    return "0x" + core::UpperHex(static_cast<uint64_t>(position));
}

}  // namespace zentrask::viewer
