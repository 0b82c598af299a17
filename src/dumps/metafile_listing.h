// The Windows Metafile record listing the viewer shows in place of byte rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentrask::dumps {

/// Bytes per listing row; the viewer's row width does not apply to the listing.
inline constexpr int kMetafileRowBytes = 100;

/// The row's 1-based file position in upper-case hexadecimal, at least six digits.
[[nodiscard]] std::string HexOffsetColumn(int64_t position);

/// Lists bytes (starting at the 1-based file position start) in rows of at most 100 bytes.
/// A row whose first run of three zero bytes follows a size byte of 3 or more shows that
/// record: " = ", its size in words, the name of a known function (padded to 10; LINETO and
/// MOVETO also show their two coordinates), ": " and the record's bytes, cut at the row's end.
/// The row's bytes after the record start the next row. Any other row shows ": " and its
/// 100 display cells, printable bytes as characters when showPrintable is set.
/// Every row begins with HexOffsetColumn of its first byte and ends with CR LF.
[[nodiscard]] std::string ListMetafileRecords(std::string_view bytes, int64_t start,
                                              bool showPrintable);

}  // namespace zentrask::dumps
