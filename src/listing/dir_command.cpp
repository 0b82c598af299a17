// The Dir command's path logic.
#include "listing/dir_command.h"

#include <algorithm>

#include "core/text_helpers.h"
#include "listing/path_parts.h"
#include "platform/directory.h"
#include "platform/paths.h"

namespace zentrask::listing {
namespace {

// Without drives a bare "d:" can only mean "here", which an empty box means too. A colon is an
// ordinary character in a path here, so a text naming a folder ("/mnt/c:") is never taken for
// a drive.
bool IsBareDrive(std::string_view text) {
    return text.find(platform::kSeparator) == std::string_view::npos &&
           text.find(':') == text.size() - 1;
}

// What the file box and the label show for pattern: lower case, as the listing shows names,
// except a component whose lower-cased form leads to another entry than the one meant (a folder
// "CaseDir" beside "casedir"): that one is shown as it is on disk, so that the next Dir, which
// starts from the box, lists the same folder again.
std::string ShownText(const std::string& pattern) {
    std::string shown;
    std::string real;  // the part shown so far, as it is on disk where it exists
    size_t start = 0;
    while (start < pattern.size()) {
        const size_t end = std::min(pattern.find(platform::kSeparator, start), pattern.size());
        const std::string component = pattern.substr(start, end - start);
        const std::string lower = core::LowerCaseAscii(component);
        const std::string meant = platform::ResolveCaseInsensitive(real + component);
        const bool sameEntry = lower == component || !platform::Exists(meant) ||
                               platform::ResolveCaseInsensitive(real + lower) == meant;
        if (sameEntry) {
            shown += lower;
        } else {
            shown += meant.substr(real.size());
        }
        real = meant;
        if (end < pattern.size()) {
            shown += platform::kSeparator;
            real += platform::kSeparator;
        }
        start = end + 1;
    }
    return shown;
}

}  // namespace

DirSelection PrepareDirCommand(std::string_view text1, std::string_view currentDirectory) {
    std::string pattern = IsBareDrive(text1) ? std::string() : std::string(text1);
    if (pattern.find(platform::kSeparator) == std::string::npos)
        pattern = std::string(currentDirectory) + platform::kSeparator + pattern;
    if (platform::IsDirectory(platform::ResolveCaseInsensitive(pattern)))
        pattern += std::string(platform::kSeparatorText) + "*.*";
    const std::string doubled(2, platform::kSeparator);
    core::ReplaceAll(pattern, doubled, platform::kSeparatorText);

    DirSelection selection;
    selection.text1 = ShownText(pattern);
    selection.dirCaption = DirectoryPart(selection.text1) + platform::kSeparator;
    selection.spec = std::move(pattern);
    return selection;
}

std::optional<std::string> FileBoxAfterDirAnswer(std::string_view answer, std::string_view text1) {
    if (answer.empty())
        return std::nullopt;
    std::string text = core::LowerCaseAscii(answer);
    if (text.back() != platform::kSeparator)
        text += platform::kSeparator;
    return text + FileNamePart(text1);
}

}  // namespace zentrask::listing
