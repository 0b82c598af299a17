// The journal each replace run of the main window keeps in the work folder, and the File
// menu's Undo Last Replace, which puts back what the newest of them recorded.
#include "ui/form1.h"

#include <QAction>

#include "core/dialogs.h"
#include "core/text_helpers.h"
#include "journal/run_journals.h"
#include "journal/undo.h"
#include "ui/run_presenter.h"
#include "window_wording/undo_messages.h"

namespace zentrask::ui {

bool Form1::StartRunJournal() {
    // Without a work folder (the start-up said why) runs go on unrecorded.
    if (m_runJournal || m_workFolder.empty())
        return true;
    auto started = journal::StartRunJournal(m_workFolder, "zentrask replace run");
    if (!started) {
        m_dialogs.Message("Cannot create the journal of this replace run in " + m_workFolder + ":" +
                          std::string(core::kCrLf) + started.error().message +
                          std::string(core::kCrLf) + "Nothing was replaced.");
        return false;
    }
    m_runJournal = std::move(started.value());
    return true;
}

void Form1::EndRunJournal() {
    if (m_runJournal)
        journal::EndRunJournal(std::move(m_runJournal), m_workFolder);
}

// The lines of a restored file would otherwise still show the length and mark of the run.
void Form1::ShowRestored(const std::string& path, int64_t oldLength) {
    for (int row = 0; row < m_list1->count(); ++row) {
        if (m_list1->line(row).realPath == path)
            m_list1->MarkRestored(row, oldLength);
    }
}

void Form1::mnuUndo_Click() {
    const std::optional<std::string> last =
        m_workFolder.empty() ? std::nullopt : journal::LastRunJournal(m_workFolder);
    if (!last) {
        m_dialogs.Message("There is no replace run to undo.");
        return;
    }
    auto records = journal::ReadJournal(*last);
    if (!records) {
        m_dialogs.Message("Cannot read the journal " + *last + ":" + std::string(core::kCrLf) +
                          records.error().message);
        return;
    }
    const std::vector<journal::FilePlan> plans = journal::PlanUndo(*records);
    size_t toRestore = 0;
    std::vector<journal::FileUndone> leftAlone;
    for (const journal::FilePlan& plan : plans) {
        toRestore += plan.action == journal::FilePlan::Action::kRestore ? 1 : 0;
        if (plan.action == journal::FilePlan::Action::kLeaveAlone)
            leftAlone.push_back(journal::CarryOut(plan, *records));
    }
    if (toRestore == 0) {
        m_dialogs.Message(window_wording::NothingToUndo(leftAlone));
        return;
    }
    if (m_dialogs.Message(window_wording::UndoQuestion(toRestore, leftAlone.size()),
                          core::Buttons::kYesNo, core::Icon::kQuestion) != core::Answer::kYes)
        return;
    size_t restored = 0;
    for (const journal::FilePlan& plan : plans) {
        if (plan.action != journal::FilePlan::Action::kRestore)
            continue;
        journal::FileUndone done = journal::CarryOut(plan, *records);
        if (done.outcome == journal::FileUndone::Outcome::kRestored) {
            ++restored;
            ShowRestored(plan.path, (*records)[plan.steps.back()].oldLength);
        } else
            leftAlone.push_back(std::move(done));
    }
    m_presenter->SetStatus(window_wording::UndoStatus(restored), false);
    if (!leftAlone.empty())
        m_dialogs.Message(window_wording::UndoLeftAlone(restored, leftAlone));
}

}  // namespace zentrask::ui
