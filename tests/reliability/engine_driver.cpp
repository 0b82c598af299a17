// The window's replace run without the window: the engine over a file list given on the command
// line, with every message box written to standard error, so that the fault tests can kill it,
// starve it of disk or take its permissions away at any moment.
//   engine_driver FIND REPLACE FILE...
// The file list holds the files as a listing made before the run would: each with its full path
// as its name, and its size at the start. Exit status: 0 hits found, 1 none, 2 a message shown.
#include <cstdio>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/text_helpers.h"
#include "engine/find_in_files.h"
#include "platform/files.h"
#include "platform/process_start.h"
#include "platform/work_folder.h"
#include "stderr_dialogs.h"
#include "window_wording/file_messages.h"

namespace {

using namespace zentrask;
using testing::StderrDialogs;

// Only the messages of files that failed are shown, as the window words them.
class MessagesOnly : public engine::RunDisplay {
  public:
    explicit MessagesOnly(core::Dialogs& dialogs) : m_dialogs(dialogs) {}
    void ClearResults() override {}
    void AddResult(size_t, int64_t) override {}
    void ShowStatus(const engine::RunStatus&, bool) override {}
    void MarkReplaced(size_t, int64_t) override {}
    void ReportFile(std::string_view shownPath, const engine::FileOutcome& outcome) override {
        if (auto message = window_wording::FileMessage(shownPath, outcome))
            m_dialogs.Message(*message);
    }
    // Runs unasked: the question never comes.
    core::Answer AskReplace(const engine::ReplaceQuestion&) override { return core::Answer::kYes; }

  private:
    core::Dialogs& m_dialogs;
};

class NoControl : public core::RunControl {
  public:
    void SetBusy(bool) override {}
    bool KeepGoing() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: engine_driver FIND REPLACE FILE...\n");
        return 2;
    }
    // As the program this stands for does first.
    platform::PrepareProcess();
    core::AppState state;
    state.convertAngleCodes = true;
    StderrDialogs dialogs;

    engine::RunInputs inputs;
    inputs.findText = argv[1];
    inputs.replaceMode = true;
    inputs.replaceText = argv[2];
    // As the window's start-up does: a work folder that cannot be trusted is not used.
    if (auto work = platform::PrepareWorkFolder())
        inputs.workFolder = *work;
    else
        static_cast<core::Dialogs&>(dialogs).Message("work folder " + platform::WorkFolderPath() +
                                                     ": " + work.error().message);
    for (int i = 3; i < argc; ++i)
        inputs.files.push_back({argv[i], argv[i]});

    engine::Engine engine(state);
    MessagesOnly display(dialogs);
    NoControl control;
    const engine::RunSummary summary = engine.FindInFiles(inputs, display, control);
    if (dialogs.shown() > 0)
        return 2;
    return summary.hits > 0 ? 0 : 1;
}
