// The viewer's save without the window: a page of a file replaced by other bytes through
// SavePage, with every message box written to standard error, so that the fault tests can kill
// it or starve it of disk while it writes.
//   save_driver FILE START LENGTH NEWLENGTH
// The LENGTH bytes at the 1-based START were loaded as the page; NEWLENGTH bytes "Z" are saved
// in their place (as typed in the Pure Text mode). Exit status: 0 saved, 2 a message shown.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app_state.h"
#include "core/text_helpers.h"
#include "platform/files.h"
#include "platform/process_start.h"
#include "platform/work_folder.h"
#include "stderr_dialogs.h"
#include "viewer/page_format.h"
#include "viewer/page_save.h"

using namespace zentrask;
using testing::StderrDialogs;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: save_driver FILE START LENGTH NEWLENGTH\n");
        return 2;
    }
    // As the program this stands for does first.
    platform::PrepareProcess();
    viewer::ViewerState state;
    state.viewPath = argv[1];
    state.viewStart = std::atoll(argv[2]);
    state.viewLength = std::atoll(argv[3]);
    state.viewMode = core::kPureText;
    StderrDialogs dialogs;
    auto file = platform::File::Open(state.viewPath, platform::File::Access::kRead);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", argv[1], file.error().message.c_str());
        return 2;
    }
    if (auto stamp = file->Stamp())
        state.viewStamp = *stamp;
    auto page = file->ReadStringAt(state.viewStart - 1, static_cast<size_t>(state.viewLength));
    if (!page) {
        std::fprintf(stderr, "%s: %s\n", argv[1], page.error().message.c_str());
        return 2;
    }
    state.viewLoaded = *page;
    std::string workFolder;
    if (auto work = platform::PrepareWorkFolder())
        workFolder = *work;
    const std::string text(static_cast<size_t>(std::atoll(argv[4])), 'Z');
    const viewer::SaveResult result =
        viewer::SavePage(state, dialogs, text, viewer::kDecimalOffsets, false, workFolder);
    return result == viewer::SaveResult::kSaved && dialogs.shown() == 0 ? 0 : 2;
}
