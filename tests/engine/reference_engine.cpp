// The find and replace run, literally: 1000-byte windows (longer for long find texts) read
// one by one, advancing by 800 bytes when they hold no hit.
#include "reference_engine.h"

#include <algorithm>

#include "core/byte_notation.h"
#include "core/text_helpers.h"

namespace zentrask::testing {
namespace {

// Models a run on strings in memory, plainly enough to be followed by hand. RunReference decodes
// the texts, walks the files and calls FindNextHit once per hit until the cursor comes back as 0.
// The cursor carries the state between those calls: its size is the 1-based position of the last
// hit and its sign tells how to go on. A replace run builds the new contents in a separate string,
// which takes the place of the file's bytes after the whole file was searched without a cancel.
const std::string kCrLf = "\r\n";

// Folds the letters a to z alone, byte by byte and whatever the locale, so the length and all
// other bytes stay the same and positions in the folded window hold for the original.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return text;
}

std::string Decode(const std::string& text, bool convertAngleCodes) {
    const size_t gt = text.find('>');
    const size_t lt = text.find('<');
    // Both positions are 1-based, with 0 for a missing sign. In "<61>" the signs stand at 1 and 4,
    // and 4 == 1 + 3 chooses the angle codes.
    const size_t a = gt == std::string::npos ? 0 : gt + 1;
    const size_t b = lt == std::string::npos ? 0 : lt + 1;
    if (a == b + 3 && convertAngleCodes)
        return core::DecodeAngleCodes(text);
    return core::DecodePercentCodes(text);
}

std::string Digits(int64_t value, size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

// A substring that is empty instead of failing past the end.
std::string Mid(const std::string& text, int64_t from0, int64_t count) {
    // from0 counts from 0. std::string::substr throws when the start lies beyond the end, so that
    // case is caught here.
    if (from0 >= static_cast<int64_t>(text.size()) || count <= 0)
        return {};
    return text.substr(static_cast<size_t>(from0), static_cast<size_t>(count));
}

// Holds references to the caller's run and hooks, which must outlive it. The find text has to be
// decoded and, unless case matters, upper-cased before FindNextHit is called.
struct Run {
    const ReferenceRun& in;
    const ReferenceHooks& hooks;
    ReferenceResult result;
    std::string find;
    std::string replace;
    bool matchCase = false;

    void Log(const std::string& label, const std::string& path, int64_t position,
             const std::string& text) {
        std::string line = label + " ";
        if (position >= 0)
            line += path + " " + Digits(position, 7) + ": ";
        line += core::BytesToDisplay(text.substr(0, std::min<size_t>(50, text.size())), 100, true);
        result.log += line + kCrLf;
    }

    // One call: cursor and hit count in and out; temp is null in a find-only run.
    void FindNextHit(const std::string& path, const std::string& data, int64_t& cursor,
                     std::string* temp, int64_t& hitCount) {
        const int64_t n = static_cast<int64_t>(find.size());
        const int64_t length = static_cast<int64_t>(data.size());
        // Windows move on by 800 bytes, so a hit may begin as late as offset 799 and needs 799 + n
        // bytes to be seen whole. For n = 500 the window is 1299 bytes long.
        const int64_t windowLength = std::max<int64_t>(1000, n + 799);
        // After a hit at 5 in a find-only run the search goes on at 6, so overlapping hits count.
        // In a replace run the cursor is -5, and with n = 3 the search goes on at 8, behind the
        // old bytes of the hit.
        int64_t start = cursor < 0 ? -cursor + n : cursor + 1;
        bool hit = false;
        while (start <= length && !hit && !result.cancelRequested) {
            const std::string window = Mid(data, start - 1, windowLength);
            const std::string searched = matchCase ? window : Upper(window);
            const size_t found = searched.find(find);
            const int64_t k = found == std::string::npos ? 0 : static_cast<int64_t>(found) + 1;
            std::string leading;
            std::string matched;
            if (k > 0 && start + k - 1 + n - 1 <= length) {
                hit = true;
                ++hitCount;
                leading = window.substr(0, static_cast<size_t>(k - 1));
                matched = window.substr(static_cast<size_t>(k - 1), static_cast<size_t>(n));
                if (in.logMask & 1)
                    Log("found   ", path, start + k - 1, window.substr(static_cast<size_t>(k - 1)));
            } else if (start + 800 < length) {
                leading = window.substr(0, 800);
            } else {
                // At most 801 bytes are left here, which the window covers completely, so the rest
                // can be passed on without another search.
                leading = Mid(data, start - 1, length - start + 1);
            }
            // Start now stands on the hit itself, or on the first byte of the next window when
            // there was none.
            start += static_cast<int64_t>(leading.size());
            if (temp == nullptr) {
                if (hit) {
                    cursor = start;
                    return;
                }
                continue;
            }
            *temp += leading;
            if (!hit)
                continue;
            const std::string after = Mid(window, k - 1 + n, static_cast<int64_t>(window.size()));
            std::string chosen = replace;
            bool replaced = true;
            if (in.ask) {
                const std::string before =
                    leading.substr(leading.size() - std::min<size_t>(50, leading.size()));
                const std::string prompt = "Replace " + kCrLf + before + kCrLf + kCrLf + find +
                                           "? " +
                                           after.substr(0, std::min<size_t>(20, after.size()));
                const core::Answer answer =
                    hooks.ask(path + " byte " + std::to_string(start), prompt);
                if (answer == core::Answer::kNo) {
                    // A refused hit puts its own bytes back, not the find text, which may differ
                    // in case. The length change then comes to 0.
                    chosen = matched;
                    replaced = false;
                } else if (answer != core::Answer::kYes) {
                    // An answer other than Yes or No cancels the run, before this hit reaches the
                    // new contents.
                    result.cancelRequested = true;
                    cursor = start;
                    return;
                }
            }
            *temp += chosen;
            if ((in.logMask & 2) && replaced && chosen != matched)
                Log("replaced", path, start, replace + after);
            result.lengthDelta += static_cast<int64_t>(chosen.size()) - n;
            // The sign is negative after a refused hit too, so the next call does not look inside
            // it again.
            cursor = -start;
            return;
        }
        // Zero tells the caller that no further hit came; in a replace run the searched bytes are
        // already in temp.
        cursor = 0;
    }
};

}  // namespace

ReferenceResult RunReference(const ReferenceRun& in, std::vector<ReferenceFile>& files,
                             const ReferenceHooks& hooks) {
    Run run{in, hooks, {}, {}, {}, false};
    hooks.record("clear");
    hooks.record("status:none found");
    if (in.findText.empty())
        return run.result;
    hooks.record("busy:1");
    const std::string decoded = Decode(in.findText, in.convertAngleCodes);
    // Typed codes name exact bytes, so a text changed by decoding is searched with its case.
    run.matchCase = in.matchCase || decoded != in.findText;
    run.find = run.matchCase ? decoded : Upper(decoded);
    run.replace = Decode(in.replaceText, in.convertAngleCodes);
    if (in.logMask & 1)
        run.Log("find   ", "", -1, run.find);
    if (in.replaceMode && (in.logMask & 2))
        run.Log("replace with  ", "", -1, run.replace);
    // With no file selected the run covers the whole list.
    const bool anySelected =
        std::any_of(files.begin(), files.end(), [](const ReferenceFile& f) { return f.selected; });
    int results = 0;
    for (size_t index = 0; index < files.size(); ++index) {
        ReferenceFile& file = files[index];
        if (anySelected && !file.selected)
            continue;
        std::string rest = file.line;
        const std::string name = core::PopToken(rest, "\t");
        const std::string path = in.directory + name;
        hooks.record("status!:" + path);
        std::string temp;
        int64_t cursor = 0;
        int64_t hitCount = 0;
        run.result.lengthDelta = 0;
        do {
            run.FindNextHit(path, file.bytes, cursor, in.replaceMode ? &temp : nullptr, hitCount);
            // Result lines end at 1000, while hitCount and the status go on.
            if (cursor != 0 && results < 1000) {
                hooks.record("result:" + name + "\t" + Digits(cursor < 0 ? -cursor : cursor, 9));
                ++results;
            }
            hooks.record("status:" + std::to_string(hitCount));
            if (hooks.events())
                run.result.cancelRequested = true;
        } while (cursor != 0 && !run.result.cancelRequested);
        run.result.hits += hitCount;
        // A cancel leaves before the new contents are stored, so the current file stays unchanged.
        // Files finished earlier keep their replacements.
        if (run.result.cancelRequested) {
            hooks.record("busy:0");
            return run.result;
        }
        if (!in.replaceMode || hitCount == 0)
            continue;
        // The growth of the contents is checked against the sum of the single changes. Two hits
        // that each grow by 3 must make the file 6 bytes longer, or it is left alone.
        if (static_cast<int64_t>(temp.size()) - static_cast<int64_t>(file.bytes.size()) !=
            run.result.lengthDelta) {
            hooks.record("message:Cannot replace! ERROR in file lengths for " + path);
            continue;
        }
        file.bytes = temp;
        file.line = name + "\t" + Digits(static_cast<int64_t>(temp.size()), 8) + "*";
        hooks.record("fileline:" + std::to_string(index) + ":" + file.line);
    }
    hooks.record("status:" +
                 (results == 1000 ? std::string("more than 1000") : std::to_string(results)));
    hooks.record("busy:0");
    return run.result;
}

}  // namespace zentrask::testing
