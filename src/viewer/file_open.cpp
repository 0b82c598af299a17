// Opening the viewed file, with the viewer's message when that fails.
#include "viewer/file_open.h"

#include "core/text_helpers.h"

namespace zentrask::viewer {

Result<platform::File> OpenShowingError(const std::string& path, platform::File::Access access,
                                        core::Dialogs& dialogs) {
    Result<platform::File> file = platform::File::Open(path, access);
    if (!file)
        dialogs.Message("Error opening " + path + ":" + std::string(core::kCrLf) +
                        file.error().message);
    return file;
}

}  // namespace zentrask::viewer
