// The text of a replacement entry: a find and a replace text joined by "==>", written so that
// the file gives back the bytes a run would find and write.
#pragma once

#include <string>
#include <string_view>

namespace zentrask::replsets {

inline constexpr std::string_view kEntrySeparator = "==>";

/// The current texts of the Find box (Text2) and the Replace box (Text3).
struct FindReplaceTexts {
    std::string find;
    std::string replace;

    bool operator==(const FindReplaceTexts&) const = default;
};

/// Splits an entry text at its first "==>" into the find and the replace text, each trimmed
/// of spaces; without "==>" the whole text is the find text.
[[nodiscard]] FindReplaceTexts SplitEntry(std::string_view entryText);

/// The entry text to store for texts, in the notation each text has when a run decodes it
/// with convertAngleCodes (IsAngleText). Whatever the file or the split would change is
/// written as a code of that notation: line breaks and NULs; the blanks that a read trims
/// from the ends of the value and the spaces that the split trims beside "==>" (as "%20" and
/// "%09", or in an angle text only its TABs, as "<09>", since spaces just separate codes
/// there); "=" in a find text that holds "==>"; and a closing quote of the replace text when
/// the find text opens with one (the file would drop the pair). Everything else is written as
/// typed, so a text that needs no code comes back unchanged and keeps its Match Case
/// behaviour. Where a code would change how the text's other codes decode, the text is
/// written instead as its decoded bytes in percent codes. Read back (ProfileValueAsRead, then
/// SplitEntry), both texts decode with convertAngleCodes to the bytes the given texts decode
/// to.
[[nodiscard]] std::string EncodeEntry(const FindReplaceTexts& texts, bool convertAngleCodes);

/// The entry as a read of entryText written into the file gives it back, split.
[[nodiscard]] FindReplaceTexts EntryAsRead(std::string_view entryText);

}  // namespace zentrask::replsets
