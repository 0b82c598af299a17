// The Windows Metafile record listing the viewer shows in place of byte rows.
#include "dumps/metafile_listing.h"

#include <algorithm>
#include <array>

#include "core/byte_notation.h"
#include "core/text_helpers.h"

namespace zentrask::dumps {
namespace {

// Scans a block of bytes row by row and guesses where metafile records begin, from the zero bytes
// that follow a small record size. A row with such a record is printed decoded, through the
// function table, and any other row as plain display cells. Each pass consumes either the whole
// row or everything up to the end of the record, so rows start where the previous one stopped and
// not at fixed multiples.
struct KnownFunction {
    uint16_t number;
    std::string_view name;
    bool showsCoordinates;
};

// Names may have at most kNameWidth characters, or the padding computed from them would wrap
// around. The array size must match the entries: a spare, zero-filled one would match function
// number 0 with an empty name.
constexpr std::array<KnownFunction, 16> kFunctions = {{
    {0x0521, "TEXTOUT", false},
    {0x0213, "LINETO", true},
    {0x0214, "MOVETO", true},
    {0x01F0, "DELETEOBJ", false},
    {0x012D, "SELECTOBJ", false},
    {0x0104, "SETROP2", false},
    {0x0201, "SETBKCOLR", false},
    {0x0102, "SETBKMODE", false},
    {0x0209, "SETTXTCLR", false},
    {0x020A, "SETTXTJUS", false},
    {0x0626, "ESCAPE", false},
    {0x00F7, "CREATEPAL", false},
    {0x00F8, "CREATBRSH", false},
    {0x02FA, "CREATPENI", false},
    {0x02FB, "CREATFNTI", false},
    {0x02FC, "CREATEBRI", false},
}};

constexpr int kNameWidth = 10;
constexpr int kCoordinateDigits = 6;
constexpr std::string_view kCoordinateGap = "    ";
// Bytes of a record that lie beyond the row are read as blanks.
constexpr unsigned char kMissingByte = 0x20;

unsigned char ByteAt(std::string_view row, size_t index) {
    return index < row.size() ? static_cast<unsigned char>(row[index]) : kMissingByte;
}

uint16_t WordAt(std::string_view row, size_t index) {
    // Low byte first: 13 02 gives 0x0213. A word wholly past the row reads as 0x2020, which
    // matches no table entry but would show as 8224 for a coordinate.
    return static_cast<uint16_t>(ByteAt(row, index) | (ByteAt(row, index + 1) << 8));
}

// The table is matched on the low 12 bits only: a function number that differs above them
// is taken as the same record.
const KnownFunction* LookUp(uint16_t number) {
    for (const KnownFunction& function : kFunctions) {
        if ((function.number & 0x0FFF) == (number & 0x0FFF))
            return &function;
    }
    return nullptr;
}

}  // namespace

std::string HexOffsetColumn(int64_t position) {
    return core::UpperHex(static_cast<uint64_t>(position), 6);
}

std::string ListMetafileRecords(std::string_view bytes, int64_t start, bool showPrintable) {
    // The explicit length is needed, because a view built from the literal alone would end at its
    // first zero byte.
    static constexpr std::string_view kZeroRun("\0\0\0", 3);
    std::string out;
    int64_t position = start;
    size_t next = 0;
    while (next < bytes.size()) {
        const std::string_view row = bytes.substr(next, kMetafileRowBytes);
        out += HexOffsetColumn(position);
        const size_t run = row.find(kZeroRun);
        // A record starts with its size as four little-endian bytes, so a size below 256 words is
        // one byte followed by three zeros. The smallest record has 3 words: the size and the
        // function number. Only the first run in the row is tried, and one at index 0 has no size
        // byte before it.
        if (run == std::string_view::npos || run == 0 ||
            static_cast<unsigned char>(row[run - 1]) < 3) {
            out += ": ";
            out += core::BytesToDisplay(row, kMetafileRowBytes, showPrintable);
            out += core::kCrLf;
            position += static_cast<int64_t>(row.size());
            next += row.size();
            continue;
        }
        const size_t record = run - 1;
        const int words = static_cast<unsigned char>(row[record]);
        out += " = ";
        out += core::ZeroPadded(words, 2);
        out += ' ';
        // The function number follows the four size bytes. For 05 00 00 00 13 02 it is 0x0213,
        // LINETO, with 5 words or 10 bytes in all.
        if (const KnownFunction* function = LookUp(WordAt(row, record + 4))) {
            out += function->name;
            out.append(static_cast<size_t>(kNameWidth) - function->name.size(), ' ');
            if (function->showsCoordinates) {
                for (size_t parameter : {record + 6, record + 8}) {
                    // The cast keeps the sign, so FF FF is -1 and not 65535.
                    out += core::ZeroPadded(static_cast<int16_t>(WordAt(row, parameter)),
                                            kCoordinateDigits);
                    out += kCoordinateGap;
                }
            }
        }
        // At least 4, as the size byte and its three zeros lie within the row, so the loop always
        // advances. A 5-word record at index 95 of a full row shows 5 of its 10 bytes, and the
        // other 5 open the next row.
        const size_t shown = std::min(static_cast<size_t>(words) * 2, row.size() - record);
        out += ": ";
        out += core::BytesToDisplay(row.substr(record, shown), kMetafileRowBytes, false);
        out += core::kCrLf;
        // The bytes before the record are skipped; those after it begin the next row.
        position += static_cast<int64_t>(record + shown);
        // Must grow by the same amount as position, which stays equal to start + next. With a
        // 5-word record at index 2 both grow by 12.
        next += record + shown;
    }
    return out;
}

}  // namespace zentrask::dumps
