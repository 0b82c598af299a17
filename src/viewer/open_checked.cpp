/*
 * Opens a file for the viewer and, when that fails, shows the path and the error's message in a
 * dialog before returning nothing, so callers need no message of their own.
 */
#include "viewer/open_checked.h"

#include "core/text_helpers.h"

namespace zentrask::viewer::detail {

std::optional<platform::File> OpenChecked(const std::string& path, platform::File::Access access,
                                          core::Dialogs& dialogs) {
    Result<platform::File> file = platform::File::Open(path, access);
    if (!file) {
        std::string text = "Error opening " + path + ":";
        text += core::kCrLf;
        text += file.error().message;
        dialogs.Message(text);
        return std::nullopt;
    }
    return std::move(*file);
}

}  // namespace zentrask::viewer::detail
