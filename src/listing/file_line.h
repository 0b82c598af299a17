// The lines of the file list and the name that stands for a listed file in results lines,
// messages and the log, made from its record.
#pragma once

#include <string>
#include <string_view>

#include "listing/file_record.h"

namespace zentrask::listing {

/// The listed name (the record's relative name with the file's own name in lower case; its
/// folders keep their letter case), TAB, the size in decimal with at least 8 digits, and "*"
/// after a replacement.
/// A record of "Sub/Deep/X.TXT" and 1234 bytes gives "Sub/Deep/x.txt\t00001234".
[[nodiscard]] std::string FileLineText(const FileRecord& record, bool replaced = false);
/// The same line from the listed name and a size.
[[nodiscard]] std::string FileLineText(std::string_view listedName, int64_t size,
                                       bool replaced = false);

/// The name that stands for a file in its results lines, the run's messages and the log: its
/// listed name up to the first TAB, trimmed of spaces (without a TAB, the whole name).
[[nodiscard]] std::string ResultsName(std::string_view listedName);

}  // namespace zentrask::listing
