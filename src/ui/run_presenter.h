// What a run and a listing show in the main window: the file list, the results list and the
// status label.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "engine/find_in_files.h"
#include "listing/list_directory.h"
#include "listing/sorted_lines.h"

class QLabel;
class QListWidget;

namespace zentrask::ui {

class FileListView;

/// The window's side of the engine's and the listing's reports. The controls and the dialogs
/// belong to the window and outlive the presenter.
class RunPresenter : public engine::RunDisplay, public listing::ListingClient {
  public:
    RunPresenter(FileListView& files, QListWidget& results, QLabel& status, core::Dialogs& dialogs);

    // engine::RunDisplay
    void ClearResults() override;
    void AddResult(size_t fileIndex, int64_t position) override;
    /// SetStatus of the status in the window's words (window_wording::StatusText).
    void ShowStatus(const engine::RunStatus& status, bool repaintNow) override;
    void MarkReplaced(size_t index, int64_t newLength) override;
    /// A message box in the window's words (window_wording::FileMessage).
    void ReportFile(std::string_view shownPath, const engine::FileOutcome& outcome) override;
    /// The question in the window's words (window_wording::QuestionPrompt, QuestionTitle).
    core::Answer AskReplace(const engine::ReplaceQuestion& question) override;
    // listing::ListingClient
    void AddFile(const listing::FoundFile& file) override;

    /// Sets the status label; repaintNow: show it at once, without waiting for events. While
    /// busy the label follows at most once an event interval (the next event point catches up).
    void SetStatus(std::string_view text, bool repaintNow);
    /// Entering or leaving the busy state; leaving it shows the status given last.
    void SetBusy(bool busy);
    /// See Form1::setEventInterval.
    void setEventInterval(std::chrono::milliseconds interval) { m_eventInterval = interval; }

    /// A walk into the (emptied) file list begins or ends; its lines are shown batch by batch,
    /// at the event points and at its end, with their count in the status label.
    void BeginListing();
    void EndListing();
    /// An event point of a run or a walk: shows what waits to be shown.
    void AtEventPoint();

    /// The status label's text, shown or still to be shown.
    [[nodiscard]] const std::string& statusText() const { return m_statusText; }

  private:
    void ShowListedLines();
    void ShowStatus(bool repaintNow);

    FileListView& m_files;
    QListWidget& m_results;
    QLabel& m_status;
    core::Dialogs& m_dialogs;
    bool m_busy = false;
    std::chrono::milliseconds m_eventInterval{50};
    std::chrono::steady_clock::time_point m_lastStatus;  ///< the status label last changed
    std::string m_statusText = "____";
    bool m_statusShown = true;                       ///< m_statusText is what the label shows
    bool m_listing = false;                          ///< a walk is filling the file list
    std::vector<listing::ListedFile> m_listedLines;  ///< found since the last event point
    std::string m_listingStatus;                     ///< what the walk last put in the label
};

}  // namespace zentrask::ui
