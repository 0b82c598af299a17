// What every display mode shows of a page's bytes, and the bytes a binary-mode page text names.
#include "viewer/page_format.h"

#include "core/app_state.h"
#include "core/byte_notation.h"
#include "core/text_helpers.h"
#include "dumps/metafile_listing.h"

namespace zentrask::viewer {
namespace {

// Divides a position into its block number: 511 is in block 0, 512 and 1000 are in block 1.
constexpr int64_t kBlockBytes = 512;

// Walks the rows of a page text as cutting it with PopToken would, first at ":" (the offset
// column), then at CR LF (the cells), without copying the rest of the text at every row.
template <typename Visit>
void ForEachRow(std::string_view text, Visit visit) {
    std::string_view rest = text;
    while (!rest.empty()) {
        // The colon is sought in all the remaining text, not just the current line. A line without
        // one therefore merges into the next row's offset, which is why FindRowProblem calls
        // FindRowWithoutColon first.
        const size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            return;  // a row without its colon is dropped
        const std::string_view offset = core::TrimSpacesView(rest.substr(0, colon));
        rest = core::TrimSpacesView(rest.substr(colon + 1));
        const size_t lineEnd = rest.find(core::kCrLf);
        std::string_view cells;
        // The last row may end without CR LF; emptying rest then ends the walk after this visit.
        if (lineEnd == std::string_view::npos) {
            cells = rest;
            rest = {};
        } else {
            cells = core::TrimSpacesView(rest.substr(0, lineEnd));
            rest = core::TrimSpacesView(rest.substr(lineEnd + core::kCrLf.size()));
        }
        // The visitor returns false to stop at the row it was looking for.
        if (!visit(offset, cells))
            return;
    }
}

// Byte 31 is the placeholder through which the splitting rewrites "<", so it splits like "<".
bool SplitsTokens(char c) {
    return c == ' ' || c == '<' || c == '>' || c == '\x1f';
}

// The cell splitting of DecodeAngleCodes puts a break before every "<" and after every ">",
// so "<XY>" is a token of its own exactly when X and Y are neither blanks nor brackets.
bool HoldsMalformedCode(std::string_view cells) {
    // A code is four characters long, so the window stops where fewer than four remain.
    for (size_t i = 0; i + 3 < cells.size(); ++i) {
        if (cells[i] != '<' || cells[i + 3] != '>')
            continue;
        if (SplitsTokens(cells[i + 1]) || SplitsTokens(cells[i + 2]))
            continue;
        // A negative value means the two characters are not a valid code: "<0G>" is malformed,
        // while "<0D>" passes.
        if (core::HexValue(cells.substr(i + 1, 2)) < 0)
            return true;
    }
    return false;
}

}  // namespace

std::string OffsetColumn(int64_t position, HexState hexState) {
    switch (hexState) {
        case kDecimalOffsets:
            return core::ZeroPadded(position, 6);
        case kHexBlockOffsets:
            return dumps::HexOffsetColumn(position) + "." +
                   core::UpperHex(static_cast<uint64_t>(position / kBlockBytes));
        // Plain hexadecimal offsets and the metafile listing share this form.
        default:
            return dumps::HexOffsetColumn(position);
    }
}

std::string FormatPage(std::string_view bytes, int64_t start, int16_t width, int16_t mode,
                       HexState hexState) {
    if (mode >= 2)
        return std::string(bytes);
    const bool showPrintable = mode == 1;
    if (hexState == kMetafileListing)
        return dumps::ListMetafileRecords(bytes, start, showPrintable);
    // Besides honouring the minimum width, this keeps the loop below advancing: a step of 0 would
    // never end.
    const size_t chunk = width < 1 ? 1 : static_cast<size_t>(width);
    std::string text;
    // An estimate that avoids repeated growth: five characters a byte, and twelve a row for the
    // offset column, ": " and the line break. A longer column merely makes the string grow.
    text.reserve(bytes.size() * 5 + (bytes.size() / chunk + 1) * 12);
    int64_t position = start;
    // From start 1 with width 8, twenty bytes give rows at 1, 9 and 17, the last with four cells.
    // An empty page gives an empty text.
    for (size_t next = 0; next < bytes.size(); next += chunk) {
        text += OffsetColumn(position, hexState);
        text += ": ";
        // The loop adds no line break itself, so the CR LF of a full row has to come from this
        // call, which is told the full row width besides the row's bytes.
        text +=
            core::BytesToDisplay(bytes.substr(next, chunk), static_cast<int>(chunk), showPrintable);
        position += static_cast<int64_t>(chunk);
    }
    return text;
}

std::string DecodePage(std::string_view text) {
    std::string bytes;
    // The offset column is ignored, so editing it changes no bytes; the order of the rows alone
    // decides where the bytes go.
    ForEachRow(text, [&bytes](std::string_view, std::string_view cells) {
        bytes += core::DecodeAngleCodes(cells);
        return true;
    });
    return bytes;
}

std::optional<std::string> FindMalformedRow(std::string_view text) {
    std::optional<std::string> found;
    ForEachRow(text, [&found](std::string_view offset, std::string_view cells) {
        if (!HoldsMalformedCode(cells))
            return true;
        // The offset is a view into the page text, so it is copied for the caller.
        found = std::string(offset);
        return false;
    });
    return found;
}

std::optional<std::string> FindRowWithoutColon(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        // Lines are cut at CR LF before the colon is looked for, the reverse of ForEachRow, so a
        // line lacking its colon stands out instead of joining the next row.
        const size_t lineEnd = rest.find(core::kCrLf);
        const std::string_view line = core::TrimSpacesView(rest.substr(0, lineEnd));
        rest = lineEnd == std::string_view::npos ? std::string_view()
                                                 : rest.substr(lineEnd + core::kCrLf.size());
        // Blank lines are let through, since they hold no bytes to lose.
        if (!line.empty() && line.find(':') == std::string_view::npos)
            return std::string(line.substr(0, line.find(' ')));
    }
    return std::nullopt;
}

std::optional<RowCell> FindNonCodeCell(std::string_view text) {
    std::optional<RowCell> found;
    ForEachRow(text, [&found](std::string_view offset, std::string_view cells) {
        // Cut as DecodeAngleCodes cuts: at blanks, before every "<" and after every ">".
        std::string tokens(cells);
        // The added blanks fall outside the brackets, so a code stays whole: "<41><42>" splits
        // into "<41>" and "<42>".
        core::ReplaceAll(tokens, "<", " <");
        core::ReplaceAll(tokens, ">", "> ");
        std::string_view rest = tokens;
        while (!rest.empty()) {
            const size_t blank = rest.find(' ');
            const std::string_view token = rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
            // Neighbouring blanks, typed or just added, give empty tokens that are no cells.
            if (token.empty())
                continue;
            // The length is tested first, so the bracket and digit tests work on exactly four
            // characters.
            const bool code = token.size() == 4 && token.front() == '<' && token.back() == '>' &&
                              core::HexValue(token.substr(1, 2)) >= 0;
            if (!code) {
                // Both parts are copied, as the token points into a local string that ends with
                // this visit.
                found = RowCell{std::string(offset), std::string(token)};
                return false;
            }
        }
        return true;
    });
    return found;
}

std::optional<std::string> FindRowProblem(std::string_view text, int16_t mode) {
    // This check comes first because the two others walk with ForEachRow, which pairs cells with
    // the right offset only when every row has its colon.
    if (const std::optional<std::string> row = FindRowWithoutColon(text)) {
        return "the row \"" + *row +
               "\" has no \":\" after its offset column, so its bytes would be lost. Put the "
               "colon back (or join the line to the row it was cut from)";
    }
    if (const std::optional<std::string> row = FindMalformedRow(text)) {
        return "the row \"" + *row +
               "\" holds an angle code that is not two upper-case hexadecimal digits between "
               "\"<\" and \">\". Correct it (for example <0D>)";
    }
    // Binary/Text is exempt because it shows printable bytes as plain characters. The returned
    // text has no full stop, so that SavePage can append " and save again."
    if (mode == core::kPureBinary) {
        if (const std::optional<RowCell> found = FindNonCodeCell(text)) {
            return "in Pure Binary every cell is an angle code such as <41>, and the row \"" +
                   found->row + "\" holds \"" + found->cell + "\". Correct it";
        }
    }
    return std::nullopt;
}

}  // namespace zentrask::viewer
