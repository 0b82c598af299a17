// The dump of a file as a table of signed little-endian integers for a spreadsheet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dialogs.h"

namespace zentrask::dumps {

inline constexpr std::string_view kSizePrompt = "Integer size (2 or 4)?";
inline constexpr std::string_view kColumnsPrompt = "How many columns of integers?";

/// Writes outPath (created or truncated) with one line per columns values read from inPath at
/// the 1-based position start: " k " and, per column, TAB and the value in decimal, then CR LF.
/// Values are 16-bit when size is 2 and 32-bit otherwise. Line k starts at
/// start + (k - 1) * columns * bytes; lines are written while their start lies within the
/// file, and the last one is completed with empty cells for values past the end of the file.
/// A column count below 1 writes nothing. Failures and the closing "File ... was created."
/// are told through dialogs.
void DumpIntegers(core::Dialogs& dialogs, int16_t size, int16_t columns, const std::string& inPath,
                  const std::string& outPath, int64_t start);

/// The size typed at its prompt: the leading number rounded; nothing (the command ends) for an
/// empty answer, no number, 0 or a value outside 16 bits. Any size but 2 means 4 bytes.
[[nodiscard]] std::optional<int16_t> ReadDumpSize(std::string_view answer);

/// The column count typed at its prompt, read like the size; a count below 1 is refused too,
/// since with it no value would be read and the position would never advance.
[[nodiscard]] std::optional<int16_t> ReadDumpColumns(std::string_view answer);

/// The prompts of the Dump command and the dump itself: asks the size (default "4") and the
/// column count (default "1"), then dumps inPath from position 1 into outPath. An answer that
/// ReadDumpSize or ReadDumpColumns refuses ends the command without writing and gives false,
/// so the caller knows there is nothing to open.
[[nodiscard]] bool AskAndDumpIntegers(core::Dialogs& dialogs, const std::string& inPath,
                                      const std::string& outPath);

}  // namespace zentrask::dumps
