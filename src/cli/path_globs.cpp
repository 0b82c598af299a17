// The -g/--glob filter of the batch program.
#include "cli/path_globs.h"

namespace zentrask::cli {
namespace {

// The texts glob stands for with each "{a,b}" written out, the first group outermost.
Result<std::vector<std::string>> Alternatives(const std::string& glob) {
    // Finds the first outermost group and its commas at depth 1, then calls itself on each text
    // with one choice put in place of the group. Inner groups and later ones are left to those
    // calls: "a{b,c{d,e}}" gives "ab" and "ac{d,e}", and the latter gives "acd" and "ace". A "}"
    // without a group stays an ordinary byte.
    size_t open = std::string::npos;
    int depth = 0;
    std::vector<size_t> commas;
    bool inClass = false;
    for (size_t i = 0; i < glob.size(); ++i) {
        const char c = glob[i];
        if (c == '\\') {
            // Skips the escaped byte so that it opens or closes nothing; the backslash stays in
            // the text for Compile to read.
            ++i;
        } else if (inClass) {
            inClass = c != ']';
        } else if (c == '[') {
            // Braces and commas within a class are plain members. A class that is never closed
            // gets through here when no group is open, and Compile refuses it.
            inClass = true;
            // A "]" right after "[" or "[!" belongs to the class.
            if (i + 1 < glob.size() && (glob[i + 1] == '!' || glob[i + 1] == '^')) {
                ++i;
            }
            if (i + 1 < glob.size() && glob[i + 1] == ']') {
                ++i;
            }
        } else if (c == '{') {
            if (depth++ == 0) {
                open = i;
            }
        } else if (c == ',' && depth == 1) {
            commas.push_back(i);
        } else if (c == '}' && depth > 0 && --depth == 0) {
            std::vector<std::string> texts;
            size_t from = open + 1;
            // The closing brace serves as the last separator, so the final choice is cut out like
            // the others; "{a}" yields just "a".
            commas.push_back(i);
            for (const size_t end : commas) {
                Result<std::vector<std::string>> rest = Alternatives(
                    glob.substr(0, open) + glob.substr(from, end - from) + glob.substr(i + 1));
                if (!rest) {
                    return rest;
                }
                texts.insert(texts.end(), rest->begin(), rest->end());
                from = end + 1;
            }
            return texts;
        }
    }
    if (depth > 0) {
        return Error{0, "an unclosed \"{\""};
    }
    return std::vector<std::string>{glob};
}

}  // namespace

Result<std::vector<PathGlobs::Token>> PathGlobs::Compile(std::string_view glob) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < glob.size(); ++i) {
        const char c = glob[i];
        const bool atNameStart = i == 0 || glob[i - 1] == '/';
        if (c == '\\' && i + 1 < glob.size()) {
            tokens.push_back({Token::Kind::kByte, static_cast<unsigned char>(glob[++i]), {}});
        } else if (c == '*') {
            size_t end = i;
            while (end < glob.size() && glob[end] == '*') {
                ++end;
            }
            // Two stars are a name of their own or they are one star, as in .gitignore files.
            const bool doubled = end - i >= 2 && atNameStart;
            if (doubled && end < glob.size() && glob[end] == '/') {
                tokens.push_back({Token::Kind::kFoldersFrom, 0, {}});
                tokens.push_back({Token::Kind::kFolders, 0, {}});
                ++end;
            } else if (doubled && end == glob.size()) {
                tokens.push_back({Token::Kind::kAnything, 0, {}});
            } else {
                tokens.push_back({Token::Kind::kStar, 0, {}});
            }
            // The loop's own ++i then lands on the first byte after the run.
            i = end - 1;
        } else if (c == '?') {
            tokens.push_back({Token::Kind::kAnyByte, 0, {}});
        } else if (c == '[') {
            Token token{Token::Kind::kClass, 0, {}};
            size_t j = i + 1;
            const bool negated = j < glob.size() && (glob[j] == '!' || glob[j] == '^');
            if (negated) {
                ++j;
            }
            bool closed = false;
            // A "]" in first place is a member, not the end, so "[]a]" holds "]" and "a".
            // Alternatives has to keep the same rule, or the two would disagree on where a class
            // ends.
            for (bool first = true; j < glob.size(); first = false) {
                if (glob[j] == ']' && !first) {
                    closed = true;
                    break;
                }
                if (glob[j] == '\\' && j + 1 < glob.size()) {
                    ++j;
                }
                const auto low = static_cast<unsigned char>(glob[j]);
                auto high = low;
                // A "-" just before the closing "]" is no range: "[a-]" holds "a" and "-".
                if (j + 2 < glob.size() && glob[j + 1] == '-' && glob[j + 2] != ']') {
                    j += 2;
                    if (glob[j] == '\\' && j + 1 < glob.size()) {
                        ++j;
                    }
                    high = static_cast<unsigned char>(glob[j]);
                }
                // The counter is wider than a byte: an unsigned char would wrap from 255 to 0 and
                // never end a range that reaches 255. A range whose ends are reversed adds
                // nothing.
                for (unsigned b = low; b <= high; ++b) {
                    token.bytes.set(b);
                }
                ++j;
            }
            if (!closed) {
                return Error{0, "an unclosed \"[\""};
            }
            if (negated) {
                token.bytes.flip();
            }
            // Comes after the flip, which would otherwise let "[!a]" match a slash and cross into
            // another folder.
            token.bytes.reset('/');
            tokens.push_back(std::move(token));
            i = j;
        } else {
            tokens.push_back({Token::Kind::kByte, static_cast<unsigned char>(c), {}});
        }
    }
    return tokens;
}

Result<PathGlobs> PathGlobs::Parse(const std::vector<std::string>& globs) {
    PathGlobs parsed;
    for (const std::string& given : globs) {
        const bool exclude = given.starts_with('!');
        const std::string glob = exclude ? given.substr(1) : given;
        const auto refuse = [&given](const std::string& why) {
            return Error{0, "the glob '" + given + "' cannot be read: " + why};
        };
        if (glob.empty() || glob == "/") {
            return refuse("it is empty");
        }
        Result<std::vector<std::string>> texts = Alternatives(glob);
        if (!texts) {
            return refuse(texts.error().message);
        }
        for (std::string text : *texts) {
            Glob compiled;
            compiled.exclude = exclude;
            // Trailing slashes go before the search for a slash below, so "build/" is still
            // compared with the bare name, at any depth. An escaped slash is kept.
            while (text.size() > 1 && text.back() == '/' && text[text.size() - 2] != '\\') {
                compiled.foldersOnly = true;
                text.pop_back();
            }
            // Decided before the leading slash is cut off: "/a" is compared with the whole path
            // and so matches only at the top, while "a" matches that name in any folder.
            compiled.wholePath = text.find('/') != std::string::npos;
            if (text.starts_with('/')) {
                text.erase(0, 1);
            }
            Result<std::vector<Token>> tokens = Compile(text);
            if (!tokens) {
                return refuse(tokens.error().message);
            }
            compiled.tokens = std::move(tokens).value();
            parsed.m_anyTake = parsed.m_anyTake || !exclude;
            parsed.m_globs.push_back(std::move(compiled));
        }
    }
    return parsed;
}

// Runs the tokens over text as a set of states, one step a byte: no glob can make it take
// longer than the length of the text times that of the glob.
bool PathGlobs::Matches(const std::vector<Token>& tokens, std::string_view text) {
    const size_t end = tokens.size();
    std::vector<char> states(end + 1, 0);
    std::vector<char> next(end + 1, 0);
    const auto enter = [&tokens, end](std::vector<char>& set, size_t state, auto& self) -> void {
        if (set[state] != 0) {
            return;
        }
        set[state] = 1;
        if (state == end) {
            return;
        }
        switch (tokens[state].kind) {
            case Token::Kind::kStar:
            case Token::Kind::kAnything:
                self(set, state + 1, self);
                break;
            case Token::Kind::kFoldersFrom:
                self(set, state + 1, self);
                self(set, state + 2, self);
                break;
            default:
                break;
        }
    };
    enter(states, 0, enter);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (size_t state = 0; state < end; ++state) {
            if (states[state] == 0) {
                continue;
            }
            const Token& token = tokens[state];
            switch (token.kind) {
                case Token::Kind::kByte:
                    if (byte == token.byte) {
                        enter(next, state + 1, enter);
                    }
                    break;
                case Token::Kind::kAnyByte:
                    if (byte != '/') {
                        enter(next, state + 1, enter);
                    }
                    break;
                case Token::Kind::kClass:
                    if (token.bytes.test(byte)) {
                        enter(next, state + 1, enter);
                    }
                    break;
                case Token::Kind::kStar:
                    if (byte != '/') {
                        enter(next, state, enter);
                    }
                    break;
                case Token::Kind::kAnything:
                    enter(next, state, enter);
                    break;
                case Token::Kind::kFoldersFrom:
                    break;
                case Token::Kind::kFolders:
                    // Stays within the folder names, and at each slash also tries the rest of the
                    // glob from the next name.
                    enter(next, state, enter);
                    if (byte == '/') {
                        enter(next, state + 1, enter);
                    }
                    break;
            }
            any = true;
        }
        // No token was waiting for this byte. That includes a glob already used up while text
        // remains, because the end state is not counted.
        if (!any) {
            return false;
        }
        states.swap(next);
    }
    return states[end] != 0;
}

PathGlobs::Verdict PathGlobs::Decide(std::string_view relativePath, bool folder) const {
    const size_t cut = relativePath.rfind('/');
    const std::string_view name =
        cut == std::string_view::npos ? relativePath : relativePath.substr(cut + 1);
    // Goes from the last glob to the first, so the last one that matches decides: after "*.txt"
    // and "!old.txt", old.txt is left out and new.txt is taken.
    for (auto glob = m_globs.rbegin(); glob != m_globs.rend(); ++glob) {
        if (glob->foldersOnly && !folder) {
            continue;
        }
        if (Matches(glob->tokens, glob->wholePath ? relativePath : name)) {
            return glob->exclude ? Verdict::kLeaveOut : Verdict::kTake;
        }
    }
    return Verdict::kNone;
}

bool PathGlobs::TakesFile(std::string_view relativePath) const {
    const Verdict verdict = Decide(relativePath, false);
    // With no match, a file is taken only if there are no taking globs: "!*.o" alone lets a.c
    // through, but "*.txt" alone does not. The folders above are not looked at, so leaving out a
    // folder's contents by its name relies on the caller asking EntersFolder first.
    return verdict == Verdict::kNone ? !m_anyTake : verdict == Verdict::kTake;
}

bool PathGlobs::EntersFolder(std::string_view relativePath) const {
    // An unmatched folder is entered even when there are taking globs, since files below it may
    // still match one.
    return Decide(relativePath, true) != Verdict::kLeaveOut;
}

}  // namespace zentrask::cli
