// The journal of a replace run as text: one line per rewritten file, bytes as hexadecimal
// digits, so that a person can read what a run did and the undo can put it back.
//
//   zentrask-journal 1
//   # any line beginning with "#" is a note for the reader
//   rewrite path=/home/u/a.txt old-file=2049:131 new-file=2049:140 old-length=12 new-length=14
//     old-sha256=HEX64 new-sha256=HEX64 find=515a5857 at=5:5:61620d6364 ...   (one line)
//
// path: the file's bytes with "%", bytes up to the space and from DEL on written as %XX.
// old-file, new-file: device and inode of the file read and of the new version.
// at=OLD:NEW:NEWHEX[:OLDHEX]: a replaced hit at 1-based position OLD of the old version and
// NEW of the new one, the bytes written there, and the hit's own bytes where they are not
// the find bytes (a hit found without regard to case, or with byte wildcards).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "engine/rewrite_record.h"

namespace zentrask::journal {

/// The first line of every journal.
inline constexpr std::string_view kJournalHeader = "zentrask-journal 1";

/// The line (ending in LF) that records rewrite, naming the file by path (rewrite.path made
/// absolute, so that the undo finds it from anywhere).
[[nodiscard]] std::string FormatRecord(const engine::Rewrite& rewrite, std::string_view path);

/// A note line: "# " and the text, each line break in it made a space.
[[nodiscard]] std::string FormatNote(std::string_view text);

/// The records of a journal in the order written, each range's old bytes filled in from the
/// find bytes where the line leaves them out. A last line without its line feed was cut short
/// by a crash before it reached the disk (no file was renamed after it): it is passed over.
/// Fails with the line number and what is wrong when the text is not a journal.
[[nodiscard]] Result<std::vector<engine::Rewrite>> ParseJournal(std::string_view text);

}  // namespace zentrask::journal
