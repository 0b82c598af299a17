// The main window's Options menu, its edit entries, Help and the integer dump: the handlers
// that gather what the window shows and hand it to the logic and the desktop.
#include "ui/form1.h"

#include <QAction>
#include <QListWidget>
#include <QProcess>
#include <limits>
#include <optional>

#include "core/app_state.h"
#include "core/dialogs.h"
#include "core/text_helpers.h"
#include "dumps/integer_dump.h"
#include "listing/file_line.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/work_folder.h"
#include "ui/design.h"
#include "ui/main_tools.h"
#include "ui/qt_dialogs.h"

namespace zentrask::ui {
namespace {

/// The name that stands for the file of the list's current line; empty when there is none.
std::string CurrentName(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item != nullptr ? item->data(kNameRole).toByteArray().toStdString() : std::string();
}
std::string CurrentName(const FileListView* list) {
    const int row = list->currentRow();
    return row >= 0 ? listing::ResultsName(list->line(row).listedName()) : std::string();
}

/// Starts the editor on path; a program that cannot be started is named with the reason.
void StartEditor(const core::AppState& state, core::Dialogs& dialogs, ShellServices& shell,
                 const std::string& path, std::optional<int64_t> position) {
    // Taken apart as $EDITOR users expect: quotes honoured, no shell.
    std::vector<std::string> words;
    for (const QString& word : QProcess::splitCommand(FromNative(state.editorName)))
        words.push_back(ToNative(word));
    const ProgramStart start = EditorCommand(words, path, position, platform::ProgramFolder());
    if (Result<void> started = shell.StartProgram(start); !started) {
        dialogs.Message("Cannot start " + CommandLineText(start) + std::string(core::kCrLf) +
                        started.error().message);
    }
}

}  // namespace

void Form1::ShellOpen(const std::string& path) {
    m_shell->ShellOpen(path);
}

void Form1::mnuopt_Click() {
    for (int index = 0; index < static_cast<int>(m_mnuOptLog.size()); ++index)
        m_mnuOptLog[index]->setChecked((m_state.logMask & LogBit(index)) != 0);
    m_mnuConvertHex->setChecked(m_state.convertAngleCodes);
    m_mnuWildcards->setChecked(m_state.byteWildcards);
}

void Form1::mnuConvertHex_Click() {
    m_state.convertAngleCodes = !m_state.convertAngleCodes;
}

void Form1::mnuWildcards_Click() {
    m_state.byteWildcards = !m_state.byteWildcards;
    m_mnuWildcards->setChecked(m_state.byteWildcards);
}

void Form1::mnuOptLog_Click(int index) {
    if (index < 0 || index >= static_cast<int>(m_mnuOptLog.size()))
        return;
    // The mark the user chose from is the one mnuopt_Click set from logMask when the menu
    // opened: by now the menu has already turned the action's own mark over.
    const bool checked = (m_state.logMask & LogBit(index)) != 0;
    m_state.logMask = ToggledLogMask(m_state.logMask, index, checked);
    mnuopt_Click();
    // Without a work folder the log has no place: said once, when logging is first switched on.
    if (!checked && m_workFolder.empty() && !m_toldNoLog) {
        m_toldNoLog = true;
        m_dialogs.Message("Nothing will be logged: the work folder " + platform::WorkFolderPath() +
                          " cannot be used (" + m_workFolderRefusal + ").");
    }
}

void Form1::mnuOptViewLog_Click() {
    ShellOpen(m_state.logPath);
}

void Form1::mnuoptKillLog_Click() {
    (void)platform::DeleteFile(m_state.logPath);
}

void Form1::mnuFile_Click() {
    m_mnuEdit->setText(DecodeForDisplay(EditCaption(CurrentName(m_list1), m_state.editorName)));
    m_mnuEdit2->setText(DecodeForDisplay(Edit2Caption(CurrentName(m_list2), m_state.editorName)));
    m_mnuEdit->setEnabled(m_list1->currentRow() >= 0);
    m_mnuEdit2->setEnabled(m_list2->currentItem() != nullptr);
    m_mnuDumpInt4->setEnabled(m_mnuEdit->isEnabled());
}

void Form1::mnuEdit_Click() {
    if (m_list1->currentRow() < 0)
        return;
    StartEditor(m_state, m_dialogs, *m_shell, FileLinePath(m_list1->currentRow()), std::nullopt);
}

void Form1::mnuEdit2_Click() {
    const QListWidgetItem* item = m_list2->currentItem();
    if (item == nullptr)
        return;
    StartEditor(m_state, m_dialogs, *m_shell, ResultPath(item), ResultPosition(item));
}

void Form1::mnuHelp_Click() {
    m_dialogs.Message(HelpText());
}

void Form1::mnuDumpInt4_Click() {
    if (m_list1->currentRow() < 0)
        return;
    const std::string inPath = FileLinePath(m_list1->currentRow());
    // The start-up refuses a work folder that cannot be trusted; a dump has no place then.
    if (m_workFolder.empty()) {
        m_dialogs.Message("Cannot dump: the work folder " + platform::WorkFolderPath() +
                          " cannot be used.");
        return;
    }
    // The counter is 16 bits wide: past its last number no file can be named.
    if (m_dumpCounter == std::numeric_limits<int16_t>::max())
        return;
    ++m_dumpCounter;
    const std::string outPath = platform::DumpFilePath(m_workFolder, m_dumpCounter);
    if (!dumps::AskAndDumpIntegers(m_dialogs, inPath, outPath))
        return;
    ShellOpen(outPath);
}

}  // namespace zentrask::ui
