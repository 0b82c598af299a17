// A window stand-in for engine tests: every call of the engine is written down as one text,
// in order, and the replace question is answered from a script.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "engine/find_in_files.h"
#include "engine/hit_report.h"
#include "listing/file_line.h"
#include "window_wording/file_messages.h"
#include "window_wording/run_messages.h"

namespace zentrask::testing {

class Recorder : public engine::RunDisplay, public core::RunControl, public core::Dialogs {
  public:
    void ClearResults() override { Record("clear"); }
    /// Recorded as the window shows it: the results line of the file's name.
    void AddResult(size_t fileIndex, int64_t position) override {
        Record("result:" + engine::ResultsLine(files->at(fileIndex).name, position));
        resultFiles.push_back(fileIndex);
    }
    /// Recorded as the window words it.
    void ShowStatus(const engine::RunStatus& status, bool repaintNow) override {
        Record((repaintNow ? "status!:" : "status:") + window_wording::StatusText(status));
    }
    /// Recorded as the file line the window then shows.
    void MarkReplaced(size_t index, int64_t newLength) override {
        const engine::FileItem& file = files->at(index);
        listing::FileRecord record;
        record.relativeName = file.name;
        record.size = newLength;
        Record("fileline:" + std::to_string(index) + ":" + listing::FileLineText(record, true));
    }
    /// Recorded as the message box the window then shows.
    void ReportFile(std::string_view shownPath, const engine::FileOutcome& outcome) override {
        if (auto message = window_wording::FileMessage(shownPath, outcome))
            Message(*message, core::Buttons::kOk, core::Icon::kNone, {});
    }
    /// Asked as the window words it.
    core::Answer AskReplace(const engine::ReplaceQuestion& question) override {
        return Ask(window_wording::QuestionTitle(question),
                   window_wording::QuestionPrompt(question));
    }
    void SetBusy(bool busy) override { Record(busy ? "busy:1" : "busy:0"); }
    bool KeepGoing() override {
        if (duringEvents) {
            auto action = std::move(duringEvents);
            duringEvents = nullptr;
            action();
        }
        // A pressed Cancel stays pressed.
        cancelled = Events() || cancelled;
        return !cancelled;
    }

    core::Answer Message(std::string_view text, core::Buttons buttons, core::Icon icon,
                         std::string_view title) override;
    std::string Input(std::string_view, std::string_view, std::string_view) override {
        Record("input");
        return {};
    }
    std::string OpenFile(std::string_view fileName, std::string_view, std::string_view) override {
        Record("openfile");
        return std::string(fileName);
    }

    /// Records an events call; true when the script presses Cancel at this one.
    bool Events() {
        Record("events");
        return ++m_eventCalls == cancelAtEvents;
    }
    /// Records a question and answers it from the script (Yes when the script is used up).
    core::Answer Ask(const std::string& title, const std::string& prompt);
    void Record(std::string entry) { transcript.push_back(std::move(entry)); }

    /// The files of the run, which the results and file lines name.
    const std::vector<engine::FileItem>* files = nullptr;
    std::vector<std::string> transcript;
    std::vector<size_t> resultFiles;  ///< the file index of each results line, in order
    std::deque<core::Answer> answers;
    int cancelAtEvents = -1;  ///< Cancel is pressed during this events call (1-based)
    bool cancelled = false;   ///< Cancel has been pressed
    /// Called during the next events call (to start a second run from inside a run).
    std::function<void()> duringEvents;

  private:
    int m_eventCalls = 0;
};

}  // namespace zentrask::testing
