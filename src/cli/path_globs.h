// The -g/--glob filter of the batch program: the globs of .gitignore files, as rg takes them,
// over the paths of a walk relative to the listed folder.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace zentrask::cli {

/// Globs that choose the files of a walk. A glob without "/" (but a last one) matches an entry's
/// name at any depth, any other glob the whole relative path ("/" at its start anchors it and
/// is dropped). "*" and "?" match within one name, "[a-z]" and "[!a-z]" one byte of a class,
/// "**/" any folders before, "/**" anything below, "/**/" any folders between, "{a,b}" either
/// text, a backslash the byte after it; letters match exactly. A glob ending in "/" matches
/// folders only; "!" before a glob leaves out what it matches. Of the globs that match an
/// entry the last one given decides. When any glob takes files in, a file that none matches is
/// left out; a folder is always entered unless a glob leaves it out.
class PathGlobs {
  public:
    /// Fails with a message that names the glob when one cannot be read (an unclosed "[" or
    /// "{", an empty glob).
    [[nodiscard]] static Result<PathGlobs> Parse(const std::vector<std::string>& globs);

    [[nodiscard]] bool empty() const { return m_globs.empty(); }
    /// True when the file at relativePath ("sub/a.txt") is to be worked on.
    [[nodiscard]] bool TakesFile(std::string_view relativePath) const;
    /// True when the folder at relativePath ("sub/old", no "/" at its end) is to be entered.
    [[nodiscard]] bool EntersFolder(std::string_view relativePath) const;

  private:
    struct Token {
        enum class Kind {
            kByte,         ///< the byte itself
            kAnyByte,      ///< "?": any byte but "/"
            kClass,        ///< "[...]": a byte of the class, never "/"
            kStar,         ///< "*": any bytes but "/"
            kAnything,     ///< "**" at the end: any bytes at all
            kFoldersFrom,  ///< the start of "**/": here, or after any folders
            kFolders,      ///< inside "**/": any bytes, left after a "/"
        } kind;
        unsigned char byte = 0;
        std::bitset<256> bytes;
    };
    struct Glob {
        std::vector<Token> tokens;
        bool exclude = false;
        bool foldersOnly = false;
        bool wholePath = false;
    };

    enum class Verdict { kNone, kTake, kLeaveOut };
    [[nodiscard]] Verdict Decide(std::string_view relativePath, bool folder) const;
    [[nodiscard]] static bool Matches(const std::vector<Token>& tokens, std::string_view text);
    [[nodiscard]] static Result<std::vector<Token>> Compile(std::string_view glob);

    std::vector<Glob> m_globs;
    bool m_anyTake = false;
};

}  // namespace zentrask::cli
