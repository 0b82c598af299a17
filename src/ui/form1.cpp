// The main window: the file box, the find and replace boxes, the run buttons, the two lists
// and the menus.
#include "ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "core/app_state.h"
#include "core/dialogs.h"
#include "core/number_reader.h"
#include "core/text_helpers.h"
#include "journal/journal_writer.h"
#include "listing/dir_command.h"
#include "listing/file_line.h"
#include "listing/path_parts.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/locale_encoding.h"
#include "platform/paths.h"
#include "platform/work_folder.h"
#include "replsets/rep_menu.h"
#include "ui/design.h"
#include "ui/form2.h"
#include "ui/qt_dialogs.h"
#include "ui/run_presenter.h"
#include "ui/tab_stop_delegate.h"
#include "ui/text_box.h"
#include "ui/window_dialogs.h"
#include "viewer/opening.h"
#include "window_wording/run_messages.h"

namespace zentrask::ui {

namespace {

constexpr int kClientWidth = 6855;
constexpr int kClientHeight = 7035;
constexpr int kMaxTabStops = 21;
constexpr int kSelectLength = 1000;
constexpr double kSecondsPerDay = 86400.0;
// Less than a tenth of a second: with a clock in whole seconds, "the same second".
constexpr double kSameMoment = 0.000001;
constexpr std::string_view kFoldersUnread = "; some folders could not be read";
const QColor kDarkRed(192, 0, 0);

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, bool darkRed) {
    QLabel* label = Named<QLabel>(parent, name);
    label->setText(QString::fromLatin1(caption));
    if (darkRed) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kDarkRed);
        label->setPalette(palette);
    }
    return label;
}

constexpr int kEnter = 13;
// The most entries the Replacements menu shows in one list.
constexpr size_t kMenuGroupSize = 500;

}  // namespace

Form1::Form1(core::AppState& state, viewer::ViewerState& view, WindowDialogs& dialogs,
             QWidget* parent)
    : QMainWindow(parent),
      m_state(state),
      m_view(view),
      m_windowDialogs(dialogs),
      m_dialogs(dialogs.For(*this)),
      m_clock([] { return QDateTime::currentSecsSinceEpoch(); }),
      m_engine(state),
      m_viewerLink(std::make_unique<ViewerLink>(*this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kDesignCaption.data(), kDesignCaption.size()));
    setFont(DesignFont());

    BuildControls();
    BuildMenus();
    SetTabOrder();

    // The window keeps the size of its design: client area plus menu bar, no resizing.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Form1::~Form1() = default;

/// What the viewer asks of the main window: its place, its results list and its find.
class Form1::ViewerLink : public ViewerHost {
  public:
    explicit ViewerLink(Form1& window) : m_window(window) {}

    [[nodiscard]] QRect HostGeometry() const override { return m_window.frameGeometry(); }
    [[nodiscard]] QWidget* HostWindow() override { return &m_window; }
    [[nodiscard]] int ResultCount() const override { return m_window.m_list2->count(); }
    [[nodiscard]] int CurrentResult() const override { return m_window.m_list2->currentRow(); }
    void SelectResult(int index) override {
        QListWidget* results = m_window.m_list2;
        if (index < -1 || index >= results->count()) {
            return;
        }
        if (index == -1) {
            results->clearSelection();
            results->setCurrentRow(-1);
            return;
        }
        m_window.m_selectingForViewer = true;
        results->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        m_window.m_selectingForViewer = false;
    }
    void FindFromViewer(const std::string& text) override {
        m_window.m_text2->setText(TypedText(text).value_or(DecodeForDisplay(text)));
        // The viewer is not held by the busy state, so its find can come while a listing walks.
        // Run then, it would search half a file list and leave the busy state under the walk;
        // it is refused as the engine refuses a find during a run.
        if (m_window.m_busy) {
            m_window.m_presenter->ShowStatus(engine::RunRefused{}, true);
            return;
        }
        m_window.FindInFiles(text, false);
    }
    [[nodiscard]] bool IsBusy() const override { return m_window.m_busy; }
    void RaiseHost() override {
        m_window.raise();
        m_window.activateWindow();
    }
    void ExitProgram() override { m_window.EndProgram(); }

  private:
    Form1& m_window;
};

void Form1::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(Pixels(kClientWidth), Pixels(kClientHeight));
    setCentralWidget(client);

    QLabel* label1 = MakeLabel(client, "Label1", "File(s)", false);
    label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Place(label1, -360, 315, 1410, 240);
    m_text1 = Named<TextBox>(client, "Text1");
    m_text1->setText(QStringLiteral("*.*"));
    Place(m_text1, 1125, 270, 4000, 285);

    static constexpr std::array<const char*, kCommandButtons> kCaptions = {"Find All", "Replace",
                                                                           "Dir", "Cancel"};
    static constexpr std::array<std::array<int, 2>, kCommandButtons> kPositions = {
        {{5355, 960}, {5355, 1410}, {5355, 270}, {5355, 1860}}};
    for (int index = 0; index < kCommandButtons; ++index) {
        // Members of a control array share its name and tell themselves apart by index.
        QPushButton* button = Named<QPushButton>(client, "cmd");
        button->setProperty("index", index);
        button->setText(QString::fromLatin1(kCaptions[index]));
        // The Enter key belongs to the text boxes: no button is the default one.
        button->setAutoDefault(false);
        button->setDefault(false);
        Place(button, kPositions[index][0], kPositions[index][1], 1050, 285);
        connect(button, &QPushButton::clicked, this, [this, index] { cmd_Click(index); });
        m_cmd[index] = button;
    }
    m_cmd[kCancelButton]->setEnabled(false);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, m_cmd[kCancelButton], &QPushButton::click);

    m_chkIncludeSubs = Named<QCheckBox>(client, "chkIncludeSubs");
    m_chkIncludeSubs->setText(QStringLiteral("Include Subdirectories"));
    Place(m_chkIncludeSubs, 1125, 600, 2250, 195);
    connect(m_chkIncludeSubs, &QCheckBox::clicked, this, &Form1::chkIncludeSubs_Click);

    QLabel* label6 = MakeLabel(client, "Label6", "Find", false);
    label6->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Place(label6, 450, 1005, 600, 240);
    m_text2 = Named<TextBox>(client, "Text2");
    Place(m_text2, 1125, 960, 4000, 285);

    QLabel* label3 = MakeLabel(client, "Label3", "Replace", false);
    label3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Place(label3, -360, 1455, 1410, 240);
    m_text3 = Named<TextBox>(client, "Text3");
    Place(m_text3, 1125, 1410, 4000, 285);

    m_chkCase = Named<QCheckBox>(client, "chkCase");
    m_chkCase->setText(QStringLiteral("Match Case"));
    Place(m_chkCase, 1125, 1770, 1995, 195);
    m_chkAsk = Named<QCheckBox>(client, "chkAsk");
    m_chkAsk->setText(QStringLiteral("Ask on Replace"));
    Place(m_chkAsk, 3150, 1770, 1995, 195);
    // Made after the client, so that it is deleted after the check boxes that use it.
    QStyle* fitted = MakeFittedIndicatorStyle(this);
    for (QCheckBox* box : {m_chkIncludeSubs, m_chkCase, m_chkAsk}) {
        box->setStyle(fitted);
    }

    m_lblDir = MakeLabel(client, "lblDir", "____", true);
    QFont underlined = m_lblDir->font();
    underlined.setUnderline(true);
    m_lblDir->setFont(underlined);
    Place(m_lblDir, 135, 2160, 435, 195);
    m_lblDir->adjustSize();
    m_lblDir->installEventFilter(this);
    m_label2 = MakeLabel(client, "Label2", "Size", true);
    Place(m_label2, 4850, 2160, 1410, 240);

    m_list1 = Named<FileListView>(client, "List1");
    Place(m_list1, 135, 2385, 6480, 1980);
    m_label5 = MakeLabel(client, "Label5", "____", true);
    Place(m_label5, 120, 4560, 435, 195);
    m_label5->adjustSize();
    Place(MakeLabel(client, "Label4", "Location", true), 4850, 4560, 1410, 240);
    m_list2 = Named<QListWidget>(client, "List2");
    Place(m_list2, 120, 4785, 6495, 1980);
    m_list2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list2->setItemDelegate(new TabStopDelegate(m_list2));
    m_list2->setUniformItemSizes(true);
    connect(m_list1, &QAbstractItemView::doubleClicked, this, &Form1::List1_DblClick);
    connect(m_list2, &QListWidget::currentRowChanged, this, &Form1::List2_Click);
    // A click on the line that is current already changes no row and must open its hit too
    // (a click on another line opens it twice, which shows the same page).
    connect(m_list2, &QListWidget::itemClicked, this, &Form1::List2_Click);
    connect(m_list2, &QListWidget::itemDoubleClicked, this, &Form1::List2_DblClick);

    connect(m_text1, &TextBox::gotFocus, this, &Form1::Text1_GotFocus);
    connect(m_text2, &TextBox::gotFocus, this, &Form1::Text2_GotFocus);
    connect(m_text3, &TextBox::gotFocus, this, &Form1::Text3_GotFocus);
    connect(m_text1, &TextBox::keyPress, this, &Form1::Text1_KeyPress);
    connect(m_text2, &TextBox::keyPress, this, &Form1::Text2_KeyPress);
    connect(m_text3, &TextBox::keyPress, this, &Form1::Text3_KeyPress);
    m_presenter = std::make_unique<RunPresenter>(*m_list1, *m_list2, *m_label5, m_dialogs);
}

void Form1::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    m_mnuFile = bar->addMenu(QStringLiteral("&File"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_mnuOpenRepFile = MakeAction(m_mnuFile, "mnuOpenRepFile", "&Open Replacements File");
    m_mnuEdit = MakeAction(m_mnuFile, "mnuEdit", "&Edit Using Notepad");
    m_mnuEdit2 = MakeAction(m_mnuFile, "mnuEdit2", "E&dit Using Notepad");
    m_mnuUndo = MakeAction(m_mnuFile, "mnuUndo", "&Undo Last Replace");
    m_mnuExit = MakeAction(m_mnuFile, "mnuExit", "E&xit");
    connect(m_mnuFile, &QMenu::aboutToShow, this, &Form1::mnuFile_Click);
    connect(m_mnuOpenRepFile, &QAction::triggered, this, &Form1::mnuOpenRepFile_Click);
    connect(m_mnuExit, &QAction::triggered, this, &Form1::mnuExit_Click);
    connect(m_mnuUndo, &QAction::triggered, this, &Form1::mnuUndo_Click);
    connect(m_mnuEdit, &QAction::triggered, this, &Form1::mnuEdit_Click);
    connect(m_mnuEdit2, &QAction::triggered, this, &Form1::mnuEdit2_Click);

    m_mnuopt = bar->addMenu(QStringLiteral("&Options"));
    m_mnuopt->setObjectName(QStringLiteral("mnuopt"));
    m_mnuConvertHex =
        MakeAction(m_mnuopt, "mnuConvertHex", "&Convert \"<nn>\" to \"%nn\" in Search");
    m_mnuConvertHex->setCheckable(true);
    m_mnuConvertHex->setChecked(true);
    m_mnuWildcards = MakeAction(m_mnuopt, "mnuWildcards", "Byte &Wildcards");
    m_mnuWildcards->setCheckable(true);
    m_mnuOptLog[0] = MakeAction(m_mnuopt, "mnuOptLog", "Log &Finds");
    m_mnuOptLog[1] = MakeAction(m_mnuopt, "mnuOptLog", "Log &Replaces");
    m_mnuOptViewLog = MakeAction(m_mnuopt, "mnuOptViewLog", "&View Log File");
    m_mnuoptKillLog = MakeAction(m_mnuopt, "mnuoptKillLog", "&Delete Log File");
    // The design keeps this entry from being chosen; nothing ever enables it.
    m_mnuoptKillLog->setEnabled(false);
    m_mnuDumpInt4 = MakeAction(m_mnuopt, "mnuDumpInt4", "Dump &Int4 File");
    connect(m_mnuopt, &QMenu::aboutToShow, this, &Form1::mnuopt_Click);
    connect(m_mnuConvertHex, &QAction::triggered, this, &Form1::mnuConvertHex_Click);
    connect(m_mnuWildcards, &QAction::triggered, this, &Form1::mnuWildcards_Click);
    for (int index = 0; index < 2; ++index) {
        m_mnuOptLog[index]->setCheckable(true);
        m_mnuOptLog[index]->setProperty("index", index);
        connect(m_mnuOptLog[index], &QAction::triggered, this,
                [this, index] { mnuOptLog_Click(index); });
    }
    connect(m_mnuOptViewLog, &QAction::triggered, this, &Form1::mnuOptViewLog_Click);
    connect(m_mnuoptKillLog, &QAction::triggered, this, &Form1::mnuoptKillLog_Click);
    connect(m_mnuDumpInt4, &QAction::triggered, this, &Form1::mnuDumpInt4_Click);

    m_mnuRepl = bar->addMenu(QStringLiteral("&Replacements"));
    m_mnuRepl->setObjectName(QStringLiteral("mnuRepl"));
    // A menu taller than the screen scrolls, as a list does, instead of spreading into
    // columns beyond the screen's edge; the entry submenus take it over.
    m_mnuRepl->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    m_mnuRep.push_back(MakeAction(m_mnuRepl, "mnuRep", "&0"));
    m_mnuRep.front()->setProperty("index", 0);
    connect(m_mnuRep.front(), &QAction::triggered, this, [this] { mnuRep_Click(0); });

    // A menu without entries: choosing the menu title itself is the command.
    m_mnuHelp = bar->addAction(QStringLiteral("&Help"));
    m_mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    connect(m_mnuHelp, &QAction::triggered, this, &Form1::mnuHelp_Click);
}

void Form1::SetTabOrder() {
    const std::array<QWidget*, 12> order = {m_text1,
                                            m_text2,
                                            m_text3,
                                            m_cmd[kFindAllButton],
                                            m_cmd[kReplaceButton],
                                            m_cmd[kDirButton],
                                            m_list1,
                                            m_list2,
                                            m_chkCase,
                                            m_chkAsk,
                                            m_cmd[kCancelButton],
                                            m_chkIncludeSubs};
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

std::optional<int16_t> Form1::parsestringforinteger(std::string& s, std::string_view ch) {
    return core::TakeLeadingInteger(s, ch);
}

void Form1::setEventInterval(std::chrono::milliseconds interval) {
    m_eventInterval = interval;
    m_presenter->setEventInterval(interval);
}

void Form1::SetTabStops(QAbstractItemView* list, std::string_view spec) {
    auto* delegate = qobject_cast<TabStopDelegate*>(list->itemDelegate());
    if (delegate == nullptr) {
        return;
    }
    std::string copy(spec);
    std::vector<int> stops;
    while (!copy.empty() && stops.size() < kMaxTabStops) {
        const std::optional<int16_t> stop = parsestringforinteger(copy, ",");
        if (!stop) {
            return;
        }
        stops.push_back(*stop);
    }
    delegate->setTabStops(std::move(stops));
    list->viewport()->update();
}

void Form1::SelectAllText(TextBox* box) {
    const double now = static_cast<double>(m_clock()) / kSecondsPerDay;
    if (m_selectAllStamp != 0 && now - m_selectAllStamp < kSameMoment) {
        return;
    }
    m_selectAllStamp = now;
    box->setSelection(0, std::min<int>(kSelectLength, static_cast<int>(box->text().size())));
    box->setFocus(Qt::OtherFocusReason);
}

void Form1::Text1_GotFocus() {
    if (!m_restoringFocus) {
        SelectAllText(m_text1);
    }
}
void Form1::Text2_GotFocus() {
    if (!m_restoringFocus) {
        SelectAllText(m_text2);
    }
}
void Form1::Text3_GotFocus() {
    if (!m_restoringFocus) {
        SelectAllText(m_text3);
    }
}

void Form1::SetBusy(bool busy) {
    if (busy) {
        m_cancelled = false;
        // The first event point of the operation shows the busy state at once.
        m_lastEvents = {};
    }
    m_busy = busy;
    m_presenter->SetBusy(busy);
    const bool idle = !busy;
    // The focus goes straight to Cancel and back: left to itself it would hop from box to box
    // as each is disabled, and each box it passed would select its text and take the second in
    // which the Enter chain selects the next box.
    if (busy) {
        m_cmd[kCancelButton]->setEnabled(true);
        m_focusBeforeBusy = QApplication::focusWidget();
        if (m_focusBeforeBusy != nullptr && m_focusBeforeBusy->window() == this) {
            m_cmd[kCancelButton]->setFocus(Qt::OtherFocusReason);
        }
    }
    for (QAction* action :
         {m_mnuFile->menuAction(), m_mnuEdit, m_mnuopt->menuAction(), m_mnuRepl->menuAction()}) {
        action->setEnabled(idle);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_cmd[kFindAllButton], m_cmd[kReplaceButton], m_cmd[kDirButton], m_list1, m_list2,
             m_chkCase, m_chkAsk, m_chkIncludeSubs, m_text1, m_text2, m_text3}) {
        widget->setEnabled(idle);
    }
    if (idle) {
        const bool cancelHadFocus = m_cmd[kCancelButton]->hasFocus();
        m_cmd[kCancelButton]->setEnabled(false);
        // Left to itself the focus would pass from the disabled Cancel to the next control, the
        // check box, where a Space meant for a box ticks it and lists again. A text box gets it
        // back without the select-all of its focus event, which would use up the second in
        // which the Enter chain selects the next box.
        if (cancelHadFocus && m_focusBeforeBusy != nullptr) {
            m_restoringFocus = true;
            m_focusBeforeBusy->setFocus(Qt::OtherFocusReason);
            m_restoringFocus = false;
        }
        m_focusBeforeBusy = nullptr;
    }
}

void Form1::SetDirCaption(const std::string& caption) {
    m_dirCaption = caption;
    // The label ends before the Size heading: a long folder keeps its start and its end, and
    // shows whole in the tooltip.
    const QString shown = ShownName(caption);
    const int room = m_label2->x() - m_lblDir->x() - m_lblDir->fontMetrics().averageCharWidth();
    m_lblDir->setText(m_lblDir->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
    m_lblDir->setToolTip(shown);
    m_lblDir->adjustSize();
}

void Form1::cmd_Click(int index) {
    if (m_ending) {
        return;
    }
    switch (index) {
        case kFindAllButton:
        case kReplaceButton: {
            const std::optional<replsets::FindReplaceTexts> boxes = Boxes();
            if (!boxes) {
                return;
            }
            // Yes to All and No to All hold for one command: a run-all's runs share them.
            if (!m_runningAll) {
                m_standingAnswer = engine::StandingAnswer::kNone;
            }
            if (auto menu = replsets::SaveReplacement(Store(), "", *boxes, m_currentEntryName)) {
                ShowReplacementsMenu(*menu);
            }
            if (m_list1->count() == 0) {
                DirCommand();
            }
            if (m_ending) {
                return;
            }
            FindInFiles(boxes->find, index == kReplaceButton);
            break;
        }
        case kDirButton:
            DirCommand();
            break;
        case kCancelButton:
            m_cancelled = true;
            break;
        default:
            break;
    }
}

void Form1::FindInFiles(const std::string& findText, bool replaceMode) {
    engine::RunInputs inputs;
    inputs.findText = findText;
    inputs.replaceMode = replaceMode;
    const std::optional<std::string> replaceText = BoxBytes(m_text3, "Replace");
    if (!replaceText) {
        return;
    }
    inputs.replaceText = *replaceText;
    inputs.matchCase = m_chkCase->isChecked();
    inputs.ask = m_chkAsk->isChecked();
    inputs.wildcards = m_state.byteWildcards;
    inputs.directory = m_dirCaption;
    inputs.workFolder = m_workFolder;
    inputs.files.reserve(static_cast<size_t>(m_list1->count()));
    const std::vector<bool> selected = m_list1->SelectedRows();
    for (int row = 0; row < m_list1->count(); ++row) {
        const listing::ListedFile& file = m_list1->line(row);
        inputs.files.push_back({listing::ResultsName(file.listedName()), file.realPath,
                                selected[static_cast<size_t>(row)]});
    }
    inputs.standingAnswer = m_standingAnswer;
    if (replaceMode && !StartRunJournal()) {
        return;
    }
    inputs.journal = m_runJournal.get();
    const engine::RunSummary summary = m_engine.FindInFiles(inputs, *m_presenter, *this);
    // A run-all keeps one journal for all its runs.
    if (!m_runningAll) {
        EndRunJournal();
    }
    m_standingAnswer = summary.standingAnswer;
    if (summary.mismatch) {
        m_dialogs.Message(window_wording::WildcardMismatchText(*summary.mismatch));
    }
    if (summary.outcome == engine::RunSummary::Outcome::kCancelled) {
        m_cancelled = true;  // Cancel in the replace question
    }
}

void Form1::Text1_KeyPress(int keyAscii) {
    // The typed spec no longer matches what is listed.
    m_list1->clear();
    if (keyAscii == kEnter) {
        cmd_Click(kDirButton);
        SelectAllText(m_text2);
    }
}

void Form1::Text2_KeyPress(int keyAscii) {
    if (keyAscii == kEnter) {
        cmd_Click(kFindAllButton);
        SelectAllText(m_text3);
    }
}

void Form1::Text3_KeyPress(int keyAscii) {
    if (keyAscii == kEnter) {
        cmd_Click(kReplaceButton);
    }
}

void Form1::DirCommand() {
    if (m_ending) {
        return;
    }
    m_list1->clear();
    // "~/notes/*.txt" as a shell would take it.
    const listing::DirSelection selection = listing::PrepareDirCommand(
        platform::ExpandTilde(ToNative(m_text1->text())), platform::CurrentDirectory());
    m_text1->setText(FromNative(selection.text1));
    SetDirCaption(selection.dirCaption);
    listing::ListingOptions options{m_chkIncludeSubs->isChecked(), m_dirCaption};
    bool anyUnread = false;
    options.onUnreadable = [&anyUnread](const std::string&, const Error&) { anyUnread = true; };
    m_presenter->BeginListing();
    const listing::WalkEnd end =
        listing::ListDirectory(selection.spec, options, *m_presenter, *this).end;
    m_presenter->EndListing();
    if (const std::optional<std::string> why = NothingListedStatus(selection.spec, end)) {
        m_presenter->SetStatus(*why, false);
    } else if (anyUnread) {
        m_presenter->SetStatus(m_presenter->statusText() + std::string(kFoldersUnread), false);
    }
    m_list1->raise();
}

std::optional<std::string> Form1::NothingListedStatus(const std::string& spec,
                                                      listing::WalkEnd end) const {
    if (m_list1->count() > 0 || end == listing::WalkEnd::kCancelled) {
        return std::nullopt;
    }
    const std::string folder = listing::DirectoryPart(spec);
    if (!platform::IsDirectory(
            platform::ResolveCaseInsensitive(folder.empty() ? platform::kSeparatorText : folder))) {
        return m_dirCaption + " does not exist";
    }
    // A folder that could not be read is named by the walk's own words.
    if (end != listing::WalkEnd::kFinished) {
        return std::nullopt;
    }
    const std::string trimmed = core::TrimSpaces(spec);
    const size_t separator = trimmed.find_last_of(platform::kSeparator);
    const std::string pattern =
        separator == std::string::npos ? trimmed : trimmed.substr(separator + 1);
    return m_dirCaption + ": no file matches " + pattern;
}

bool Form1::KeepGoing() {
    // Between the runs of a run-all the window is idle: no other command may start there.
    if (!m_busy || std::chrono::steady_clock::now() - m_lastEvents < m_eventInterval) {
        return !m_cancelled;
    }
    m_presenter->AtEventPoint();
    QCoreApplication::processEvents();
    m_lastEvents = std::chrono::steady_clock::now();
    return !m_cancelled;
}

void Form1::chkIncludeSubs_Click() {
    DirCommand();
}

void Form1::lblDir_Click() {
    // The label stays clickable while busy; a listing started in the middle of a run would
    // pull the file list from under it.
    if (m_busy) {
        return;
    }
    const std::string answer = m_dialogs.Input("Directory?", "", m_dirCaption);
    const std::optional<std::string> text1 =
        listing::FileBoxAfterDirAnswer(answer, ToNative(m_text1->text()));
    if (!text1) {
        return;
    }
    m_text1->setText(FromNative(*text1));
    DirCommand();
}

void Form1::Form_Load(const std::string& argument) {
    setWindowTitle(windowTitle() + QStringLiteral(" Version ") +
                   QString::fromLatin1(kVersion.data(), kVersion.size()));
    m_state = StartupSettings();
    // The default place is a folder of the user's configuration that may not exist yet;
    // without it the default entry and "Previous" could never be stored.
    if (const size_t cut = m_state.iniPath.find_last_of(platform::kSeparator);
        cut != std::string::npos && cut > 0) {
        (void)platform::CreateDirectories(m_state.iniPath.substr(0, cut));
    }
    m_view.viewMode = core::kAutoDetect;
    m_currentEntryName = "user0";
    // A work folder that cannot be trusted is not used: the log and the fallback copy of a
    // replace run have no place then, and runs go on without them.
    if (const Result<std::string> folder = platform::PrepareWorkFolder()) {
        m_workFolder = *folder;
        m_state.logPath = platform::LogFilePath(m_workFolder);
        (void)platform::DeleteFile(m_state.logPath);
    } else {
        m_workFolderRefusal = folder.error().message;
    }
    SetTabStops(m_list1, "180,190,200");
    SetTabStops(m_list2, "180,190,200");
    ShowReplacementsMenu(replsets::LoadReplacements(Store(), false));
    if (!argument.empty()) {
        CommandLineStart(argument);
        return;
    }
    DirCommand();
}

void Form1::CommandLineStart(const std::string& argument) {
    m_text1->setText(FromNative(argument));
    DirCommand();
    if (m_list1->count() == 0) {
        chkIncludeSubs_Click();
    }
    if (m_list1->count() == 0) {
        return;
    }
    // The focus mark only: selecting the line too would limit a following run to it.
    m_list1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    List1_DblClick();
}

replsets::StoreContext Form1::Store() {
    return {m_state, m_dialogs};
}

std::optional<std::string> Form1::BoxBytes(const TextBox* box, std::string_view name) {
    std::optional<std::string> bytes = TypedBytes(box->text());
    if (!bytes) {
        const std::string character = FirstUnheldCharacter(box->text()).toUtf8().toStdString();
        m_dialogs.Message("The " + std::string(name) + " box holds \"" + character +
                          "\", a character that the system's character set (" +
                          platform::LocaleEncodingName() + ") cannot hold.");
    }
    return bytes;
}

std::optional<replsets::FindReplaceTexts> Form1::Boxes() {
    std::optional<std::string> find = BoxBytes(m_text2, "Find");
    if (!find) {
        return std::nullopt;
    }
    std::optional<std::string> replace = BoxBytes(m_text3, "Replace");
    if (!replace) {
        return std::nullopt;
    }
    return replsets::FindReplaceTexts{std::move(*find), std::move(*replace)};
}

bool Form1::FillBoxes(const std::string& name, const replsets::FindReplaceTexts& texts) {
    const std::optional<QString> find = TypedText(texts.find);
    const std::optional<QString> replace = TypedText(texts.replace);
    if (!find || !replace) {
        m_dialogs.Message(
            "The entry " + name + " holds bytes that are no text in the system's character set (" +
            platform::LocaleEncodingName() + "); write them as percent codes to use it.");
        return false;
    }
    m_text2->setText(*find);
    m_text3->setText(*replace);
    return true;
}

void Form1::ShowReplacementsMenu(const replsets::ReplacementMenu& menu) {
    // Users know every load of the menu to leave the results list empty.
    m_presenter->ClearResults();
    m_menu = menu;
    while (m_mnuRep.size() > 1) {
        delete m_mnuRep.back();
        m_mnuRep.pop_back();
    }
    qDeleteAll(m_repGroups);
    m_repGroups.clear();

    // A long menu would take minutes to build and could not be read: its entries go into
    // submenus of kMenuGroupSize, each filled when it first opens, and item 0 of the design
    // stands aside.
    const auto entries = static_cast<size_t>(menu.entryCount);
    const bool grouped = entries > kMenuGroupSize;
    m_mnuRep.front()->setVisible(!grouped);
    size_t index = 0;
    if (grouped) {
        for (size_t first = 0; first < entries; first += kMenuGroupSize) {
            const size_t end = std::min(first + kMenuGroupSize, entries);
            auto* group =
                new QMenu(QStringLiteral("Entries %1 to %2").arg(first + 1).arg(end), m_mnuRepl);
            group->setObjectName(QStringLiteral("mnuRepGroup"));
            connect(group, &QMenu::aboutToShow, this, [this, group, first, end] {
                if (group->isEmpty()) {
                    for (size_t i = first; i < end; ++i) {
                        SetMenuItem(group->addAction(QString()), i);
                    }
                }
            });
            m_mnuRepl->addMenu(group);
            m_repGroups.push_back(group);
        }
        index = entries;
    }
    for (; index < menu.items.size(); ++index) {
        QAction* action = m_mnuRep.front();
        if (index > 0 || grouped) {
            action = MakeAction(m_mnuRepl, "mnuRep", "");
            m_mnuRep.push_back(action);
        }
        SetMenuItem(action, index);
    }
}

void Form1::SetMenuItem(QAction* action, size_t index) {
    const replsets::MenuItem& item = m_menu.items[index];
    // Item 0 of the design is connected once, for good.
    if (action != m_mnuRep.front()) {
        action->setProperty("index", static_cast<qlonglong>(index));
        connect(action, &QAction::triggered, this, [this, index] { mnuRep_Click(index); });
    }
    // The caption "-" makes a separator; the style would paint its text beside the line.
    const bool separator = item.caption == "-";
    action->setSeparator(separator);
    action->setText(separator ? QString() : DecodeForDisplay(item.caption));
    action->setData(QByteArray::fromStdString(item.tag));
}

void Form1::mnuOpenRepFile_Click() {
    if (auto menu = replsets::OpenReplacementsFile(Store())) {
        ShowReplacementsMenu(*menu);
    }
}

void Form1::mnuRep_Click(size_t index) {
    const replsets::MenuAction action = replsets::DecideMenuAction(
        m_menu, static_cast<int64_t>(index), m_text2->text().toStdString());
    switch (action.kind) {
        case replsets::MenuAction::Kind::kFillInFirst:
            m_dialogs.Message(replsets::kFillInFirstMessage);
            break;
        case replsets::MenuAction::Kind::kNew: {
            const std::optional<replsets::FindReplaceTexts> boxes = Boxes();
            if (!boxes) {
                break;
            }
            if (auto menu = replsets::SaveReplacement(Store(), m_currentEntryName, *boxes,
                                                      m_currentEntryName)) {
                ShowReplacementsMenu(*menu);
            }
            break;
        }
        case replsets::MenuAction::Kind::kRecall:
            if (FillBoxes(action.name, action.texts)) {
                m_currentEntryName = action.name;
                // An entry keeps the meaning it was stored with.
                m_state.byteWildcards = action.wildcards;
                m_mnuWildcards->setChecked(action.wildcards);
            }
            break;
        case replsets::MenuAction::Kind::kRunAll: {
            const bool replace = action.command == replsets::RunCommand::kReplace;
            if (replace && !AllEntriesFit()) {
                break;
            }
            m_standingAnswer = engine::StandingAnswer::kNone;
            if (replace && !StartRunJournal()) {
                break;
            }
            m_runningAll = true;
            // A Cancel of an earlier command does not stop this one before its first run.
            m_cancelled = false;
            const std::vector<std::string> passedOver = replsets::RunAllEntries(
                m_menu, m_state, m_currentEntryName, *this,
                [this, replace](const replsets::FindReplaceTexts& texts) {
                    if (FillBoxes(m_currentEntryName, texts)) {
                        cmd_Click(replace ? kReplaceButton : kFindAllButton);
                    }
                });
            m_runningAll = false;
            EndRunJournal();
            m_mnuWildcards->setChecked(m_state.byteWildcards);
            if (!passedOver.empty()) {
                m_label5->setText(m_label5->text() + QStringLiteral("; ") +
                                  DecodeForDisplay(replsets::PassedOverNote(passedOver)));
                m_label5->adjustSize();
            }
            break;
        }
    }
}

bool Form1::AllEntriesFit() {
    const auto entries = static_cast<size_t>(std::max<int64_t>(m_menu.entryCount, 0));
    for (size_t i = 0; i < entries && i < m_menu.items.size(); ++i) {
        const replsets::MenuItem& item = m_menu.items[i];
        const replsets::FindReplaceTexts texts = replsets::SplitEntry(item.tag);
        if (auto mismatch = engine::WildcardMismatch(texts.find, texts.replace,
                                                     m_state.convertAngleCodes, item.wildcards)) {
            m_dialogs.Message("The entry " + item.caption + ": " +
                              window_wording::WildcardMismatchText(*mismatch));
            return false;
        }
    }
    return true;
}

void Form1::mnuExit_Click() {
    if (ViewerLetsGo()) {
        EndProgram();
    }
}

void Form1::Form_Unload() {
    EndProgram();
}

void Form1::closeEvent(QCloseEvent* event) {
    if (!ViewerLetsGo()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

bool Form1::ViewerLetsGo() {
    return m_ending || !m_form2 || m_form2->OfferToSaveEdits();
}

void Form1::EndProgram() {
    // A run, listing or run-all loop in progress stops at its next look at the flag, leaving
    // the file it was on as it was; then the main event loop returns and the program ends.
    // The other windows go without their unload handling: the viewer stores nothing and
    // brings nothing to the front.
    m_ending = true;
    m_cancelled = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible()) {
            window->hide();
        }
    }
    hide();
    QCoreApplication::quit();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lblDir && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lblDir_Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::List1_DblClick() {
    const int row = m_list1->currentRow();
    if (row < 0) {
        return;
    }
    viewer::PrepareFileOpening(m_view, FileLinePath(row));
    OpenViewer(false);
}

void Form1::OpenViewerAtHit() {
    const QListWidgetItem* item = m_list2->currentItem();
    if (item == nullptr) {
        return;
    }
    viewer::PrepareHitOpening(m_view, ResultPath(item), ResultPosition(item));
    OpenViewer(true);
}

void Form1::List2_Click() {
    if (m_list2->currentItem() == nullptr) {
        return;
    }
    OpenViewerAtHit();
    // So that the arrow keys walk from hit to hit while the viewer follows; a hit chosen from
    // the viewer (F3) leaves the keyboard there, so that F3 can be pressed again.
    if (!m_selectingForViewer) {
        activateWindow();
        m_list2->setFocus();
    }
}

void Form1::List2_DblClick() {
    if (m_list2->currentItem() != nullptr) {
        OpenViewerAtHit();
    }
}

std::string Form1::FileLinePath(int row) const {
    return m_list1->line(row).realPath;
}

std::string Form1::ResultPath(const QListWidgetItem* result) {
    return result->data(kRealPathRole).toByteArray().toStdString();
}

int64_t Form1::ResultPosition(const QListWidgetItem* result) {
    return result->data(kPositionRole).toLongLong();
}

void Form1::OpenViewer(bool atHit) {
    // The viewer takes its place and height from the main window. At a command-line start the
    // main window has been neither sized nor placed yet: it shows first, as the window the
    // viewer is opened from.
    if (!isVisible() && !m_ending) {
        show();
    }
    if (!m_form2) {
        m_form2 =
            std::make_unique<Form2>(m_state, m_view, m_windowDialogs, *m_viewerLink, m_workFolder);
    }
    if (atHit) {
        m_form2->OpenAtHit();
    } else {
        m_form2->Open();
    }
}

}  // namespace zentrask::ui
