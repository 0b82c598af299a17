// The viewer window on the offscreen platform, over real files, with the main window played by
// a small host that keeps a results list and runs the real engine for the viewer's find.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/text_helpers.h"
#include "engine/find_in_files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/form2.h"
#include "ui/page_text_box.h"
#include "ui/viewer_host.h"
#include "ui_support.h"
#include "viewer/modes.h"
#include "viewer/opening.h"
#include "viewer/page_format.h"
#include "viewer/page_save.h"
#include "window_wording/file_messages.h"

using zentrask::core::AppState;
using zentrask::testing::ReadFileBytes;
using zentrask::testing::ScriptedDialogs;
using zentrask::testing::TempDir;
using zentrask::ui::Form2;
using zentrask::ui::PageTextBox;
using zentrask::viewer::ViewerState;
using Call = ScriptedDialogs::Call;
namespace core = zentrask::core;
namespace engine = zentrask::engine;
namespace ui = zentrask::ui;

namespace {

/// The main window's part: a results list whose selection opens the viewer at the hit, and
/// the find of the viewer's Goto run by the real engine over a list of files.
class Host : public ui::ViewerHost, engine::RunDisplay, core::RunControl {
  public:
    // Keeps references only, so the state, view and dialogs must outlive the host. The form takes
    // the host in its own constructor, so viewer cannot be passed here and is set afterwards.
    Host(AppState& state, ViewerState& view, ScriptedDialogs& dialogs)
        : m_state(state), m_view(view), m_dialogs(dialogs) {}

    // SelectResult and FindFromViewer dereference this without a check, so it must be set before
    // either of them runs.
    Form2* viewer = nullptr;
    // Used as the main window's rectangle while window is null; with a real window its frame
    // counts instead.
    QRect geometry{0, 0, 457, 520};
    QWidget* window = nullptr;       ///< the main window, when the test has one to move
    // Joined to the names by plain concatenation, which is why the slash at the end matters.
    std::string directory;           ///< ends in "/"
    std::vector<std::string> files;  ///< the names the find searches
    /// The results list: the name of each hit's file and its position.
    struct Hit {
        std::string name;
        int64_t position = 0;
    };
    // Filled by a test directly or, during a find, by the engine through AddResult. Positions
    // count from 1: in "xx needle" the hit is at 4.
    std::vector<Hit> results;
    // Zero-based index into results, or -1 when nothing is selected.
    int current = -1;
    std::string findBox;
    // Starts as true, so a false value after a find proves both that FindFromViewer ran and that
    // the viewer was hidden by then.
    bool viewerShownDuringFind = true;
    int raised = 0;
    int exits = 0;
    // Set by the tests alone. The engine's SetBusy callback leaves it untouched, so a find run
    // through this host does not change what IsBusy answers.
    bool busy = false;

    QRect HostGeometry() const override {
        return window != nullptr ? window->frameGeometry() : geometry;
    }
    QWidget* HostWindow() override { return window; }
    int ResultCount() const override { return static_cast<int>(results.size()); }
    int CurrentResult() const override { return current; }
    // Selecting a hit opens the viewer at it. An index of -1 clears the selection and leaves the
    // viewer as it is; anything else outside the list is ignored and keeps the old selection.
    void SelectResult(int index) override {
        if (index < -1 || index >= ResultCount()) {
            return;
        }
        // The selection is stored before the viewer opens, so the viewer already sees the new
        // index if it asks for CurrentResult while opening.
        current = index;
        if (index >= 0) {
            const Hit& hit = results[static_cast<size_t>(index)];
            // The view state has to name the file and position first, because OpenAtHit takes no
            // arguments and works from that state.
            zentrask::viewer::PrepareHitOpening(m_view, directory + hit.name, hit.position);
            viewer->OpenAtHit();
        }
    }
    // Notes the text and the viewer's visibility, then runs the engine synchronously. The engine
    // reports back to this same object, so when the call returns the results list already holds
    // the new hits.
    void FindFromViewer(const std::string& text) override {
        findBox = text;
        viewerShownDuringFind = viewer->isVisible();
        engine::RunInputs inputs;
        inputs.findText = text;
        inputs.directory = directory;
        for (const std::string& name : files) {
            // The inputs keep the order of files, so the file index that the engine hands to
            // AddResult can be looked up in files again.
            inputs.files.push_back({name, directory + name, false});
        }
        // The host is passed twice, once as the display that receives hits and messages and once
        // as the control that the run asks whether to go on.
        engine::Engine(m_state).FindInFiles(inputs, *this, *this);
    }
    bool IsBusy() const override { return busy; }
    void RaiseHost() override { ++raised; }
    void ExitProgram() override { ++exits; }

  private:
    // The selection is reset together with the list, since an old index would point at a hit of
    // the previous find or past the end.
    void ClearResults() override {
        results.clear();
        current = -1;
    }
    void AddResult(size_t fileIndex, int64_t position) override {
        // Turns the engine's file index back into a name. The index is the place in files, as
        // FindFromViewer lists them, and at() throws if it is out of range.
        results.push_back({files.at(fileIndex), position});
    }
    void ShowStatus(const engine::RunStatus&, bool) override {}
    void MarkReplaced(size_t, int64_t) override {}
    void ReportFile(std::string_view shownPath, const engine::FileOutcome& outcome) override {
        // Outcomes for which FileMessage gives no text are dropped; the others land among the
        // scripted dialogs, where a test can read them.
        if (auto message = zentrask::window_wording::FileMessage(shownPath, outcome)) {
            static_cast<core::Dialogs&>(m_dialogs).Message(*message);
        }
    }
    // The viewer's find only finds.
    core::Answer AskReplace(const engine::ReplaceQuestion&) override {
        return core::Answer::kCancel;
    }
    void SetBusy(bool) override {}
    // A run is not interrupted, so a find goes through the whole list of files.
    bool KeepGoing() override { return true; }

    AppState& m_state;
    ViewerState& m_view;
    ScriptedDialogs& m_dialogs;
};

/// A viewer over a fresh folder, as the program starts it (AutoDetect, display state 0).
struct Viewer {
    // The order of the members matters. The later ones hold references to the earlier ones, and as
    // members are destroyed in reverse order the form goes first, while its state, dialogs and
    // host still exist.
    TempDir dir;
    AppState state;
    ViewerState view;
    ScriptedDialogs dialogs;
    zentrask::testing::SharedDialogs windowDialogs{dialogs};
    Host host{state, view, dialogs};
    std::unique_ptr<Form2> form;

    // The view mode is in place before the form is built, and the host learns of the form last, as
    // the form does not exist earlier. A test that wants another mode sets view.viewMode before it
    // opens a file.
    Viewer() {
        view.viewMode = core::kAutoDetect;
        host.directory = dir.path() + "/";
        form = std::make_unique<Form2>(state, view, windowDialogs, host, dir.path());
        host.viewer = form.get();
    }

    // Looks a control up by its object name. The accessors below dereference or return the result
    // unchecked, so the name has to be one that the form really gives to a control of type T.
    template <typename T>
    T* Find(const char* name) const {
        return zentrask::testing::FindNamed<T>(form.get(), name);
    }
    PageTextBox* Text1() const { return Find<PageTextBox>("Text1"); }
    QComboBox* Combo1() const { return Find<QComboBox>("Combo1"); }
    QLineEdit* Width() const { return Find<QLineEdit>("txtWidth"); }
    QScrollBar* Bar() const { return Find<QScrollBar>("HScroll1"); }
    QString Label(const char* name) const { return Find<QLabel>(name)->text(); }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    std::string Page() const { return Text1()->PageText(); }
    std::string Path(const char* name) const { return dir.Join(name); }

    // Handles the events that are already queued, such as those posted by showing or moving a
    // window, so that the checks after it see their effects.
    void Settle() const { QCoreApplication::processEvents(); }
    /// The user goes to other and back to the viewer, which then reads its page again.
    void ComeBackFrom(QWidget& other) const {
        // Window activation arrives asynchronously, so each change is waited for. A QVERIFY that
        // fails in here marks the test as failed but returns from this helper only, not from the
        // test that called it.
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The other window must really have been active before this, or the viewer would gain no
        // activation and would not read its page again.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        Settle();
    }
    // Opens a file in two steps: the path goes into the view state, then the form opens what the
    // state names. Mode and width are left as the test or an earlier opening set them.
    void OpenFile(const char* name) {
        zentrask::viewer::PrepareFileOpening(view, Path(name));
        form->Open();
        Settle();
    }
    // As OpenFile, but with a target position counted from 1, around which the viewer picks its
    // page.
    void OpenAt(const char* name, int64_t position) {
        zentrask::viewer::PrepareHitOpening(view, Path(name), position);
        form->OpenAtHit();
        Settle();
    }
    void KeyUp(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sends the release without a press. The text box therefore does not act on the key
        // itself, and what a test sees comes from the handling of the release.
        QTest::keyRelease(Text1(), key, modifiers);
    }
    /// A mouse click on the character at index of the page text.
    void ClickAt(int64_t index) {
        // The caret is set to the character just to learn where it is drawn. It then goes back to
        // the start, so that a caret found at index later can come from the click alone.
        Text1()->SetCaret(index, 0);
        // Two pixels to the right puts the point inside the character, so the click does not fall
        // on the boundary with the one before it.
        const QPoint point = Text1()->cursorRect().center() + QPoint(2, 0);
        Text1()->SetCaret(0, 0);
        QTest::mouseClick(Text1()->viewport(), Qt::LeftButton, {}, point);
    }
    /// Types text over the bytes [index, index + length) of the page.
    void Type(int64_t index, int64_t length, const QString& text) {
        // The typed text replaces the selection. With length 0 nothing is replaced and the text is
        // inserted at index.
        Text1()->SetCaret(index, length);
        QTest::keyClicks(Text1(), text);
    }
    /// The part of the page text that is selected.
    std::string Selected() const {
        // CaretIndex gives the start of the selection and counts a line break as its two bytes, so
        // it can be used directly as an index into the page text.
        return Page().substr(static_cast<size_t>(Text1()->CaretIndex()),
                             static_cast<size_t>(Text1()->SelectionLength()));
    }
    /// Whether the caret (the end of the selection) is inside the visible part of the page.
    bool CaretInView() const { return Text1()->viewport()->rect().contains(Text1()->cursorRect()); }
    /// The first row of the page text, without its line break.
    std::string FirstRow() const {
        const std::string page = Page();
        // For a page without a line break find returns npos, and substr then yields the whole
        // page.
        return page.substr(0, page.find("\r\n"));
    }
};

// Counts upwards from first and wraps around after 256 values: Bytes(300) runs from 0 to 255 and
// then from 0 to 43. With the default first the very first byte is zero, which makes AutoDetect
// choose a binary mode.
std::string Bytes(size_t count, char first = 0) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) {
        bytes += static_cast<char>(first + static_cast<char>(i));
    }
    return bytes;
}

/// Text without a zero byte: lines of 39 letters and CR LF.
std::string TextBytes(size_t count) {
    std::string text;
    while (text.size() < count) {
        // Each line takes 41 bytes. Columns 0 to 25 give a to z, columns 26 to 38 give a to m, and
        // at 39 letters the line break brings the size to the next multiple of 41. The letter at
        // any index can thus be worked out from the index alone.
        text += static_cast<char>('a' + text.size() % 41 % 26);
        if (text.size() % 41 == 39) {
            text += "\r\n";
        }
    }
    // The last line break may overshoot count by a byte, so the text is cut. A count of 40
    // therefore ends in a lone CR.
    return text.substr(0, count);
}

/// A row of a table whose action asks no question.
constexpr int kNoQuestion = -1;

std::string ScreenshotPath(const char* name) {
    // The folder comes from the build as a macro and must already exist, as saving a picture does
    // not create it.
    return std::string(ZENTRASK_SCREENSHOT_DIR) + "/" + name;
}

}  // namespace

class Form2Test : public QObject {
    Q_OBJECT
  private slots:
    void controlsMenusAndFonts();
    // Qt Test runs a slot ending in _data before the test of the same name and then runs that test
    // once for each row of the table.
    void placementBesideTheMainWindow_data();
    void placementBesideTheMainWindow();
    void placementWaitsForTheMainWindowsFirstPlace();
    void pageTextBoxKeepsEveryByte();
    void autoDetectOpensBinaryAndTextFiles();
    void closingKeepsAutoDetectAndRaisesTheMainWindow();
    void comingBackFromAnotherWindowReadsThePageAgain();
    void modeSwitchKeepsAnEditedByteCodeForALaterSave();
    void modeChoiceKeepsOrDropsTheEdits_data();
    void modeChoiceKeepsOrDropsTheEdits();
    void ctrlBAlternatesTheBinaryModes();
    void modeChosenWithTheMouseGivesTheFocusBackToThePage();
    void widthBox();
    void gotoThroughTheInputBox();
    void gotoDefaultInHexadecimal();
    void gotoFindReopensAtTheFirstHit();
    void f3WalksTheHits();
    void f3WithASingleHitOpensItAgain();
    void hitsAreSelectedInThePage_data();
    void hitsAreSelectedInThePage();
    void fullTextBringsTheTargetIntoView();
    void scrollingAfterAnEditAsksToSave();
    void editsWaitWhileTheMainWindowRuns();
    void pageKeysStepThroughTheBar();
    void readoutOfAClickedByte();
    void fullTextShowsTheWholeFileUpToTheLimit();
    void exitEndsTheProgramThroughTheMainWindow();
    void editedPageIsOfferedForSavingFirst_data();
    void editedPageIsOfferedForSavingFirst();
    void aFileThatCannotBeOpenedShowsAnEmptyPage();
    void screenshots();
};

// Checks the form's design: positions, captions, shortcuts and fonts, and how the page follows the
// window's size. The geometry is given in pixels, which are the design's twips divided by 15.
void Form2Test::controlsMenusAndFonts() {
    Viewer v;
    // The zero bytes bring up a binary mode, in which the legend, Label1, and the width of 8
    // apply.
    v.dir.WriteFile("a.bin", Bytes(300));
    v.OpenFile("a.bin");

    struct Control {
        const char* name;
        QString text;
        QRect geometry;  // twips / 15
    };
    const Control controls[] = {
        {"Label1", "<20>=space <0D>=CR <0A>=LF <09>=TAB", {15, 6, 298, 16}},
        {"Label2", "0x00000001-0x", {15, 33, 338, 16}},
        {"Label4", "0000", {8, 8, 106, 16}},
        {"Label3", "wide", {192, 8, 73, 17}},
    };
    for (const Control& c : controls) {
        QLabel* label = v.Find<QLabel>(c.name);
        // The text is compared as a prefix, because Label2 goes on with the end of the page, which
        // depends on the page size.
        QVERIFY2(label->text().startsWith(c.text), c.name);
        QCOMPARE(label->geometry(), c.geometry);
    }
    QCOMPARE(v.Width()->geometry(), QRect(152, 8, 25, 19));
    QCOMPARE(v.Width()->text(), QStringLiteral("8"));
    QCOMPARE(v.Bar()->geometry(), QRect(53, 30, 97, 19));
    QCOMPARE(v.Bar()->orientation(), Qt::Horizontal);
    QCOMPARE(v.Combo1()->geometry().topLeft(), QPoint(152, 30));
    QCOMPARE(v.Combo1()->width(), 136);
    QStringList entries;
    for (int i = 0; i < v.Combo1()->count(); ++i) {
        entries << v.Combo1()->itemText(i);
    }
    QCOMPARE(entries,
             (QStringList{"Pure Binary", "Binary/Text", "Pure Text", "Full Text", "AutoDetect"}));

    // The frame sits at the right edge with its top border (and caption) above the window.
    QFrame* frame = v.Find<QFrame>("Frame1");
    QCOMPARE(frame->y(), -7);
    QCOMPARE(frame->size(), QSize(305, 57));
    QCOMPARE(v.Find<QLabel>("Label4")->parentWidget(), frame);

    // The page fills the window below the labels, within the design's margins of the outer
    // size (150 twips across, 710 below).
    PageTextBox* text1 = v.Text1();
    // Compares the page box with the outer size, frame included. An outer height of 400 pixels is
    // 6000 twips; less 840 for the top and 710 for the margin that is 4450 twips, or 296.67
    // pixels, rounded to 297. The 840 twips are the 56 pixels at which the box begins.
    auto checkLayout = [&] {
        const QSize outer = v.form->frameGeometry().size();
        QCOMPARE(text1->geometry(), QRect(1, 56, outer.width() - 10,
                                          qRound((outer.height() * 15 - 840 - 710) / 15.0)));
        QCOMPARE(frame->x() + frame->width(), outer.width());
    };
    checkLayout();
    QVERIFY(!text1->isReadOnly());
    QVERIFY(text1->font().bold());
    // The columns of byte cells line up only when every character has one width. Some
    // monospaced fonts (Noto Sans Mono) do not carry the fixed-pitch flag, so measure it.
    const QFontMetricsF metrics(text1->font());
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
             metrics.horizontalAdvance(QStringLiteral("WWWW")));
    // Also compares the characters of a byte code with spaces and a narrow letter, since a cell is
    // made up of such a mixture.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("<0D>")),
             metrics.horizontalAdvance(QStringLiteral("   l")));
    QCOMPARE(text1->font().pointSizeF(), 9.75);
    QVERIFY(v.form->font().bold());
    v.form->resize(700, 400);
    checkLayout();
    // Too low for the page: its height stays, its width follows.
    const int height = text1->height();
    // At an outer height of about 80 pixels the formula gives (1200 - 1550) / 15, which is below
    // zero, so the height cannot follow it.
    v.form->resize(650, 80);
    QCOMPARE(text1->height(), height);
    QCOMPARE(text1->width(), v.form->frameGeometry().width() - 10);

    struct Item {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    };
    // An empty key sequence stands for a menu entry without a shortcut.
    const Item items[] = {
        {"mnuGoto", "&Goto", QKeySequence("Ctrl+G")},
        {"mnuSave", "&Save", QKeySequence("Ctrl+S")},
        {"mnuClose", "&Close", QKeySequence()},
        {"mnuExit", "E&xit", QKeySequence("Ctrl+X")},
        {"mnuHex", "Toggle &Hex", QKeySequence("Ctrl+H")},
        {"mnuMeta", "Toggle &Meta", QKeySequence("Ctrl+M")},
    };
    for (const Item& item : items) {
        QAction* action = v.Action(item.name);
        QCOMPARE(action->text(), QString::fromLatin1(item.caption));
        QCOMPARE(action->shortcut(), item.shortcut);
    }
    QCOMPARE(v.Find<QMenu>("mnuFile")->title(), QStringLiteral("&File"));
    QCOMPARE(v.Find<QMenu>("mnuView")->title(), QStringLiteral("&View"));
    // Ctrl+X in the page box is the menu's Exit, not the box's Cut.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_X, Qt::ControlModifier);
    // Qt asks the focused widget with this event whether it wants the key for itself. Left
    // unaccepted, the key goes on to the shortcut, here the menu's Exit.
    QCoreApplication::sendEvent(text1, &override);
    QVERIFY(!override.isAccepted());
    QKeyEvent plain(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::sendEvent(text1, &plain);
    // The counterpart: Ctrl+Z belongs to no menu entry, and the box still claims it for its own
    // editing.
    QVERIFY(plain.isAccepted());
}

void Form2Test::placementBesideTheMainWindow_data() {
    // Each expected rectangle ends two pixels short of the screen's 800, at 798. To the right of a
    // main window 150 wide, 798 - 150 = 648 pixels remain. Below one that ends at 530 there are
    // 798 - 530 = 268. With room on neither side the viewer covers the main window: 197 + 601 =
    // 798.
    QTest::addColumn<QRect>("host");
    QTest::addColumn<QRect>("viewer");
    // The offscreen screen is 800 x 800 pixels (12000 twips).
    QTest::newRow("room to the right") << QRect(0, 10, 150, 520) << QRect(150, 10, 648, 520);
    QTest::newRow("room below") << QRect(0, 10, 457, 520) << QRect(0, 530, 798, 268);
    QTest::newRow("no room: over the main window")
        << QRect(0, 10, 457, 700) << QRect(197, 10, 601, 700);
}

void Form2Test::placementBesideTheMainWindow() {
    QFETCH(QRect, host);
    QFETCH(QRect, viewer);
    // The expected rectangles hold for this screen size alone, so another size is reported here
    // and not as a wrong placement.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    Viewer v;
    // The viewer places itself when it opens, so the main window's rectangle has to be set before
    // that.
    v.host.geometry = host;
    v.dir.WriteFile("a.txt", "text");
    v.OpenFile("a.txt");
    QCOMPARE(v.form->frameGeometry(), viewer);
}

void Form2Test::placementWaitsForTheMainWindowsFirstPlace() {
    // A start from the command line: the main window is shown just before the viewer opens,
    // and only later framed and placed by the window manager (here: moved by hand).
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 150, 520);
    mainWindow.show();
    // A precondition: showing the window has not yet made it exposed. No events may be processed
    // between show and the opening, or the case under test would not arise.
    QVERIFY(!mainWindow.windowHandle()->isExposed());
    Viewer v;
    v.host.window = &mainWindow;
    v.dir.WriteFile("a.txt", "text");
    v.OpenFile("a.txt");
    // The move comes after the viewer has opened, so the viewer has to place itself again once the
    // main window gets its place.
    mainWindow.move(20, 40);
    v.Settle();
    const QRect frame = mainWindow.frameGeometry();
    // QRect::right() is the last column inside the rectangle, hence the added 1. A frame from x =
    // 20 with a width of 150 has its right() at 169; the viewer then starts at 170 and is 798 -
    // 169 - 1 = 628 wide.
    const QRect beside(frame.right() + 1, frame.top(), 798 - frame.right() - 1, frame.height());
    QCOMPARE(v.form->frameGeometry(), beside);

    // From then on the viewer stays where it is.
    mainWindow.move(0, 0);
    v.Settle();
    QCOMPARE(v.form->frameGeometry(), beside);
}

void Form2Test::pageTextBoxKeepsEveryByte() {
    PageTextBox box;
    // The bytes 1 to 255 in order, followed by CR LF pairs mixed with single CR and LF bytes and a
    // CR at the very end. If the box turned line breaks into one kind, the comparison below would
    // fail.
    std::string bytes = Bytes(255, 1);
    bytes += "\r\n\n\r\r\r\nx\n\n\r\r\n\r";
    box.SetPageText(bytes);
    QCOMPARE(box.PageText(), bytes);

    // Caret indices count a line break as its two bytes.
    box.SetPageText("ab\r\ncd\r\nef");
    // In this text d is at index 5, its line break takes 6 and 7, and e is at 8, so four bytes
    // from 5 cover d, the break and e. The text cursor shows the break as one paragraph separator,
    // U+2029.
    box.SetCaret(5, 4);
    QCOMPARE(box.CaretIndex(), 5);
    QCOMPARE(box.SelectionLength(), 4);
    QCOMPARE(box.textCursor().selectedText(), QStringLiteral("d\u2029e"));
    // A line typed in the box ends in CR LF.
    box.SetCaret(10, 0);
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "g");
    QCOMPARE(box.PageText(), std::string("ab\r\ncd\r\nef\r\ng"));
}

void Form2Test::autoDetectOpensBinaryAndTextFiles() {
    Viewer v;
    std::string binary = TextBytes(1000);
    // Index 999 is the thousandth byte. A zero there still makes the file binary, while in the
    // other file the zero is the byte after it and the file counts as text.
    binary[999] = '\0';
    v.dir.WriteFile("zero-at-1000.bin", binary);
    std::string text = TextBytes(1001);
    text[1000] = '\0';
    v.dir.WriteFile("zero-at-1001.txt", text);

    v.OpenFile("zero-at-1000.bin");
    // The list goes on showing the choice, AutoDetect, while view.viewMode holds the mode that was
    // picked for this file.
    QCOMPARE(v.Combo1()->currentText(), QStringLiteral("AutoDetect"));
    QCOMPARE(v.view.viewMode, core::kBinaryText);
    QCOMPARE(v.view.viewWidth, 8);
    QCOMPARE(v.FirstRow(), std::string("000001:   a    b    c    d    e    f    g    h  "));
    QVERIFY(v.Find<QLabel>("Label1")->isVisibleTo(v.form.get()));
    QCOMPARE(v.form->windowTitle(),
             QString::fromStdString(v.Path("zero-at-1000.bin") + " (1000 bytes)"));

    // The same form opens the second file. Its mode is worked out afresh and does not stay at the
    // Binary/Text of the first.
    v.OpenFile("zero-at-1001.txt");
    QCOMPARE(v.view.viewMode, core::kPureText);
    // The page holds the zero byte, which a text page shows too.
    QCOMPARE(v.Page(), text);
    QVERIFY(!v.Find<QLabel>("Label1")->isVisibleTo(v.form.get()));
    QCOMPARE(v.Label("Label2"), QStringLiteral("0x00000001-0x000003E9 (1-1001)"));
    QVERIFY(v.dialogs.calls().empty());
}

// While a file is open, view.viewMode holds the detected mode. Closing puts AutoDetect back if
// that was the choice, so the next file is examined again; a mode chosen outright is kept.
void Form2Test::closingKeepsAutoDetectAndRaisesTheMainWindow() {
    Viewer v;
    v.dir.WriteFile("a.txt", "plain text");
    v.OpenFile("a.txt");
    QCOMPARE(v.view.viewMode, core::kPureText);
    v.Action("mnuClose")->trigger();
    QVERIFY(!v.form->isVisible());
    QVERIFY(!v.form->loaded());
    QCOMPARE(v.view.viewMode, core::kAutoDetect);
    QCOMPARE(v.host.raised, 1);

    // A viewer closed in Pure Binary opens in Pure Binary again.
    v.OpenFile("a.txt");
    QCOMPARE(v.Combo1()->currentText(), QStringLiteral("AutoDetect"));
    v.Combo1()->setCurrentIndex(core::kPureBinary);
    // Setting the index from code does not emit the combo box's activated signal, so the handler
    // is called by hand, as it is in the other tests that choose a mode this way.
    v.form->Combo1_Click();
    v.form->close();
    QCOMPARE(v.view.viewMode, core::kPureBinary);
    // Closing the window itself raises the main window just as the menu's Close does.
    QCOMPARE(v.host.raised, 2);
    v.OpenFile("a.txt");
    QCOMPARE(v.Combo1()->currentIndex(), core::kPureBinary);
    QCOMPARE(v.FirstRow(), std::string("000001: <70> <6C> <61> <69> <6E> <20> <74> <65> "));
}

void Form2Test::comingBackFromAnotherWindowReadsThePageAgain() {
    Viewer v;
    v.dir.WriteFile("a.txt", "first");
    v.OpenFile("a.txt");
    // The page is read again when the viewer becomes active after another window, so the viewer
    // must be the active window to begin with.
    QVERIFY(QTest::qWaitForWindowActive(v.form.get()));
    v.Type(0, 1, "F");
    QCOMPARE(v.Page(), std::string("First"));

    // A dialog of the program (or the mode list's popup) coming and going changes nothing.
    QDialog dialog(v.form.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.hide();
    v.form->activateWindow();
    QTRY_VERIFY(QGuiApplication::focusWindow() == v.form->windowHandle());
    v.Settle();
    QCOMPARE(v.Page(), std::string("First"));

    // Back from the main window the page is read again: an edited page is offered for saving
    // first, and Cancel keeps it as it is.
    QWidget mainWindow;
    // The file changes on disk while the page is edited, so the page text shows whether it came
    // from the file or was kept.
    v.dir.WriteFile("a.txt", "second");
    v.dialogs.QueueAnswer(core::Answer::kCancel);
    v.ComeBackFrom(mainWindow);
    QCOMPARE(v.dialogs.calls().size(), size_t{1});
    QCOMPARE(v.dialogs.calls().back().buttons, core::Buttons::kYesNoCancel);
    QCOMPARE(v.Page(), std::string("First"));
    v.dialogs.QueueAnswer(core::Answer::kNo);
    // The edit survived the Cancel, so coming back once more asks again. No drops the edit and
    // shows the file's new content.
    v.ComeBackFrom(mainWindow);
    QCOMPARE(v.dialogs.calls().size(), size_t{2});
    QCOMPARE(v.Page(), std::string("second"));
    QVERIFY(v.Text1()->isVisible());
    // An unedited page is read again without a question.
    v.dir.WriteFile("a.txt", "third");
    v.ComeBackFrom(mainWindow);
    QCOMPARE(v.Page(), std::string("third"));
    QCOMPARE(v.dialogs.calls().size(), size_t{2});
}

void Form2Test::modeSwitchKeepsAnEditedByteCodeForALaterSave() {
    Viewer v;
    // The zero byte is added as a character because a string literal would end at it. The text has
    // nine bytes, so the H falls into the second row at a width of 8.
    const std::string original = std::string("ABC") + '\0' + "DEFGH";
    const std::string path = v.dir.WriteFile("edit.bin", original);
    v.view.viewMode = core::kPureBinary;
    v.OpenFile("edit.bin");
    QCOMPARE(v.FirstRow(), std::string("000001: <41> <42> <43> <00> <44> <45> <46> <47> "));

    // The code of B (42) typed over with that of A (41).
    v.Type(static_cast<int64_t>(v.Page().find("<42>")), 4, "<41>");
    // The switch shows the edited bytes in the new form without touching the file, which still has
    // its old content until Save.
    v.Combo1()->setCurrentIndex(core::kBinaryText);
    v.form->Combo1_Click();
    QCOMPARE(v.FirstRow(), std::string("000001:   A    A    C  <00>   D    E    F    G  "));
    QCOMPARE(ReadFileBytes(path), original);

    v.Action("mnuSave")->trigger();
    QCOMPARE(ReadFileBytes(path), std::string("AAC") + '\0' + "DEFGH");
    QVERIFY(v.dialogs.calls().empty());
}

void Form2Test::modeChoiceKeepsOrDropsTheEdits_data() {
    // The modes are the indices of the list: 0 Pure Binary, 1 Binary/Text, 2 Pure Text, 3 Full
    // Text, 4 AutoDetect. The last two columns give the first byte on the page and in the file
    // afterwards: Z and a mean a pending edit, Z and Z a saved one, a and a a dropped one.
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("fromMode");
    QTest::addColumn<int>("toIndex");
    QTest::addColumn<int>("answer");  // kNoQuestion: the edit is carried over without one
    QTest::addColumn<int>("shownMode");
    QTest::addColumn<char>("pageByte");
    QTest::addColumn<char>("fileByte");
    const int no = static_cast<int>(core::Answer::kNo);
    const int yes = static_cast<int>(core::Answer::kYes);
    const int cancel = static_cast<int>(core::Answer::kCancel);
    // Up to 10000 bytes AutoDetect takes the edit over into the new mode. One byte more and it
    // reads the page again, so it has to ask.
    QTest::newRow("AutoDetect, 10000 bytes") << 10000 << 0 << 4 << kNoQuestion << 2 << 'Z' << 'a';
    QTest::newRow("AutoDetect, 10001 bytes, No") << 10001 << 0 << 4 << no << 2 << 'a' << 'a';
    QTest::newRow("AutoDetect, 10001 bytes, Yes") << 10001 << 0 << 4 << yes << 2 << 'Z' << 'Z';
    QTest::newRow("into Full Text, No") << 3000 << 0 << 3 << no << 3 << 'a' << 'a';
    QTest::newRow("into Full Text, Yes") << 3000 << 2 << 3 << yes << 3 << 'Z' << 'Z';
    QTest::newRow("into Full Text, Cancel") << 3000 << 2 << 3 << cancel << 2 << 'Z' << 'a';
    QTest::newRow("out of Full Text, No") << 3000 << 3 << 0 << no << 0 << 'a' << 'a';
    QTest::newRow("out of Full Text, Yes") << 3000 << 3 << 2 << yes << 2 << 'Z' << 'Z';
    QTest::newRow("out of Full Text, Cancel") << 3000 << 3 << 1 << cancel << 3 << 'Z' << 'a';
    // Too long for Full Text: shown in Pure Text as it is, without a question.
    QTest::newRow("Full Text refused") << static_cast<int>(zentrask::viewer::kFullTextLimit) + 1
                                       << 0 << 3 << kNoQuestion << 2 << 'Z' << 'a';
    QTest::newRow("Pure Text to Pure Binary") << 3000 << 2 << 0 << kNoQuestion << 0 << 'Z' << 'a';
    QTest::newRow("Pure Binary to Pure Text") << 3000 << 0 << 2 << kNoQuestion << 2 << 'Z' << 'a';
}

void Form2Test::modeChoiceKeepsOrDropsTheEdits() {
    QFETCH(int, fileSize);
    QFETCH(int, fromMode);
    QFETCH(int, toIndex);
    QFETCH(int, answer);
    QFETCH(int, shownMode);
    QFETCH(char, pageByte);
    QFETCH(char, fileByte);
    Viewer v;
    const std::string path = v.dir.WriteFile("t.txt", TextBytes(static_cast<size_t>(fileSize)));
    v.view.viewMode = static_cast<int16_t>(fromMode);
    v.OpenFile("t.txt");
    // In the binary modes the page is made of offsets and cells and must be decoded; in the text
    // modes it is the bytes themselves.
    const auto pageBytes = [&v] {
        return v.view.viewMode < core::kPureText ? zentrask::viewer::DecodePage(v.Page())
                                                 : v.Page();
    };
    if (fromMode < core::kPureText) {
        // The file begins with an a, so the first cell with code 61 is its first byte, and 5A is
        // the code of Z. This works because the rows that start in a binary mode start in Pure
        // Binary, where letters appear as codes.
        v.Type(static_cast<int64_t>(v.Page().find("<61>")), 4, "<5A>");
    } else {
        v.Type(0, 1, "Z");
    }
    QCOMPARE(pageBytes()[0], 'Z');
    const QString editedCaption = v.form->windowTitle();

    // A choice that reads the page again asks first, as every other way of leaving the page.
    if (answer != kNoQuestion) {
        v.dialogs.QueueAnswer(static_cast<core::Answer>(answer));
    }
    v.Combo1()->setCurrentIndex(toIndex);
    v.form->Combo1_Click();
    // An answer left in the queue would mean that the expected question was not asked.
    QVERIFY(v.dialogs.exhausted());
    std::vector<Call> questions;
    for (const Call& call : v.dialogs.calls()) {
        // Messages with just an OK button are left out, since refusing Full Text shows one that is
        // not a question about the edits.
        if (call.buttons != core::Buttons::kOk) {
            questions.push_back(call);
        }
    }
    if (answer == kNoQuestion) {
        QVERIFY(questions.empty());
    } else {
        QCOMPARE(questions.size(), size_t{1});
        const Call& question = questions.back();
        QCOMPARE(question.text, "Save changes to " + path + "?");
        QCOMPARE(question.title, std::string("Save Changes"));
        QCOMPARE(question.buttons, core::Buttons::kYesNoCancel);
    }
    QCOMPARE(int{v.view.viewMode}, shownMode);
    QCOMPARE(pageBytes()[0], pageByte);
    QCOMPARE(ReadFileBytes(path)[0], fileByte);
    QCOMPARE(v.Find<QLabel>("Label1")->isVisibleTo(v.form.get()), shownMode < core::kPureText);
    if (fileSize > zentrask::viewer::kFullTextLimit) {
        // A file one byte over the limit cannot be shown in Full Text, so the list moves to Pure
        // Text and a message gives the reason.
        QCOMPARE(v.Combo1()->currentIndex(), core::kPureText);
        QCOMPARE(v.dialogs.messages().size(), size_t{1});
        QVERIFY(v.dialogs.messages()[0].find("too many for Full Text") != std::string::npos);
    }
    if (answer == static_cast<int>(core::Answer::kCancel)) {
        // The list shows the mode the page is still shown in, and the page is still edited.
        QCOMPARE(v.Combo1()->currentIndex(), fromMode);
        QCOMPARE(v.form->windowTitle(), editedCaption);
    }
}

void Form2Test::ctrlBAlternatesTheBinaryModes() {
    Viewer v;
    v.dir.WriteFile("a.txt", "Hello\r\n");
    v.OpenFile("a.txt");
    QCOMPARE(v.Combo1()->currentIndex(), core::kAutoDetect);
    // With Shift held as well the key does nothing, so the page stays plain text.
    v.KeyUp(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(v.Combo1()->currentIndex(), core::kAutoDetect);
    QCOMPARE(v.Page(), std::string("Hello\r\n"));

    struct Step {
        int index;
        const char* page;
    };
    // The first press leaves AutoDetect for Binary/Text, and later presses alternate between the
    // two binary modes. CR and LF appear as codes in both, as they have no letter to show.
    const Step steps[] = {
        {core::kBinaryText, "000001:   H    e    l    l    o  <0D> <0A> "},
        {core::kPureBinary, "000001: <48> <65> <6C> <6C> <6F> <0D> <0A> "},
        {core::kBinaryText, "000001:   H    e    l    l    o  <0D> <0A> "},
    };
    for (const Step& step : steps) {
        v.KeyUp(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(v.Combo1()->currentIndex(), step.index);
        QCOMPARE(v.view.viewMode, step.index);
        QCOMPARE(v.Page(), std::string(step.page));
    }
}

void Form2Test::modeChosenWithTheMouseGivesTheFocusBackToThePage() {
    Viewer v;
    v.dir.WriteFile("a.txt", "Hello\r\n");
    v.OpenFile("a.txt");
    QVERIFY(QTest::qWaitForWindowActive(v.form.get()));
    QComboBox* combo = v.Combo1();
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    // The popup takes no release that comes as quickly as a double click's second one.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const QRect item = list->visualRect(list->model()->index(core::kPureBinary, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(v.view.viewMode, core::kPureBinary);
    // The focus comes back through the event loop, so it is waited for and not checked at once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(v.Text1()));

    // The keys that would walk the mode list move the caret in the page instead.
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    QCOMPARE(combo->currentIndex(), core::kPureBinary);
    QCOMPARE(v.FirstRow(), std::string("000001: <48> <65> <6C> <6C> <6F> <0D> <0A> "));
}

void Form2Test::widthBox() {
    Viewer v;
    v.dir.WriteFile("a.bin", Bytes(200));
    v.OpenFile("a.bin");
    QCOMPARE(v.view.viewWidth, 8);

    // A width of 3 is too small: it may stand in the box, but the view goes on with 8. A row has 8
    // characters of offset and 5 for each byte, so 48 in all.
    v.Width()->setText("3");
    QCOMPARE(v.view.viewWidth, 8);
    QCOMPARE(v.Width()->text(), QStringLiteral("3"));
    QCOMPARE(v.FirstRow().size(), size_t{8 + 8 * 5});

    v.Width()->setText("wide");
    QCOMPARE(v.view.viewWidth, 8);

    // A fraction is rounded and the box is rewritten, so 12.6 becomes 13 and the row has 8 + 65 =
    // 73 characters.
    v.Width()->setText("12.6");
    QCOMPARE(v.view.viewWidth, 13);
    QCOMPARE(v.Width()->text(), QStringLiteral("13"));
    QCOMPARE(v.FirstRow().size(), size_t{8 + 13 * 5});
    // The page size is a multiple of four rows, so a scroll step of a quarter page starts at the
    // beginning of a row.
    QCOMPARE(v.view.viewPageSize % (4 * 13), 0);

    v.Width()->setText("4");
    QCOMPARE(v.FirstRow(), std::string("000001: <00> <01> <02> <03> "));

    // Typed key by key, the box's number is read at every key and 12.6 still becomes 13.
    v.Width()->clear();
    // The text passes through 1, 12 and 12. on the way. If the box rewrote 12. as 12, the 6 would
    // make it 126, so an unfinished number has to be left alone.
    QTest::keyClicks(v.Width(), QStringLiteral("12.6"));
    QCOMPARE(v.view.viewWidth, 13);
    QCOMPARE(v.Width()->text(), QStringLiteral("13"));
}

void Form2Test::gotoThroughTheInputBox() {
    Viewer v;
    v.dir.WriteFile("big.txt", TextBytes(10000));
    v.OpenAt("big.txt", 4096);
    QCOMPARE(v.view.viewWidth, 10);
    // The page starts 20 bytes before the target, 4096 - 20 = 4076, so that some of what precedes
    // it is visible.
    QCOMPARE(v.view.viewStart, 4076);
    const int64_t page = v.view.viewPageSize;

    struct Step {
        const char* answer;
        int64_t foundOffset;
        int64_t viewStart;
    };
    // Each step starts from where the one before ended. A bare sign moves by a page. Targets up to
    // 21 give start 1, as the start does not go below the first byte. A dot counts units of 512,
    // so .2 and &H200+.1 are both 1024. Subtraction groups from the right: 10-2-3 is 10 - (2 - 3)
    // = 11. The inputs after that are refused and leave 11 in place.
    const Step steps[] = {
        {"+100", 4196, 4176}, {"-", 4196 - page, 4176 - page},
        {"25", 25, 5},        {"20", 20, 1},
        {"21", 21, 1},        {"22", 22, 2},
        {".2", 1024, 1004},   {"&H200+.1", 1024, 1004},
        {"10-2-3", 11, 1},    {"10001", 11, 1},  // past the end
        {"1.5", 11, 1},                          // not a position
        {"-50", 11, 1},                          // before the start
        {"", 11, 1},                             // Cancel
    };
    for (const Step& step : steps) {
        // Read before the box opens, since the default it offers is the position of the step
        // before.
        const std::string before = std::to_string(v.view.foundOffset);
        v.dialogs.QueueInput(step.answer);
        v.Action("mnuGoto")->trigger();
        const Call& call = v.dialogs.calls().back();
        QCOMPARE(call.kind, Call::Kind::kInput);
        QCOMPARE(call.text, std::string("File position to go to (or '=...' for find)?"));
        QCOMPARE(call.title, std::string("Goto"));
        QCOMPARE(call.defaultText, before);
        QCOMPARE(v.view.foundOffset, step.foundOffset);
        QCOMPARE(v.view.viewStart, step.viewStart);
        // The label names the last byte shown, not the one after it, hence the 1 taken off.
        QVERIFY2(v.Label("Label2").endsWith(QStringLiteral("(%1-%2)")
                                                .arg(step.viewStart)
                                                .arg(step.viewStart + v.view.viewLength - 1)),
                 step.answer);
    }
    // Inputs that give no usable position are ignored without a message.
    QCOMPARE(v.dialogs.messages().size(), size_t{0});
}

void Form2Test::gotoDefaultInHexadecimal() {
    Viewer v;
    v.dir.WriteFile("big.bin", Bytes(10000));
    v.OpenAt("big.bin", 4096);
    v.Action("mnuHex")->trigger();
    QCOMPARE(v.form->hexState(), 1);
    // The start 4076 is FEC in hexadecimal.
    QCOMPARE(v.FirstRow().substr(0, 8), std::string("000FEC: "));
    v.dialogs.QueueInput("&H1000&");
    v.Action("mnuGoto")->trigger();
    // With hexadecimal offsets switched on, the box offers its default in the notation that it
    // also accepts: &H1000& is 4096.
    QCOMPARE(v.dialogs.calls().back().defaultText, std::string("&H1000&"));
    QCOMPARE(v.view.foundOffset, 4096);
    QCOMPARE(v.view.viewStart, 4076);

    // Toggle Hex cycles the offset styles; Toggle Meta switches the listing on and off.
    v.Action("mnuHex")->trigger();
    QCOMPARE(v.FirstRow().substr(0, 10), std::string("000FEC.7: "));
    v.Action("mnuHex")->trigger();
    QCOMPARE(v.FirstRow().substr(0, 8), std::string("004076: "));
    // The listing is display state 3. Leaving it leads to state 1, hexadecimal offsets, even
    // though it was entered here from decimal ones.
    v.Action("mnuMeta")->trigger();
    QCOMPARE(v.form->hexState(), 3);
    v.Action("mnuMeta")->trigger();
    QCOMPARE(v.form->hexState(), 1);
}

void Form2Test::gotoFindReopensAtTheFirstHit() {
    Viewer v;
    v.dir.WriteFile("a.txt", "xx needle yy needle");
    v.dir.WriteFile("b.txt", "needle");
    // The hits come in the order of this list: positions 4 and 14 in a.txt, then 1 in b.txt. The
    // first hit is thus in a different file from the one that is open.
    v.host.files = {"a.txt", "b.txt"};
    v.OpenFile("b.txt");

    v.dialogs.QueueInput("=needle");
    v.Action("mnuGoto")->trigger();
    QCOMPARE(v.host.findBox, std::string("needle"));
    QVERIFY(!v.host.viewerShownDuringFind);
    QCOMPARE(v.host.raised, 1);
    QCOMPARE(v.host.ResultCount(), 3);
    // The viewer selects the first hit through the host, and the host's SelectResult opens the
    // viewer again at that place.
    QCOMPARE(v.host.current, 0);
    QVERIFY(v.form->isVisible());
    QCOMPARE(v.view.viewPath, v.Path("a.txt"));
    QCOMPARE(v.view.foundOffset, 4);
    QCOMPARE(v.view.viewStart, 1);
    QCOMPARE(v.Page(), std::string("xx needle yy needle"));

    // A lone "=" proposes the last find again.
    v.dialogs.QueueInput("=");
    // The second input answers the box that opens after the lone "=", so one menu command uses up
    // both.
    v.dialogs.QueueInput("=" + v.state.lastFind);
    v.Action("mnuGoto")->trigger();
    const std::vector<Call>& calls = v.dialogs.calls();
    QCOMPARE(calls[calls.size() - 1].defaultText, std::string("=needle"));
    QCOMPARE(calls[calls.size() - 1].title, std::string("Goto"));
    // Still three hits and not six, because the list is emptied at the start of each run.
    QCOMPARE(v.host.ResultCount(), 3);
    QCOMPARE(v.view.foundOffset, 4);

    // Nothing found: the viewer stays closed.
    v.dialogs.QueueInput("=absent");
    v.Action("mnuGoto")->trigger();
    QCOMPARE(v.host.ResultCount(), 0);
    QVERIFY(!v.form->isVisible());
}

void Form2Test::f3WalksTheHits() {
    Viewer v;
    v.dir.WriteFile("f.bin", Bytes(5000));
    // The list is filled without a find, and selecting a hit is enough to open the viewer.
    v.host.results = {{"f.bin", 100}, {"f.bin", 2000}, {"f.bin", 4000}};
    v.host.SelectResult(1);
    v.Settle();
    QCOMPARE(v.view.foundOffset, 2000);

    v.KeyUp(Qt::Key_F3);
    QCOMPARE(v.host.current, 2);
    QCOMPARE(v.view.foundOffset, 4000);
    QCOMPARE(v.view.viewStart, 3980);
    QCOMPARE(v.Label("Label2").left(12), QStringLiteral("0x00000F8C-0"));
    v.KeyUp(Qt::Key_F3);  // past the last hit
    QCOMPARE(v.host.current, 2);
    QCOMPARE(v.view.foundOffset, 4000);

    v.host.SelectResult(0);
    QCOMPARE(v.view.viewStart, 80);
    const std::string page = v.Page();
    // Going back from the first hit leaves nothing selected, and the page stays as it was because
    // the host opens nothing for index -1.
    v.KeyUp(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(v.host.current, -1);
    QCOMPARE(v.view.viewStart, 80);
    QCOMPARE(v.Page(), page);

    v.KeyUp(Qt::Key_F3);  // nothing selected: the first hit
    QCOMPARE(v.host.current, 0);
    v.KeyUp(Qt::Key_F3, Qt::AltModifier);
    QCOMPARE(v.host.current, -1);
    v.KeyUp(Qt::Key_F3);
    v.KeyUp(Qt::Key_F3);
    // Shift, Alt and Ctrl each turn F3 round. The two plain presses before this lead to hits 0 and
    // 1, so this one returns to hit 0.
    v.KeyUp(Qt::Key_F3, Qt::ControlModifier);
    QCOMPARE(v.host.current, 0);
    QCOMPARE(v.view.foundOffset, 100);
}

void Form2Test::f3WithASingleHitOpensItAgain() {
    Viewer v;
    v.dir.WriteFile("f.bin", Bytes(5000));
    v.host.results = {{"f.bin", 3000}};
    v.host.SelectResult(0);
    // Moves the page away from the hit while the hit stays selected, so F3 has something to bring
    // back.
    v.dialogs.QueueInput("10");
    v.Action("mnuGoto")->trigger();
    QCOMPARE(v.view.viewStart, 1);
    v.KeyUp(Qt::Key_F3);
    QCOMPARE(v.host.current, 0);
    QCOMPARE(v.view.foundOffset, 3000);
    QCOMPARE(v.view.viewStart, 2980);
}

void Form2Test::hitsAreSelectedInThePage_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Rows of eight bytes: both hits run on into the next row.
    QTest::newRow("Pure Binary") << int{core::kPureBinary}
                                 << "<6E> <65> <65> <64> <6C> \r\n000009: <65>"
                                 << "<6E> <65> <65> \r\n000017: <64> <6C> <65>";
    QTest::newRow("Binary/Text") << int{core::kBinaryText}
                                 << "  n    e    e    d    l  \r\n000009:   e "
                                 << "  n    e    e  \r\n000017:   d    l    e ";
    QTest::newRow("Pure Text") << int{core::kPureText} << "needle"
                               << "needle";
}

void Form2Test::hitsAreSelectedInThePage() {
    QFETCH(int, mode);
    QFETCH(QString, first);
    QFETCH(QString, second);
    Viewer v;
    v.dir.WriteFile("a.txt", "xx needle yy needle zz");
    v.host.files = {"a.txt"};
    v.view.viewMode = static_cast<int16_t>(mode);
    // The expected selections are written for rows of eight bytes, so the width is fixed before
    // opening.
    v.view.viewWidth = 8;
    v.OpenFile("a.txt");

    // The find of Goto opens the viewer at the first hit, F3 moves to the next one.
    v.dialogs.QueueInput("=needle");
    v.Action("mnuGoto")->trigger();
    QCOMPARE(v.host.current, 0);
    QCOMPARE(v.Selected(), first.toStdString());
    v.KeyUp(Qt::Key_F3);
    QCOMPARE(v.host.current, 1);
    QCOMPARE(v.view.foundOffset, 14);
    QCOMPARE(v.Selected(), second.toStdString());

    // Back from the main window the page is read again, and the hit stays marked.
    QWidget mainWindow;
    // The hit has to be marked anew after the page is read, as fresh text in the box would
    // otherwise leave nothing selected.
    v.ComeBackFrom(mainWindow);
    QCOMPARE(v.Selected(), second.toStdString());
}

void Form2Test::fullTextBringsTheTargetIntoView() {
    Viewer v;
    const std::string text = TextBytes(40000);
    v.dir.WriteFile("long.txt", text);
    v.view.viewMode = core::kFullText;
    v.host.files = {"long.txt"};
    v.host.results = {{"long.txt", 30000}, {"long.txt", 39000}};
    // No find has run here, so the text that gives the selection its length is set by hand. Index
    // 29999 is position 30000; it is column 28 of its line, where the letters are cde.
    v.state.lastFind = text.substr(29999, 3);
    v.host.SelectResult(0);
    v.Settle();
    QCOMPARE(v.view.viewMode, core::kFullText);
    QCOMPARE(v.Selected(), text.substr(29999, 3));
    // The whole file is in the box, so the target is visible only if the box itself has scrolled
    // to it.
    QVERIFY(v.CaretInView());

    v.KeyUp(Qt::Key_F3);
    QCOMPARE(v.Text1()->CaretIndex(), 38999);
    QVERIFY(v.CaretInView());

    v.dialogs.QueueInput("20000");
    v.Action("mnuGoto")->trigger();
    QCOMPARE(v.Text1()->CaretIndex(), 19999);
    // A position typed into Goto has no length, so the caret is placed there without a selection.
    QCOMPARE(v.Text1()->SelectionLength(), 0);
    QVERIFY(v.CaretInView());
}

void Form2Test::editsWaitWhileTheMainWindowRuns() {
    Viewer v;
    const std::string original = TextBytes(5000);
    const std::string path = v.dir.WriteFile("t.txt", original);
    v.OpenFile("t.txt");
    v.Type(0, 1, "Z");
    const std::string edited = v.Page();
    // From here on the viewer is told that a run is going on.
    v.host.busy = true;

    // Neither the save command nor a scroll writes while a run may rewrite the file; the
    // page keeps its edits and stays where it is.
    v.Action("mnuSave")->trigger();
    v.KeyUp(Qt::Key_PageDown);
    // Two refusals, one for Save and one for the scroll, with the same text.
    QCOMPARE(v.dialogs.messages(),
             (std::vector<std::string>(2, std::string(zentrask::viewer::kSaveWhileRunning))));
    QCOMPARE(ReadFileBytes(path), original);
    QCOMPARE(v.view.viewStart, int64_t{1});
    QCOMPARE(v.Bar()->value(), 0);
    QCOMPARE(v.Page(), edited);

    // Once the run has ended the same save goes through.
    v.host.busy = false;
    v.Action("mnuSave")->trigger();
    QCOMPARE(ReadFileBytes(path).substr(0, 1), std::string("Z"));
}

void Form2Test::scrollingAfterAnEditAsksToSave() {
    Viewer v;
    const std::string original = TextBytes(5000);
    const std::string path = v.dir.WriteFile("t.txt", original);
    v.OpenFile("t.txt");
    QCOMPARE(v.view.viewMode, core::kPureText);
    // The bar moves by a quarter of a page, so a bar value of n stands for a start at n * step +
    // 1.
    const int64_t step = v.view.viewPageSize / 4;
    QVERIFY(step > 0);

    // No: the page moves one step and the file stays as it was.
    v.Type(0, 1, "Z");
    v.dialogs.QueueAnswer(core::Answer::kNo);
    v.KeyUp(Qt::Key_PageDown);
    {
        const Call& call = v.dialogs.calls().back();
        QCOMPARE(call.text, "Save changes to " + path + "?");
        QCOMPARE(call.title, std::string("Save Changes"));
        // Scrolling offers Yes and No without Cancel, unlike the other ways of leaving an edited
        // page.
        QCOMPARE(call.buttons, core::Buttons::kYesNo);
        QCOMPARE(call.icon, core::Icon::kQuestion);
    }
    QCOMPARE(v.view.viewStart, step + 1);
    QCOMPARE(v.Bar()->value(), 1);
    QCOMPARE(ReadFileBytes(path), original);
    QCOMPARE(v.Page(),
             original.substr(static_cast<size_t>(step), static_cast<size_t>(v.view.viewLength)));

    // Yes: exactly the edited page is written (one byte typed over, one inserted), then the
    // page moves.
    const int64_t start = v.view.viewStart;
    // The length is taken before the edit, because it tells how many bytes of the file the page
    // stands for.
    const int64_t length = v.view.viewLength;
    v.Type(3, 1, "#+");
    const std::string edited = v.Page();
    v.dialogs.QueueAnswer(core::Answer::kYes);
    v.KeyUp(Qt::Key_PageDown);
    std::string expected = original;
    // The old page's range is replaced by a text one byte longer, so the file grows by one byte
    // and what follows moves along. Positions count from 1 and string indices from 0, hence start
    // - 1.
    expected.replace(static_cast<size_t>(start - 1), static_cast<size_t>(length), edited);
    QCOMPARE(ReadFileBytes(path), expected);
    QCOMPARE(v.view.viewStart, 2 * step + 1);
    QCOMPARE(v.dialogs.calls().size(), size_t{2});

    // An unedited page scrolls without a question.
    v.KeyUp(Qt::Key_PageUp);
    QCOMPARE(v.view.viewStart, step + 1);
    QCOMPARE(v.dialogs.calls().size(), size_t{2});
}

void Form2Test::pageKeysStepThroughTheBar() {
    Viewer v;
    v.dir.WriteFile("f.bin", Bytes(3000));
    v.OpenFile("f.bin");
    const int64_t step = v.view.viewPageSize / 4;
    // The last bar value is the step that holds the last byte, so it is worked out from 3000 - 1
    // and not from 3000.
    QCOMPARE(v.Bar()->maximum(), (3000 - 1) / step);

    v.KeyUp(Qt::Key_PageUp);  // at the start: nothing
    QCOMPARE(v.view.viewStart, 1);
    v.Bar()->setValue(3);  // as the user drags the thumb
    QCOMPARE(v.view.viewStart, 3 * step + 1);
    QCOMPARE(v.FirstRow().substr(0, 6),
             QString::number(3 * step + 1).rightJustified(6, '0').toStdString());
    v.Bar()->setValue(v.Bar()->maximum());
    const int64_t last = v.view.viewStart;
    v.KeyUp(Qt::Key_PageDown);  // at the maximum: nothing
    QCOMPARE(v.view.viewStart, last);
    QCOMPARE(v.Bar()->value(), v.Bar()->maximum());
    v.KeyUp(Qt::Key_PageUp);
    QCOMPARE(v.view.viewStart, last - step);

    // A file of whole steps: the bar's far end is the step of its last byte, not an empty
    // page after it that the bar would stand on while the page stays behind.
    v.dir.WriteFile("f.bin", Bytes(static_cast<size_t>(20 * step)));
    v.OpenFile("f.bin");
    QCOMPARE(v.Bar()->maximum(), 19);
    v.Bar()->setValue(v.Bar()->maximum());
    QCOMPARE(v.view.viewStart, 19 * step + 1);
    QVERIFY(v.Label("Label2").endsWith(QStringLiteral("-%1)").arg(20 * step)));
    v.KeyUp(Qt::Key_PageUp);
    QCOMPARE(v.view.viewStart, 18 * step + 1);
}

void Form2Test::readoutOfAClickedByte() {
    Viewer v;
    v.dir.WriteFile("f.bin", Bytes(100));
    v.view.viewWidth = 10;
    v.OpenFile("f.bin");
    // At a width of 10 a row takes 8 + 50 characters and two for its line break, 60 in all, so the
    // second row starts at index 60.
    QCOMPARE(v.Page().substr(60, 8), std::string("000011: "));
    // The start of the third cell of the row labelled 000011.
    v.ClickAt(60 + 8 + 2 * 5);
    QCOMPARE(v.Label("Label4"), QStringLiteral("13"));
    // A click on the offset gives 10, one less than the row's first byte, 11.
    v.ClickAt(60 + 3);  // inside the offset column
    QCOMPARE(v.Label("Label4"), QStringLiteral("10"));

    v.Action("mnuHex")->trigger();
    QCOMPARE(v.Page().substr(60, 8), std::string("00000B: "));
    v.ClickAt(60 + 8 + 2 * 5);
    QCOMPARE(v.Label("Label4"), QStringLiteral("0xD"));
}

void Form2Test::fullTextShowsTheWholeFileUpToTheLimit() {
    Viewer v;
    const std::string small = TextBytes(3000);
    v.dir.WriteFile("small.txt", small);
    // Opened away from the start, so the start of 1 below shows that Full Text goes back to the
    // beginning of the file.
    v.OpenAt("small.txt", 2000);
    v.Combo1()->setCurrentIndex(core::kFullText);
    v.form->Combo1_Click();
    QCOMPARE(v.Page(), small);
    QCOMPARE(v.view.viewStart, 1);
    // With the whole file in the box there are no pages to step through, so the bar is hidden.
    QVERIFY(!v.Bar()->isVisibleTo(v.form.get()));

    const std::string atLimit = TextBytes(static_cast<size_t>(zentrask::viewer::kFullTextLimit));
    v.dir.WriteFile("at-limit.txt", atLimit);
    // Nothing sets the mode again here: Full Text carries over from the first file to this one and
    // to the next.
    v.OpenFile("at-limit.txt");
    QCOMPARE(v.view.viewMode, core::kFullText);
    QCOMPARE(v.Page().size(), atLimit.size());
    QVERIFY(v.dialogs.messages().empty());

    v.dir.WriteFile("big.txt", atLimit + "a");
    v.OpenFile("big.txt");
    QCOMPARE(v.dialogs.messages().size(), size_t{1});
    QVERIFY(v.dialogs.messages()[0].find("too many for Full Text") != std::string::npos);
    QCOMPARE(v.Combo1()->currentIndex(), core::kPureText);
    QCOMPARE(v.view.viewMode, core::kPureText);
    // Back in Pure Text the box holds a single page, and the bar is needed again.
    QCOMPARE(static_cast<int64_t>(v.Page().size()), int64_t{v.view.viewPageSize});
    QVERIFY(v.Bar()->isVisibleTo(v.form.get()));
}

void Form2Test::exitEndsTheProgramThroughTheMainWindow() {
    Viewer v;
    v.dir.WriteFile("a.txt", "abc");
    v.OpenFile("a.txt");
    v.Action("mnuExit")->trigger();
    QCOMPARE(v.host.exits, 1);
    // Exit is handed to the host without the raising of the main window that goes with Close.
    QCOMPARE(v.host.raised, 0);
    QVERIFY(v.dialogs.calls().empty());
}

void Form2Test::editedPageIsOfferedForSavingFirst_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    // Eight ways of leaving the page with three answers each make 24 rows. The names must match
    // the keys of the two maps in the test, as at() throws for an unknown one.
    for (const char* action :
         {"Goto", "F3", "width", "Toggle Hex", "Toggle Meta", "Close", "Exit", "other file"}) {
        for (const auto& [name, answer] :
             {std::pair{"Yes", core::Answer::kYes}, std::pair{"No", core::Answer::kNo},
              std::pair{"Cancel", core::Answer::kCancel}}) {
            QTest::addRow("%s, %s", action, name) << action << static_cast<int>(answer);
        }
    }
}

void Form2Test::editedPageIsOfferedForSavingFirst() {
    QFETCH(QString, action);
    QFETCH(int, answer);
    Viewer v;
    const std::string original = TextBytes(300);
    v.dir.WriteFile("a.txt", original);
    v.dir.WriteFile("b.txt", "other");
    // Nothing is selected at first, so F3 leads to the first hit, at 100.
    v.host.results = {{"a.txt", 100}, {"a.txt", 200}};
    v.view.viewMode = core::kPureBinary;
    v.view.viewWidth = 8;
    v.OpenFile("a.txt");
    const QString caption = v.form->windowTitle();
    QVERIFY(!caption.endsWith(QLatin1Char('*')));
    // Replaces the code of the first byte, a, with that of A. This marks the page as edited, which
    // the caption shows with a star.
    v.Type(static_cast<int64_t>(v.Page().find("<61>")), 4, "<41>");
    QCOMPARE(v.form->windowTitle(), caption + QStringLiteral(" *"));

    // Only the entry named by the row is run. The others stay unused, as each row has its own
    // fresh viewer.
    const std::map<QString, std::function<void()>> actions = {
        {"Goto",
         [&] {
             v.dialogs.QueueInput("250");
             v.Action("mnuGoto")->trigger();
         }},
        {"F3", [&] { v.KeyUp(Qt::Key_F3); }},
        {"width", [&] { v.Width()->setText(QStringLiteral("12")); }},
        {"Toggle Hex", [&] { v.Action("mnuHex")->trigger(); }},
        {"Toggle Meta", [&] { v.Action("mnuMeta")->trigger(); }},
        {"Close", [&] { v.Action("mnuClose")->trigger(); }},
        {"Exit", [&] { v.Action("mnuExit")->trigger(); }},
        {"other file", [&] { v.OpenFile("b.txt"); }},
    };
    // One condition for each action, which holds once the action has gone through. After Cancel it
    // has to be false, so it must not hold beforehand either.
    const std::map<QString, std::function<bool()>> done = {
        {"Goto", [&] { return v.view.foundOffset == 250; }},
        {"F3", [&] { return v.host.current == 0 && v.view.foundOffset == 100; }},
        {"width", [&] { return v.view.viewWidth == 12; }},
        {"Toggle Hex", [&] { return v.form->hexState() == 1; }},
        {"Toggle Meta", [&] { return v.form->hexState() == 3; }},
        {"Close", [&] { return !v.form->isVisible() && !v.form->loaded(); }},
        {"Exit", [&] { return v.host.exits == 1; }},
        {"other file", [&] { return v.view.viewPath == v.Path("b.txt"); }},
    };
    // Queued before the action, as the question comes up while the action runs. Goto takes its
    // position from the inputs and its answer from here.
    v.dialogs.QueueAnswer(static_cast<core::Answer>(answer));
    actions.at(action)();
    QVERIFY(v.dialogs.exhausted());
    const Call& question = v.dialogs.calls().back();
    QCOMPARE(question.text, "Save changes to " + v.Path("a.txt") + "?");
    QCOMPARE(question.title, std::string("Save Changes"));
    QCOMPARE(question.buttons, core::Buttons::kYesNoCancel);

    std::string saved = original;
    saved[0] = 'A';
    // The file changes for Yes alone; No and Cancel both leave the original bytes.
    QCOMPARE(ReadFileBytes(v.Path("a.txt")),
             static_cast<core::Answer>(answer) == core::Answer::kYes ? saved : original);
    if (static_cast<core::Answer>(answer) == core::Answer::kCancel) {
        // The page, its place and its edits stay, and the caption still says so.
        QVERIFY(!done.at(action)());
        // For the other file the path had already been handed to the view state before the
        // question came up, so Cancel also has to leave the old path in force.
        QCOMPARE(v.view.viewPath, v.Path("a.txt"));
        QCOMPARE(v.view.viewStart, 1);
        QCOMPARE(zentrask::viewer::DecodePage(v.Page()).substr(0, 3), std::string("Abc"));
        QCOMPARE(v.form->windowTitle(), caption + QStringLiteral(" *"));
        // The width action has put 12 into the box, and Cancel brings the 8 back.
        QCOMPARE(v.Width()->text(), QStringLiteral("8"));
        return;
    }
    QVERIFY(done.at(action)());
    // A closed viewer shows no page, so the star is looked for only while the window is visible.
    if (v.form->isVisible()) {
        QVERIFY(!v.form->windowTitle().endsWith(QLatin1Char('*')));
    }
}

void Form2Test::aFileThatCannotBeOpenedShowsAnEmptyPage() {
    Viewer v;
    v.dir.WriteFile("gone.txt", "text");
    v.OpenFile("gone.txt");
    // The page is already loaded at this point, so the loss shows up at the next reading, which
    // Toggle Hex brings about.
    std::filesystem::remove(v.Path("gone.txt"));
    const size_t before = v.dialogs.messages().size();
    v.Action("mnuHex")->trigger();
    const std::vector<std::string> messages = v.dialogs.messages();
    QVERIFY(messages.size() > before);
    for (size_t i = before; i < messages.size(); ++i) {
        // The prefix "Error opening " has 14 characters, and the path follows it. Whatever comes
        // after the path is not compared.
        QCOMPARE(messages[i].substr(0, 14 + v.Path("gone.txt").size()),
                 "Error opening " + v.Path("gone.txt"));
    }
    QCOMPARE(v.Page(), std::string());
    // An empty page starts at 1 and has length 0, so its end is 1 + 0 - 1 = 0.
    QCOMPARE(v.Label("Label2"), QStringLiteral("0x00000001-0x00000000 (1-0)"));
    QVERIFY(v.form->isVisible());
}

void Form2Test::screenshots() {
    Viewer v;
    // A main window that leaves the viewer its room on the 800 pixels of the offscreen screen.
    v.host.geometry = QRect(0, 0, 150, 520);
    std::string metafile;
    // Appends each number as 16 bits with the low byte first, so 0x214 becomes the bytes 14 and
    // 02.
    auto words = [&metafile](std::initializer_list<int> values) {
        for (const int value : values) {
            metafile += static_cast<char>(value & 0xFF);
            metafile += static_cast<char>((value >> 8) & 0xFF);
        }
    };
    // Each record begins with its own length in 16-bit words, stored as two words with the low one
    // first: 5 counts the two length words, the function number and two parameters. The end record
    // has no parameters and so a length of 3.
    words({5, 0, 0x214, 20, 10});    // MOVETO
    words({5, 0, 0x213, 200, 100});  // LINETO
    words({3, 0, 0});                // end
    // The zero bytes in the records lie within the first thousand bytes, so AutoDetect shows the
    // file as binary.
    v.dir.WriteFile("drawing.wmf", metafile + Bytes(200, 'A'));
    v.OpenFile("drawing.wmf");
    QCOMPARE(v.Combo1()->currentIndex(), core::kAutoDetect);
    QCOMPARE(v.view.viewMode, core::kBinaryText);
    // grab draws the window into a picture without needing a real screen. A picture that cannot be
    // written fails the test.
    QVERIFY(v.form->grab().save(QString::fromStdString(ScreenshotPath("viewer-binary-text.png"))));
    v.Action("mnuMeta")->trigger();
    QVERIFY(v.Page().find("LINETO") != std::string::npos);
    QVERIFY(v.form->grab().save(QString::fromStdString(ScreenshotPath("viewer-metafile.png"))));
}

// Supplies main with a QApplication and runs the private slots. The class is declared in a source
// file, so its generated meta-object code has to be included below.
QTEST_MAIN(Form2Test)
#include "form2_test.moc"
