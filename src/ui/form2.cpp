// The viewer window: one file shown page by page as byte rows or as text, edited in place and
// written back, moved through by scroll steps, positions and hits.
#include "ui/form2.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWindow>

#include "core/app_state.h"
#include "core/byte_notation.h"
#include "core/dialogs.h"
#include "core/number_reader.h"
#include "platform/files.h"
#include "ui/design.h"
#include "ui/page_text_box.h"
#include "ui/viewer_host.h"
#include "ui/window_dialogs.h"
#include "viewer/modes.h"
#include "viewer/navigation.h"
#include "viewer/page_format.h"
#include "viewer/page_save.h"
#include "viewer/unsaved_edits.h"
#include "viewer/window_layout.h"

namespace zentrask::ui {

namespace {

constexpr char kDesignLabelText[] = "Indicate space with <20>";
constexpr char kDesignWidthText[] = "10";
constexpr char kDesignReadoutText[] = "0000";
constexpr Qt::KeyboardModifiers kAnyModifier =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// The window manager's frame around a window: its title bar and borders.
QMargins FrameMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

PageKind ShownAs(int16_t viewMode) {
    return viewMode >= core::kPureText ? PageKind::kText : PageKind::kRows;
}

int64_t FileLengthOrZero(const std::string& path) {
    const Result<int64_t> length = platform::FileLength(path);
    return length ? *length : 0;
}

}  // namespace

Form2::Form2(const core::AppState& state, viewer::ViewerState& view, WindowDialogs& dialogs,
             ViewerHost& host, std::string workFolder)
    : m_state(state),
      m_view(view),
      m_dialogs(dialogs.For(*this)),
      m_host(host),
      m_workFolder(std::move(workFolder)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    // The viewer has no owner, and the program ends with the main window alone.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(DesignFont());

    BuildControls();
    BuildMenus();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Form2::FocusWindowChanged);
}

Form2::~Form2() = default;

void Form2::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    m_label1 = Named<QLabel>(client, "Label1");
    Place(m_label1, 225, 90, 4470, 240);
    m_label2 = Named<QLabel>(client, "Label2");
    Place(m_label2, 225, 495, 5070, 240);

    // The frame's top border lies above the window's top edge, so its caption is never seen;
    // a plain frame draws no caption at all and keeps the design's name as its title.
    m_frame1 = Named<QFrame>(client, "Frame1");
    m_frame1->setWindowTitle(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Box);
    Place(m_frame1, 4440, -100, 4575, 855);
    m_label4 = Named<QLabel>(m_frame1, "Label4");
    Place(m_label4, 120, 120, 1590, 240);
    m_txtWidth = Named<QLineEdit>(m_frame1, "txtWidth");
    Place(m_txtWidth, 2280, 120, 375, 285);
    m_label3 = Named<QLabel>(m_frame1, "Label3");
    m_label3->setText(QStringLiteral("wide"));
    Place(m_label3, 2880, 120, 1095, 255);
    m_hscroll1 = Named<QScrollBar>(m_frame1, "HScroll1");
    m_hscroll1->setOrientation(Qt::Horizontal);
    Place(m_hscroll1, 795, 450, 1455, 285);
    // An arrow moves one step (a quarter page), a click into the trough a whole page.
    m_hscroll1->setSingleStep(1);
    m_hscroll1->setPageStep(4);
    m_combo1 = Named<QComboBox>(m_frame1, "Combo1");
    m_combo1->setPlaceholderText(QStringLiteral("Combo1"));
    m_combo1->setGeometry(Pixels(2280), Pixels(450), Pixels(2040), m_combo1->sizeHint().height());

    m_text1 = Named<PageTextBox>(client, "Text1");
    QFont courier = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Named faces first: the system's "monospace" may resolve to a face that Qt does not take
    // for fixed-pitch (Noto Sans Mono), and the byte cells must line up.
    courier.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Courier"),
                         QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                         courier.family()});
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPointSizeF(9.75);
    courier.setBold(true);
    m_text1->setFont(courier);
    // The hit selected in the page stays marked while the keyboard is in the main window's
    // results list (a click there opens the hit and gives the keyboard back to the list).
    QPalette page = m_text1->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        page.setBrush(QPalette::Inactive, role, page.brush(QPalette::Active, role));
    }
    m_text1->setPalette(page);
    Place(m_text1, 0, 840, 6495, 1845);

    // The scroll bar moves while its thumb is dragged too (its scroll event), not only when it
    // is let go (its change event); both run the same scroll handling.
    m_hscroll1->setTracking(true);
    connect(m_hscroll1, &QScrollBar::valueChanged, this, &Form2::HScroll1_Change);
    // Once a mode is chosen the keyboard goes back to the page: left in the list, Home, End
    // and the arrow keys would choose other modes and read the page again.
    connect(m_combo1, &QComboBox::activated, this, [this] {
        Combo1_Click();
        m_text1->setFocus();
    });
    connect(m_txtWidth, &QLineEdit::textChanged, this, &Form2::txtWidth_Change);
    connect(m_text1, &PageTextBox::clicked, this, &Form2::Text1_Click);
    connect(m_text1, &QPlainTextEdit::textChanged, this, &Form2::ShowEditMark);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_text1, m_txtWidth, m_combo1, m_hscroll1}) {
        widget->installEventFilter(this);
    }
}

void Form2::BuildMenus() {
    m_mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_mnuGoto = MakeAction(m_mnuFile, "mnuGoto", "&Goto", QKeySequence(Qt::CTRL | Qt::Key_G));
    m_mnuSave = MakeAction(m_mnuFile, "mnuSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    m_mnuClose = MakeAction(m_mnuFile, "mnuClose", "&Close");
    m_mnuExit = MakeAction(m_mnuFile, "mnuExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X));
    m_mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    m_mnuView->setObjectName(QStringLiteral("mnuView"));
    m_mnuHex = MakeAction(m_mnuView, "mnuHex", "Toggle &Hex", QKeySequence(Qt::CTRL | Qt::Key_H));
    m_mnuMeta =
        MakeAction(m_mnuView, "mnuMeta", "Toggle &Meta", QKeySequence(Qt::CTRL | Qt::Key_M));

    connect(m_mnuGoto, &QAction::triggered, this, &Form2::mnuGoto_Click);
    connect(m_mnuSave, &QAction::triggered, this, &Form2::mnuSave_Click);
    connect(m_mnuClose, &QAction::triggered, this, &Form2::mnuClose_Click);
    connect(m_mnuExit, &QAction::triggered, this, &Form2::mnuExit_Click);
    connect(m_mnuHex, &QAction::triggered, this, &Form2::mnuHex_Click);
    connect(m_mnuMeta, &QAction::triggered, this, &Form2::mnuMeta_Click);
}

Form2::PagePlace Form2::CurrentPlace() const {
    return {m_view.viewPath, m_view.viewStart, m_view.foundOffset};
}

void Form2::SetPlace(const PagePlace& place) {
    m_view.viewPath = place.path;
    m_view.viewStart = place.start;
    m_view.foundOffset = place.foundOffset;
}

bool Form2::OfferToSaveEdits() {
    if (!m_loaded || m_editsDropped) {
        return true;
    }
    const viewer::EditsOutcome outcome = viewer::OfferToSaveEdits(
        m_view, m_dialogs, m_text1->PageText(), m_hexState, m_workFolder, m_host.IsBusy());
    m_editsDropped = outcome == viewer::EditsOutcome::kDropped;
    ShowEditMark();
    return viewer::MayDropPage(outcome);
}

void Form2::ShowEditMark() {
    const bool edited =
        m_loaded && !m_editsDropped && viewer::PageHasEdits(m_view, m_text1->PageText());
    setWindowTitle(edited ? m_caption + QStringLiteral(" *") : m_caption);
}

bool Form2::Open() {
    if (m_loaded) {
        // The question and a save concern the page shown, not the one asked for.
        const PagePlace wanted = CurrentPlace();
        SetPlace(m_shown);
        if (!OfferToSaveEdits()) {
            return false;
        }
        SetPlace(wanted);
    } else {
        Form_Load();
    }
    show();
    const bool wasActive = isActiveWindow();
    Form_Activate();
    raise();
    activateWindow();
    m_skipNextActivation = !wasActive;
    return true;
}

void Form2::OpenAtHit() {
    if (Open()) {
        MarkHit();
        m_openedAtHit = true;
    }
}

void Form2::MarkHit() {
    // The hit is as long as the run's find text was with the run's option, whatever the
    // option is now: "%??" is one byte with wildcards, three without.
    const std::string find =
        m_state.lastFindWildcards
            ? core::DecodeTypedPattern(m_state.lastFind, m_state.convertAngleCodes).bytes
            : core::DecodeTypedText(m_state.lastFind, m_state.convertAngleCodes);
    const int64_t length = std::max<int64_t>(static_cast<int64_t>(find.size()), 1);
    MarkBytes(m_view.foundOffset, length);
    m_hitMark = {m_view.foundOffset, length};
}

void Form2::MarkBytes(int64_t position, int64_t length) {
    const std::optional<viewer::TextSpan> span =
        viewer::BytesSpan(m_text1->PageText(), m_view.viewStart, m_view.viewWidth, m_view.viewMode,
                          m_hexState, position, length);
    if (!span) {
        return;
    }
    m_text1->SetCaret(span->index, span->length);
    m_text1->ensureCursorVisible();
}

void Form2::Form_Load() {
    // A window loaded again starts from its design, as a window created afresh does.
    m_text1->SetPageText({});
    m_label1->setText(QString::fromLatin1(kDesignLabelText));
    m_label2->setText(QString::fromLatin1(kDesignLabelText));
    m_label4->setText(QString::fromLatin1(kDesignReadoutText));
    {
        const QSignalBlocker blocker(m_txtWidth);
        m_txtWidth->setText(QString::fromLatin1(kDesignWidthText));
    }
    {
        const QSignalBlocker blocker(m_combo1);
        m_combo1->clear();
        for (const std::string_view name : viewer::kModeNames) {
            m_combo1->addItem(FromLatin1(name));
        }
        m_combo1->setCurrentIndex(-1);
    }
    m_loaded = true;
    SelectMode(m_view.viewMode);
    m_txtWidth->setText(QString::number(m_view.viewWidth));

    PlaceBesideHost();
    // Before the window manager has mapped the main window (a start from the command line
    // shows it just before the viewer), its frame and place are not known yet: they come
    // with its first move.
    QWidget* hostWindow = m_host.HostWindow();
    if (hostWindow != nullptr && hostWindow->windowHandle() != nullptr &&
        !hostWindow->windowHandle()->isExposed()) {
        m_placeWithHost = hostWindow;
        hostWindow->installEventFilter(this);
    }
    m_text1->setFocus();
}

void Form2::PlaceBesideHost() {
    const QRect host = m_host.HostGeometry();
    QScreen* screen = QGuiApplication::screenAt(host.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // The viewer's own frame is not known before it is first mapped: the main window's,
    // drawn by the same window manager, stands for it.
    create();
    QMargins frame = FrameMargins(*this);
    if (QWidget* hostWindow = m_host.HostWindow(); frame.isNull() && hostWindow != nullptr) {
        frame = FrameMargins(*hostWindow);
    }
    const QRect area = screen->availableGeometry();
    const viewer::WindowPlace place = viewer::PlaceViewer(
        {Twips(host.x()), Twips(host.y()), Twips(host.width()), Twips(host.height())},
        {Twips(area.x()), Twips(area.y()), Twips(area.width()), Twips(area.height())},
        Twips(std::max(frame.top(), 1)));
    // The inside of the frame, which the window system places as asked whether the window
    // is mapped already or not.
    setGeometry(
        QRect(Pixels(place.left), Pixels(place.top), Pixels(place.width), Pixels(place.height))
            .marginsRemoved(frame));
}

void Form2::Form_Activate() {
    const bool hadFocus = focusWidget() == m_text1;
    m_text1->hide();
    if (m_combo1->currentIndex() == core::kAutoDetect) {
        m_view.viewMode = viewer::ResolveAutoDetect(m_view.viewPath, m_dialogs);
    }
    ShowPage();
    m_text1->show();
    if (hadFocus) {
        m_text1->setFocus();
    }
}

void Form2::FocusWindowChanged(QWindow* window) {
    if (window == nullptr) {
        return;
    }
    // Coming back from one of the program's dialogs or from a popup (the mode list) is not
    // coming back to the viewer: only a return from another window re-reads the page.
    const bool fromOtherWindow = m_lastFocusWindow != nullptr && m_lastFocusWindow != window &&
                                 m_lastFocusWindow->type() == Qt::Window;
    m_lastFocusWindow = window;
    if (window != windowHandle()) {
        m_skipNextActivation = false;
        return;
    }
    if (m_skipNextActivation) {
        m_skipNextActivation = false;
        return;
    }
    if (m_loaded && fromOtherWindow && OfferToSaveEdits()) {
        // The page is read again; a hit the main window just opened stays marked.
        const std::optional<HitMark> mark = m_hitMark;
        Form_Activate();
        if (mark) {
            MarkBytes(mark->position, mark->length);
            m_hitMark = mark;
        }
    }
}

void Form2::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void Form2::Form_Resize() {
    const QSize outer = frameGeometry().size();
    const viewer::ViewerLayout layout = viewer::LayoutViewer(
        Twips(outer.width()), Twips(outer.height()), Twips(m_text1->y()), Twips(m_frame1->width()));
    QRect page = m_text1->geometry();
    if (layout.textWidth) {
        page.setWidth(Pixels(*layout.textWidth));
    }
    if (layout.textHeight) {
        page.setHeight(Pixels(*layout.textHeight));
    }
    page.moveLeft(Pixels(layout.textLeft));
    m_text1->setGeometry(page);
    m_frame1->move(Pixels(layout.frameLeft), m_frame1->y());
}

void Form2::closeEvent(QCloseEvent* event) {
    if (!OfferToSaveEdits()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void Form2::Form_Unload() {
    if (m_combo1->currentIndex() >= 0) {
        m_view.viewMode = static_cast<int16_t>(m_combo1->currentIndex());
    }
    m_loaded = false;
    m_host.RaiseHost();
}

void Form2::SelectMode(int index) {
    {
        const QSignalBlocker blocker(m_combo1);
        m_combo1->setCurrentIndex(index);
    }
    Combo1_Click();
}

void Form2::Combo1_Click() {
    const int64_t caret = m_text1->CaretIndex();
    const int64_t selection = m_text1->SelectionLength();
    const viewer::ModeChoice choice =
        viewer::ChooseMode(m_view.viewMode, static_cast<int16_t>(m_combo1->currentIndex()),
                           m_text1->PageText(), m_hexState, m_view.viewPath, m_dialogs);
    if (!choice.fullTextRefused.empty())
        ShowFullTextRefused(choice.fullTextRefused);
    if (!choice.refusal.empty()) {
        m_dialogs.Message(choice.refusal);
        ShowModeEntry();
        return;
    }
    // Reading the page again drops its edits, so they are offered for saving first, while
    // viewMode still names the mode the page is shown in, which a save needs.
    if (choice.reload && !m_text1->isHidden() && !OfferToSaveEdits()) {
        ShowModeEntry();
        return;
    }
    m_modeIndex = m_combo1->currentIndex();
    m_view.viewMode = choice.viewMode;
    if (m_text1->isHidden()) {
        return;
    }
    if (choice.reload) {
        Form_Activate();
        return;
    }
    // The same bytes in the new mode, edits included; the page's baseline stays, so a later
    // save still writes the edits.
    m_text1->SetPageText(viewer::FormatPage(choice.bytes, m_view.viewStart, m_view.viewWidth,
                                            m_view.viewMode, m_hexState),
                         ShownAs(m_view.viewMode));
    m_text1->SetCaret(caret, selection);
    m_label1->setVisible(m_view.viewMode < core::kPureText);
}

void Form2::ShowModeEntry() {
    const QSignalBlocker blocker(m_combo1);
    m_combo1->setCurrentIndex(m_modeIndex == core::kAutoDetect ? static_cast<int>(core::kAutoDetect)
                                                               : static_cast<int>(m_view.viewMode));
}

void Form2::txtWidth_Change() {
    const std::optional<int16_t> width = viewer::ParseWidth(Latin1(m_txtWidth->text()));
    if (!width) {
        return;
    }
    if (*width != m_view.viewWidth && !OfferToSaveEdits()) {
        // The page keeps its rows, and the box says so.
        const QSignalBlocker blocker(m_txtWidth);
        m_txtWidth->setText(QString::number(m_view.viewWidth));
        return;
    }
    m_view.viewWidth = *width;
    ShowPage();
    // Written back only when rounding changed the number: rewriting "12." as "12" while the
    // user types "12.6" would drop the point and make the next digit a third one (126).
    if (core::ReadNumber(Latin1(m_txtWidth->text())) != *width) {
        m_txtWidth->setText(QString::number(*width));
    }
}

double Form2::Text1HeightTwips() const {
    return double(m_text1->height()) * kTwipsPerPixel;
}

void Form2::RefuseFullText() {
    if (const std::optional<std::string> refusal =
            viewer::LeaveFullTextIfTooLong(m_view.viewMode, m_view.viewPath)) {
        ShowFullTextRefused(*refusal);
    }
}

void Form2::ShowFullTextRefused(const std::string& refusal) {
    m_dialogs.Message(refusal);
    const QSignalBlocker blocker(m_combo1);
    m_combo1->setCurrentIndex(core::kPureText);
}

void Form2::ShowPage() {
    RefuseFullText();
    const viewer::PageView view =
        viewer::ShowPage(m_view, m_dialogs, Text1HeightTwips(), m_hexState);
    m_text1->SetPageText(view.text, ShownAs(m_view.viewMode));
    m_label1->setText(FromLatin1(view.legend));
    m_label1->setVisible(view.legendVisible);
    m_hscroll1->setVisible(view.scrollBarVisible);
    {
        // Setting the bar to the page shown is no request to scroll.
        const QSignalBlocker quiet(m_hscroll1);
        m_hscroll1->setValue(0);
        m_hscroll1->setMaximum(view.scrollBar.maximum);
        m_hscroll1->setValue(view.scrollBar.value);
    }
    m_bar = view.scrollBar;
    m_caption = FromNative(view.caption);
    m_label2->setText(FromLatin1(view.rangeLabel));
    m_shown = CurrentPlace();
    m_editsDropped = false;
    m_hitMark.reset();
    ShowEditMark();
}

void Form2::HScroll1_Change(int value) {
    ScrollTo(viewer::ScrollBarTarget(m_bar, value));
}

bool Form2::SaveBlockedByRun() {
    // A replace run that lets events run may be rewriting this very file: a save now would
    // race with it and one of the two new versions would be lost.
    if (!m_host.IsBusy() || !viewer::PageHasEdits(m_view, m_text1->PageText())) {
        return false;
    }
    m_dialogs.Message(viewer::kSaveWhileRunning);
    return true;
}

void Form2::ScrollTo(int64_t target) {
    if (SaveBlockedByRun()) {
        // The page keeps its edits; the bar goes back to the page shown.
        const QSignalBlocker quiet(m_hscroll1);
        m_hscroll1->setValue(m_bar.value);
        return;
    }
    viewer::SavePage(m_view, m_dialogs, m_text1->PageText(), m_hexState, true, m_workFolder);
    if (target <= FileLengthOrZero(m_view.viewPath)) {
        m_view.viewStart = target;
        ShowPage();
        return;
    }
    // A file cut short since the page was shown: the bar goes back to the page.
    const QSignalBlocker quiet(m_hscroll1);
    m_hscroll1->setValue(m_bar.value);
}

void Form2::StepPage(int direction) {
    const std::optional<int64_t> target =
        viewer::StepKeyTarget(m_bar, m_hscroll1->value(), m_view.viewStart, direction);
    if (!target) {
        return;
    }
    if (m_bar.stepsPerUnit == 1) {
        // Through the bar, whose change runs the scroll handling.
        m_hscroll1->setValue(m_hscroll1->value() + direction);
    } else {
        ScrollTo(*target);
    }
}

void Form2::NextHit(bool backwards) {
    const int count = m_host.ResultCount();
    if (count == 0) {
        return;
    }
    if (!OfferToSaveEdits()) {
        return;
    }
    m_openedAtHit = false;
    if (count == 1) {
        m_host.SelectResult(-1);
        m_host.SelectResult(0);
    } else {
        m_host.SelectResult(m_host.CurrentResult() + (backwards ? -1 : 1));
    }
    ShowPage();
    if (m_openedAtHit) {
        MarkHit();
    }
}

void Form2::Form_KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    modifiers &= kAnyModifier;
    switch (key) {
        case Qt::Key_B:
            if (modifiers == Qt::ControlModifier) {
                SelectMode(viewer::CtrlBIndex(static_cast<int16_t>(m_combo1->currentIndex())));
            }
            break;
        case Qt::Key_PageUp:
            StepPage(-1);
            break;
        case Qt::Key_PageDown:
            StepPage(1);
            break;
        case Qt::Key_F3:
            NextHit(modifiers != Qt::NoModifier);
            break;
        default:
            break;
    }
}

void Form2::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) {
        Form_KeyUp(event->key(), event->modifiers());
    }
    QMainWindow::keyReleaseEvent(event);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_placeWithHost &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        m_placeWithHost->removeEventFilter(this);
        m_placeWithHost = nullptr;
        if (m_loaded) {
            PlaceBesideHost();
        }
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            Form_KeyUp(key->key(), key->modifiers());
        }
        // Handled here once, not again by the window the release would travel up to.
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The menu's Ctrl keys win over the boxes' own (Ctrl+X is Exit, not Cut).
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->modifiers() | key->key());
        for (const QAction* action : {m_mnuGoto, m_mnuSave, m_mnuExit, m_mnuHex, m_mnuMeta}) {
            if (action->shortcut() == pressed) {
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form2::Text1_Click() {
    m_label4->setText(
        FromLatin1(viewer::PositionReadout(m_text1->PageText(), m_text1->CaretIndex(),
                                           m_view.viewMode, m_hexState, m_view.viewStart)));
}

void Form2::mnuGoto_Click() {
    const viewer::GotoRequest request =
        viewer::AskGoto(m_dialogs, m_view, m_state.lastFind, m_hexState);
    switch (request.kind) {
        case viewer::GotoRequest::Kind::kNothing:
            break;
        case viewer::GotoRequest::Kind::kFind:
            if (!close()) {
                break;
            }
            m_host.FindFromViewer(request.findText);
            if (m_host.ResultCount() > 0) {
                m_host.SelectResult(-1);
                m_host.SelectResult(0);
            }
            break;
        case viewer::GotoRequest::Kind::kPosition:
            if (request.position >= 1 && request.position <= FileLengthOrZero(m_view.viewPath) &&
                OfferToSaveEdits() &&
                viewer::GoToPosition(m_view, request.position, FileLengthOrZero(m_view.viewPath))) {
                ShowPage();
                MarkBytes(m_view.foundOffset, 0);
            }
            break;
    }
}

void Form2::mnuSave_Click() {
    if (SaveBlockedByRun()) {
        return;
    }
    if (viewer::SavePage(m_view, m_dialogs, m_text1->PageText(), m_hexState, false, m_workFolder) ==
        viewer::SaveResult::kReloadChosen) {
        ShowPage();
    }
}

void Form2::mnuClose_Click() {
    close();
}

void Form2::mnuExit_Click() {
    if (OfferToSaveEdits()) {
        m_host.ExitProgram();
    }
}

void Form2::mnuHex_Click() {
    if (!OfferToSaveEdits()) {
        return;
    }
    m_hexState = viewer::NextHexState(m_hexState);
    ShowPage();
}

void Form2::mnuMeta_Click() {
    if (!OfferToSaveEdits()) {
        return;
    }
    m_hexState = viewer::ToggleMeta(m_hexState);
    ShowPage();
}

}  // namespace zentrask::ui
