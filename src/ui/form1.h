// The main window: the file box, the find and replace boxes, the run buttons, the two lists
// and the menus.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/find_in_files.h"
#include "listing/list_directory.h"
#include "replsets/replacement_store.h"
#include "ui/file_list_view.h"
#include "ui/shell_services.h"
#include "ui/viewer_host.h"
#include "viewer/viewer_state.h"

class QAbstractItemView;
class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace zentrask::core {
struct AppState;
class Dialogs;
}  // namespace zentrask::core

namespace zentrask::journal {
class JournalWriter;
}  // namespace zentrask::journal

namespace zentrask::ui {

class Form2;
class TextBox;
class WindowDialogs;

/// The caption the start-up gives the window.
inline constexpr std::string_view kDesignCaption = "Zentrask for Windows";
inline constexpr std::string_view kVersion = "2.0h";

/// The buttons of the control array cmd, by their index.
enum CommandButton : int {
    kFindAllButton = 0,
    kReplaceButton = 1,
    kDirButton = 2,
    kCancelButton = 3,
};
inline constexpr int kCommandButtons = 4;

class RunPresenter;

/// The main window. It answers the busy state and Cancel of the runs and listings itself; what
/// they show goes through its run presenter, what the viewer asks through its viewer link.
class Form1 : public QMainWindow, public core::RunControl {
    Q_OBJECT
  public:
    /// state, view and dialogs are owned by the caller and outlive the window; view is what the
    /// viewer shows, which the window names the file and position to open in. The window and
    /// the viewer it opens each ask through their own dialogs of dialogs.
    Form1(core::AppState& state, viewer::ViewerState& view, WindowDialogs& dialogs,
          QWidget* parent = nullptr);
    ~Form1() override;

    /// core::TakeLeadingInteger under the window's own name: the number at the start of s,
    /// rounded half to even; s loses everything before the first ch and its first character.
    /// nullopt when the number does not fit 16 bits, which ends the calling operation.
    [[nodiscard]] static std::optional<int16_t> parsestringforinteger(std::string& s,
                                                                      std::string_view ch);
    /// Tab stops in dialog units from a comma-separated spec; the first 21 numbers are used.
    /// A number out of the 16-bit range leaves the list's stops as they were.
    void SetTabStops(QAbstractItemView* list, std::string_view spec);

    /// Selects the box's first 1000 characters and gives it the focus, unless the last call
    /// ran within the same second of the clock.
    void SelectAllText(TextBox* box);

    /// Enables the window's controls when idle; when busy only Cancel (and Help). Entering the
    /// busy state forgets an earlier Cancel; leaving it keeps one, so that a run-all stops.
    void SetBusy(bool busy) override;
    /// While busy, lets waiting events run (at most once an event interval); false once Cancel
    /// has been pressed, the replace question cancelled, or the program is ending.
    [[nodiscard]] bool KeepGoing() override;

    /// The clock SelectAllText reads, in whole seconds since the epoch (the system clock unless
    /// replaced; tests step it by hand).
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    /// The clock that times a run's progress (steady_clock::now unless replaced; tests step it).
    void setRunClock(std::function<engine::Engine::Clock::time_point()> clock) {
        m_engine.SetClock(std::move(clock));
    }

    /// How long the window's event points (of a listing and of a run) wait at least between
    /// two runs of the waiting events, of the file list's new lines and of the status label's
    /// repaint: each of them costs more than reading a folder entry or a small file. Tests
    /// that watch every event point set 0.
    void setEventInterval(std::chrono::milliseconds interval);

    /// The caption of lblDir as bytes: the directory every line of both lists is relative to.
    [[nodiscard]] const std::string& dirCaption() const { return m_dirCaption; }

    /// The Dir command: normalises the file box, sets lblDir and lists the matching files.
    void DirCommand();

    /// The desktop services the window opens files and starts the editor through: the
    /// desktop's own unless replaced (tests record the calls). shell outlives the window.
    void setShellServices(ShellServices& shell) { m_shell = &shell; }
    /// Hands path to the desktop's "open" action.
    void ShellOpen(const std::string& path);
    /// The start-up: defaults, work folder and log, tab stops, the Replacements menu, then the
    /// command-line start with argument (everything after the program's name) or the Dir
    /// command. No step's failure stops it.
    void Form_Load(const std::string& argument);

    /// A find-only or replace run over the file list with the window's other inputs.
    void FindInFiles(const std::string& findText, bool replaceMode);

    /// The tag of mnuRepl: the name of the entry last chosen or stored.
    [[nodiscard]] const std::string& currentEntryName() const { return m_currentEntryName; }
    /// The work folder made ready by the start-up; empty when it could not be.
    [[nodiscard]] const std::string& workFolder() const { return m_workFolder; }

  public slots:
    void cmd_Click(int index);
    void Text1_KeyPress(int keyAscii);
    void Text2_KeyPress(int keyAscii);
    void Text3_KeyPress(int keyAscii);
    void Text1_GotFocus();
    void Text2_GotFocus();
    void Text3_GotFocus();
    void chkIncludeSubs_Click();
    void lblDir_Click();
    void mnuOpenRepFile_Click();
    void mnuRep_Click(size_t index);
    void mnuExit_Click();
    /// "&Undo Last Replace": puts back the old versions of the files that the newest journal
    /// in the work folder recorded, after a question naming how many; reports files left alone.
    void mnuUndo_Click();
    void Form_Unload();

    void List1_DblClick();
    void List2_Click();
    void List2_DblClick();
    /// Opens the viewer at the hit of the results list's current line.
    void OpenViewerAtHit();

    // The Options menu, the File menu's tools and Help: defined in form1_tools.cpp.
    void mnuFile_Click();
    void mnuopt_Click();
    void mnuEdit_Click();
    void mnuEdit2_Click();
    void mnuConvertHex_Click();
    void mnuWildcards_Click();
    void mnuOptLog_Click(int index);
    void mnuOptViewLog_Click();
    void mnuoptKillLog_Click();
    void mnuDumpInt4_Click();
    void mnuHelp_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void BuildMenus();
    void SetTabOrder();
    void SetDirCaption(const std::string& caption);
    void CommandLineStart(const std::string& argument);
    /// Why a Dir command over spec that ended as end listed nothing: its folder does not exist,
    /// or nothing matches its pattern. Nothing when lines were listed, the walk was cancelled,
    /// or a folder could not be read (which the walk's own status names).
    [[nodiscard]] std::optional<std::string> NothingListedStatus(const std::string& spec,
                                                                 listing::WalkEnd end) const;
    void EndProgram();
    /// An edited page of the viewer is offered for saving first: false when the user stays.
    [[nodiscard]] bool ViewerLetsGo();
    [[nodiscard]] replsets::StoreContext Store();
    /// The bytes the box's text stands for; nothing, after a message naming the box (name) and
    /// the character, when the locale's encoding cannot hold one of its characters.
    [[nodiscard]] std::optional<std::string> BoxBytes(const TextBox* box, std::string_view name);
    /// The Find and Replace boxes as bytes, or nothing after BoxBytes' message.
    [[nodiscard]] std::optional<replsets::FindReplaceTexts> Boxes();
    /// Puts the texts of the entry name into the boxes; false, after a message, when they are
    /// no text in the locale's encoding (the boxes stay as they were).
    bool FillBoxes(const std::string& name, const replsets::FindReplaceTexts& texts);
    /// Builds the Replacements menu of a load and empties the results list, as every load does.
    void ShowReplacementsMenu(const replsets::ReplacementMenu& menu);
    /// Before a Replace All of the Above: false, after a message naming it, when an entry's
    /// replace text asks for more byte wildcards than its find text has.
    [[nodiscard]] bool AllEntriesFit();
    /// Makes the journal of a replace command in the work folder unless one is open; false (after
    /// a message) when it cannot be made: the command then replaces nothing.
    bool StartRunJournal();
    /// Closes the command's journal, deleting it when it records nothing.
    void EndRunJournal();
    /// Shows the file at path in the file list as it was before the run: oldLength, no mark.
    void ShowRestored(const std::string& path, int64_t oldLength);
    /// Makes action item index of m_menu.
    void SetMenuItem(QAction* action, size_t index);

    /// Creates the viewer on first use and shows it on the file and position set in the
    /// ViewerState; atHit: at the hit of foundOffset, which it marks.
    void OpenViewer(bool atHit);
    /// The file the file list's line row stands for: the real path of its record.
    [[nodiscard]] std::string FileLinePath(int row) const;
    /// The file and the 1-based hit position that a results line stands for, as the run
    /// reported them.
    [[nodiscard]] static std::string ResultPath(const QListWidgetItem* item);
    [[nodiscard]] static int64_t ResultPosition(const QListWidgetItem* item);

    core::AppState& m_state;
    viewer::ViewerState& m_view;
    /// Where the viewer gets its own dialogs when it is created.
    WindowDialogs& m_windowDialogs;
    /// This window's dialogs.
    core::Dialogs& m_dialogs;
    std::function<int64_t()> m_clock;
    double m_selectAllStamp = 0;  ///< date-time (days) of SelectAllText's last run, 0 for none
    std::string m_dirCaption;
    bool m_busy = false;
    /// The operation in progress, or the last one, was cancelled; what it is part of (a
    /// run-all) stops too.
    bool m_cancelled = false;
    std::chrono::milliseconds m_eventInterval{50};
    std::chrono::steady_clock::time_point m_lastEvents;  ///< events last ran at an event point
    QtShellServices m_qtShell;
    ShellServices* m_shell = &m_qtShell;
    int16_t m_dumpCounter = 0;  ///< numbers this run's integer dumps: 001.xls, 002.xls, ...
    QPointer<QWidget> m_focusBeforeBusy;  ///< where the focus was when the busy state began
    bool m_restoringFocus = false;        ///< the busy state is giving the focus back
    bool m_ending = false;                ///< the program is ending: nothing new starts
    engine::Engine m_engine;
    class ViewerLink;
    std::unique_ptr<ViewerLink> m_viewerLink;
    std::unique_ptr<RunPresenter> m_presenter;  ///< made with the controls it shows in
    replsets::ReplacementMenu m_menu;
    std::string m_currentEntryName;
    /// Yes to All or No to All, given in the command that is running.
    engine::StandingAnswer m_standingAnswer = engine::StandingAnswer::kNone;
    bool m_runningAll = false;  ///< a run-all command is running its entries
    /// The journal of the replace command that is running (a Replace, or a run-all's runs).
    std::unique_ptr<journal::JournalWriter> m_runJournal;
    std::string m_workFolder;
    std::string m_workFolderRefusal;  ///< why the start-up could not use the work folder
    bool m_toldNoLog = false;         ///< the user has been told that nothing can be logged
    std::unique_ptr<Form2> m_form2;
    /// The viewer is selecting a hit (F3, its find): the keyboard stays with the viewer.
    bool m_selectingForViewer = false;

    TextBox* m_text1 = nullptr;
    TextBox* m_text2 = nullptr;
    TextBox* m_text3 = nullptr;
    std::array<QPushButton*, kCommandButtons> m_cmd{};
    QCheckBox* m_chkIncludeSubs = nullptr;
    QCheckBox* m_chkCase = nullptr;
    QCheckBox* m_chkAsk = nullptr;
    QLabel* m_lblDir = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label5 = nullptr;
    FileListView* m_list1 = nullptr;
    QListWidget* m_list2 = nullptr;

    QMenu* m_mnuFile = nullptr;
    QAction* m_mnuOpenRepFile = nullptr;
    QAction* m_mnuEdit = nullptr;
    QAction* m_mnuEdit2 = nullptr;
    QAction* m_mnuExit = nullptr;
    QAction* m_mnuUndo = nullptr;
    QMenu* m_mnuopt = nullptr;
    QAction* m_mnuConvertHex = nullptr;
    QAction* m_mnuWildcards = nullptr;
    std::array<QAction*, 2> m_mnuOptLog{};
    QAction* m_mnuOptViewLog = nullptr;
    QAction* m_mnuoptKillLog = nullptr;
    QAction* m_mnuDumpInt4 = nullptr;
    QMenu* m_mnuRepl = nullptr;
    std::vector<QAction*> m_mnuRep;   ///< the actions of mnuRepl, item 0 first
    std::vector<QMenu*> m_repGroups;  ///< the submenus of a long menu
    QAction* m_mnuHelp = nullptr;
};

}  // namespace zentrask::ui
