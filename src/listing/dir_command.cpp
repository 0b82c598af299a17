// The Dir command's path logic.
#include "listing/dir_command.h"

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
    selection.text1 = core::LowerCaseAscii(pattern);
    selection.dirCaption = core::LowerCaseAscii(DirectoryPart(pattern)) + platform::kSeparator;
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
