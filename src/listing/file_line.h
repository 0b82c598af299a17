// The lines of the file list: how they are written and how a line leads back to its file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentrask::listing {

/// relDir, the name in lower case, TAB, the length in decimal with at least 8 digits.
/// FileLineText("sub/", "Notes.TXT", 512) gives "sub/notes.txt\t00000512".
[[nodiscard]] std::string FileLineText(std::string_view relDir, std::string_view name,
                                       int64_t length);

/// The relative name a line of either list holds: the text before its first TAB, trimmed of
/// spaces (the whole line, untrimmed, when it has no TAB).
[[nodiscard]] std::string RelativeName(std::string_view line);

/// The full path a line stands for when its real path is not at hand: the directory label's
/// caption joined directly with the line's relative name, resolved to the letter case the file
/// system holds. Prefer the real path that ListDirectory gave with the line: it also tells
/// apart two files whose names differ only in case.
[[nodiscard]] std::string LinePath(std::string_view dirCaption, std::string_view line);

}  // namespace zentrask::listing
