// The Dir command's path logic: what the file box, the directory label and the listing get.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentrask::listing {

/// The outcome of the Dir command's normalisation of the file box.
struct DirSelection {
    /// The new text of the file box `Text1`, in lower case; a component whose lower-cased
    /// form would name another existing entry (a folder "CaseDir" beside "casedir") keeps its
    /// letter case on disk, so that the box names what was listed.
    std::string text1;
    std::string dirCaption;  ///< the caption of `lblDir`: DirectoryPart of text1 + separator
    std::string spec;  ///< the file spec to hand to ListDirectory: text1 in the letter case as
                       ///< typed, so the folder the user named is found first
};

/// The Dir command from the text of the file box: an empty text, or a drive such as "d:" (no
/// separator, the first ":" the last character), empties the box, as there are no drives here; a
/// text without a separator is taken relative to currentDirectory; an existing folder (found
/// without regard to letter case) gets "/*.*"; doubled separators become one.
[[nodiscard]] DirSelection PrepareDirCommand(std::string_view text1,
                                             std::string_view currentDirectory);

/// The new text of the file box after the directory label's "Directory?" box was answered:
/// the answer, ending in a separator, in lower case, followed by FileNamePart of text1 (the
/// pattern stays). nullopt for an empty answer (also a cancelled box): nothing changes and
/// the Dir command is not run.
[[nodiscard]] std::optional<std::string> FileBoxAfterDirAnswer(std::string_view answer,
                                                               std::string_view text1);

}  // namespace zentrask::listing
