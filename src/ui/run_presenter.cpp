// What a run and a listing show in the main window.
#include "ui/run_presenter.h"

#include <QLabel>
#include <QListWidget>
#include <algorithm>

#include "core/text_helpers.h"
#include "engine/hit_report.h"
#include "listing/file_line.h"
#include "ui/file_list_view.h"
#include "ui/qt_dialogs.h"
#include "ui/tab_stop_delegate.h"
#include "window_wording/file_messages.h"
#include "window_wording/run_messages.h"

namespace zentrask::ui {

RunPresenter::RunPresenter(FileListView& files, QListWidget& results, QLabel& status,
                           core::Dialogs& dialogs)
    : m_files(files), m_results(results), m_status(status), m_dialogs(dialogs) {}

void RunPresenter::ClearResults() {
    m_results.clear();
    static_cast<TabStopDelegate*>(m_results.itemDelegate())->setMinimumWidth(0);
}

void RunPresenter::AddResult(size_t fileIndex, int64_t position) {
    if (fileIndex >= static_cast<size_t>(m_files.count()))
        return;
    const listing::ListedFile& file = m_files.line(static_cast<int>(fileIndex));
    const std::string name = listing::ResultsName(file.listedName());
    const std::string line = engine::ResultsLine(name, position);
    auto* item = new QListWidgetItem(ListLineText(line));
    // The item keeps its file and hit, which the line's text, cut at the name's first TAB,
    // could not give back.
    item->setData(kRealPathRole, QByteArray::fromStdString(file.realPath));
    item->setData(kPositionRole, static_cast<qlonglong>(position));
    item->setData(kNameRole, QByteArray::fromStdString(name));
    // The list asks one line for the width of all: it is told the widest, so that a long name
    // scrolls into view with its position wherever it stands.
    auto* delegate = static_cast<TabStopDelegate*>(m_results.itemDelegate());
    delegate->setMinimumWidth(std::max(delegate->minimumWidth(),
                                       delegate->LineWidth(item->text(), m_results.fontMetrics())));
    m_results.addItem(item);
}

void RunPresenter::SetStatus(std::string_view text, bool repaintNow) {
    m_statusText.assign(text);
    m_statusShown = false;
    // A run names each file as it opens it: laying out and painting every name would cost
    // more than searching a small file, and no one could read them. While busy the label
    // follows at most once an event interval, at the event points and at the end.
    if (m_busy && std::chrono::steady_clock::now() - m_lastStatus < m_eventInterval) {
        return;
    }
    ShowStatus(repaintNow);
}

void RunPresenter::ShowStatus(const engine::RunStatus& status, bool repaintNow) {
    SetStatus(window_wording::StatusText(status), repaintNow);
}

void RunPresenter::MarkReplaced(size_t index, int64_t newLength) {
    if (index < static_cast<size_t>(m_files.count())) {
        m_files.MarkReplaced(static_cast<int>(index), newLength);
    }
}

void RunPresenter::ReportFile(std::string_view shownPath, const engine::FileOutcome& outcome) {
    if (auto message = window_wording::FileMessage(shownPath, outcome)) {
        m_dialogs.Message(*message);
    }
}

core::Answer RunPresenter::AskReplace(const engine::ReplaceQuestion& question) {
    return m_dialogs.Message(window_wording::QuestionPrompt(question),
                             core::Buttons::kYesNoCancelToAll, core::Icon::kQuestion,
                             window_wording::QuestionTitle(question));
}

void RunPresenter::AddFile(const listing::FoundFile& file) {
    // Shown at the next event point: one sorted insertion per line would make a long
    // listing quadratic.
    m_listedLines.push_back(listing::ListedFileOf(listing::RecordOf(file)));
}

void RunPresenter::SetBusy(bool busy) {
    m_busy = busy;
    if (!busy) {
        ShowStatus(false);
    }
}

void RunPresenter::BeginListing() {
    m_listedLines.clear();
    m_listing = true;
    m_listingStatus = m_statusText;
}

void RunPresenter::EndListing() {
    m_listing = false;
    ShowListedLines();
}

void RunPresenter::AtEventPoint() {
    if (m_listing) {
        ShowListedLines();
    }
    ShowStatus(false);
}

void RunPresenter::ShowListedLines() {
    m_files.AddLines(std::move(m_listedLines));
    m_listedLines.clear();
    // A message given while the walk runs (a find from the viewer refused) stays.
    if (m_statusText != m_listingStatus) {
        return;
    }
    const std::string files = core::Counted(m_files.count(), "file", "files");
    SetStatus(m_listing ? "listing: " + files + " so far" : files + " listed", false);
    m_listingStatus = m_statusText;
}

void RunPresenter::ShowStatus(bool repaintNow) {
    if (m_statusShown) {
        return;
    }
    m_statusShown = true;
    m_lastStatus = std::chrono::steady_clock::now();
    m_status.setText(DecodeForDisplay(m_statusText));
    m_status.adjustSize();
    if (repaintNow) {
        m_status.repaint();
    }
}

}  // namespace zentrask::ui
