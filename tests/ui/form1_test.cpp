// The main window on the offscreen platform: its controls, tab stops, focus rule, busy state
// and the Dir command over real files.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/text_helpers.h"
#include "support/temp_dir.h"
#include "ui/form1.h"
#include "ui/tab_stop_delegate.h"
#include "ui/text_box.h"
#include "ui_support.h"

using zentrask::testing::TempDir;
using zentrask::ui::Form1;
using zentrask::ui::TextBox;

namespace {

// A fresh form with a clock that tests move by hand through seconds. Form_Load is not called here,
// so a test that needs tab stops sets them itself. Tests that declare their TempDir before the
// Window keep the folder on disk until the window is gone.
struct Window : zentrask::testing::MainWindow {
    Window() {
        Create();
        HandClock();
    }

    // Fills the box and calls the handler of the Dir button directly, so this works without
    // showing the window. It returns when the listing has ended or was cancelled.
    void Dir(const std::string& text1) {
        Text(1)->setText(QFile::decodeName(QByteArray::fromStdString(text1)));
        form->cmd_Click(2);
    }
    /// Every control the busy state disables, with whether it is enabled now.
    QList<bool> BusyTable() const {
        // The order is fixed, so two tables can be compared entry by entry: 3 menus, 1 action, 3
        // buttons and 8 widgets give 15 values. Cancel, cmd(3), is left out because it goes the
        // other way: it is enabled while the rest is disabled.
        QList<bool> enabled;
        for (const char* name : {"mnuFile", "mnuopt", "mnuRepl"}) {
            enabled << Find<QMenu>(name)->menuAction()->isEnabled();
        }
        enabled << Find<QAction>("mnuEdit")->isEnabled();
        for (int index : {0, 1, 2}) {
            enabled << cmd(index)->isEnabled();
        }
        for (const char* name :
             {"List1", "List2", "chkCase", "chkAsk", "chkIncludeSubs", "Text1", "Text2", "Text3"}) {
            enabled << Find<QWidget>(name)->isEnabled();
        }
        return enabled;
    }
};

/// A tree of folders, each holding files, deep enough that a walk processes events often.
void MakeTree(const TempDir& dir, int folders, int filesPerFolder) {
    // Gives folders * filesPerFolder files, so 3 and 5 make 15. Each holds the single byte "x", so
    // a search for "x" finds one place per file.
    for (int f = 0; f < folders; ++f) {
        for (int i = 0; i < filesPerFolder; ++i) {
            dir.WriteFile("d" + std::to_string(f) + "/f" + std::to_string(i) + ".txt", "x");
        }
    }
}

}  // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table for
// the test of the same name, which then runs once per row. The tests build their own windows and
// folders, so none depends on what an earlier one left behind.
class Form1Test : public QObject {
    Q_OBJECT
  private slots:
    void controlsStandAtTheirDesignPlaces_data();
    void controlsStandAtTheirDesignPlaces();
    void windowHasFixedSizeAndBoldFont();
    void menusCarryTheirCaptions();
    void tabOrderFollowsTheDesign();
    void cancelIsTheEscapeButtonAndNothingIsDefault();
    void parsestringforintegerCutsTheText_data();
    void parsestringforintegerCutsTheText();
    void setTabStopsTakesTwentyOneNumbers();
    void tabJumpsToTheSizeColumn();
    void focusSelectsTextOncePerSecond();
    void dirCommandNormalisesAndLists_data();
    void dirCommandNormalisesAndLists();
    void subdirectoriesKeepTheirCaseAndRealPaths();
    void sizesArePaddedToEightDigits();
    void directoryLabelClickChangesTheFolder();
    void listsSelectExtendedAndKeepTheCurrentLineApart();
    void busyStateDuringAWalk();
    void cancelEndsALongWalk();
    void walkShowsItsLinesAndTheirCountAsItGoes();
    void controlCharactersOfNamesAreShownEscaped();
    void longNamesScrollAndALongFolderLabelIsElided();
    void checkBoxIndicatorsFitTheirBoxes();
    void screenshot();
};

// A position of 75 pixels thus stands for about 1125 twips. Label1, Label3 and Label6 differ in x
// and width but all end at 70, as in -24 + 94 and 30 + 40, which leaves 5 pixels before the boxes
// at 75. The buttons are named "cmd" and an index because the test finds them by index.
void Form1Test::controlsStandAtTheirDesignPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    // Twips / 15, rounded.
    QTest::newRow("Label1") << "Label1"
                            << "File(s)" << QRect(-24, 21, 94, 16);
    QTest::newRow("Text1") << "Text1"
                           << "*.*" << QRect(75, 18, 267, 19);
    QTest::newRow("chkIncludeSubs") << "chkIncludeSubs"
                                    << "Include Subdirectories" << QRect(75, 40, 150, 13);
    QTest::newRow("Label6") << "Label6"
                            << "Find" << QRect(30, 67, 40, 16);
    QTest::newRow("Text2") << "Text2"
                           << "" << QRect(75, 64, 267, 19);
    QTest::newRow("Label3") << "Label3"
                            << "Replace" << QRect(-24, 97, 94, 16);
    QTest::newRow("Text3") << "Text3"
                           << "" << QRect(75, 94, 267, 19);
    QTest::newRow("chkCase") << "chkCase"
                             << "Match Case" << QRect(75, 118, 133, 13);
    QTest::newRow("chkAsk") << "chkAsk"
                            << "Ask on Replace" << QRect(210, 118, 133, 13);
    QTest::newRow("Label2") << "Label2"
                            << "Size" << QRect(323, 144, 94, 16);
    QTest::newRow("List1") << "List1"
                           << "" << QRect(9, 159, 432, 132);
    QTest::newRow("Label4") << "Label4"
                            << "Location" << QRect(323, 304, 94, 16);
    QTest::newRow("List2") << "List2"
                           << "" << QRect(8, 319, 433, 132);
    QTest::newRow("cmd 0") << "cmd 0"
                           << "Find All" << QRect(357, 64, 70, 19);
    QTest::newRow("cmd 1") << "cmd 1"
                           << "Replace" << QRect(357, 94, 70, 19);
    QTest::newRow("cmd 2") << "cmd 2"
                           << "Dir" << QRect(357, 18, 70, 19);
    QTest::newRow("cmd 3") << "cmd 3"
                           << "Cancel" << QRect(357, 124, 70, 19);
}

void Form1Test::controlsStandAtTheirDesignPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    Window w;
    QWidget* widget = nullptr;
    if (name.startsWith(QLatin1String("cmd "))) {
        // The index follows the four characters of "cmd ", so "cmd 2" gives 2.
        widget = w.cmd(name.mid(4).toInt());
    } else {
        widget = w.Find<QWidget>(name.toLatin1().constData());
    }
    QCOMPARE(widget->geometry(), geometry);
    QString text;
    // The three casts cover labels, then push buttons and check boxes together, then text boxes. A
    // list matches none of them and leaves the text empty, which is what its row expects.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
    } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        text = box->text();
    }
    QCOMPARE(text, caption);
}

void Form1Test::windowHasFixedSizeAndBoldFont() {
    Window w;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QCOMPARE(w.form->centralWidget()->size(), QSize(457, 469));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(w.form->minimumSize(), w.form->maximumSize());
    // The menu bar stands above the central widget, so its height, which depends on the style and
    // font, comes on top of the 469 pixels of the design.
    QCOMPARE(w.form->height(), 469 + w.form->menuBar()->height());
    QVERIFY(w.form->font().bold());
    QCOMPARE(w.form->font().pointSizeF(), 8.25);
    QVERIFY(w.Text(2)->font().bold());

    const QColor darkRed(192, 0, 0);
    for (const char* name : {"lblDir", "Label2", "Label5", "Label4"}) {
        QCOMPARE(w.Find<QLabel>(name)->palette().color(QPalette::WindowText), darkRed);
    }
    auto* lblDir = w.Find<QLabel>("lblDir");
    QVERIFY(lblDir->font().underline());
    QCOMPARE(lblDir->pos(), QPoint(9, 144));
    // The directory label grows with its caption.
    const int before = lblDir->width();
    TempDir dir;
    w.Dir(dir.path() + "/*.*");
    QCOMPARE(lblDir->text(), QFile::decodeName(QByteArray::fromStdString(
                                 zentrask::core::LowerCaseAscii(dir.path()) + "/")));
    QVERIFY(lblDir->width() > before);
    // The width must equal the size hint, not just grow: the label takes clicks, so its area
    // should match its text.
    QCOMPARE(lblDir->width(), lblDir->sizeHint().width());
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Zentrask for Windows"));
}

void Form1Test::menusCarryTheirCaptions() {
    Window w;
    // Joins object name and caption, so one comparison checks the order, the names and the texts
    // of a menu. The names alone would not do: mnuOptLog occurs twice and only the caption tells
    // the two apart.
    auto captions = [&](const char* menu) {
        QStringList texts;
        for (QAction* action : w.Find<QMenu>(menu)->actions()) {
            texts << action->objectName() + "=" + action->text();
        }
        return texts;
    };
    QCOMPARE(w.Find<QMenu>("mnuFile")->title(), QStringLiteral("&File"));
    QCOMPARE(captions("mnuFile"),
             QStringList({"mnuOpenRepFile=&Open Replacements File", "mnuEdit=&Edit Using Notepad",
                          "mnuEdit2=E&dit Using Notepad", "mnuUndo=&Undo Last Replace",
                          "mnuExit=E&xit"}));
    QCOMPARE(w.Find<QMenu>("mnuopt")->title(), QStringLiteral("&Options"));
    QCOMPARE(captions("mnuopt"),
             QStringList({"mnuConvertHex=&Convert \"<nn>\" to \"%nn\" in Search",
                          "mnuWildcards=Byte &Wildcards", "mnuOptLog=Log &Finds",
                          "mnuOptLog=Log &Replaces", "mnuOptViewLog=&View Log File",
                          "mnuoptKillLog=&Delete Log File", "mnuDumpInt4=Dump &Int4 File"}));
    QVERIFY(w.Find<QAction>("mnuConvertHex")->isChecked());
    QVERIFY(!w.Find<QAction>("mnuoptKillLog")->isEnabled());
    QCOMPARE(w.Find<QMenu>("mnuRepl")->title(), QStringLiteral("&Replacements"));
    QCOMPARE(captions("mnuRepl"), QStringList({"mnuRep=&0"}));

    QStringList bar;
    for (QAction* action : w.form->menuBar()->actions()) {
        bar << action->text();
    }
    QCOMPARE(bar, QStringList({"&File", "&Options", "&Replacements", "&Help"}));
    auto* help = w.Find<QAction>("mnuHelp");
    // Help sits on the menu bar as a plain action without a menu of its own, so it is found as a
    // QAction and not as a QMenu like the other three.
    QCOMPARE(help->menu(), nullptr);
    QVERIFY(help->isEnabled());
    // Covers all actions below the form, so an action added later with a shortcut fails here and
    // is named in the message.
    for (const QAction* action : w.form->findChildren<QAction*>()) {
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));
    }
}

void Form1Test::tabOrderFollowsTheDesign() {
    Window w;
    const QList<QWidget*> expected = {w.Text(1),
                                      w.Text(2),
                                      w.Text(3),
                                      w.cmd(0),
                                      w.cmd(1),
                                      w.cmd(2),
                                      w.List1(),
                                      w.Find<QWidget>("List2"),
                                      w.Find<QWidget>("chkCase"),
                                      w.Find<QWidget>("chkAsk"),
                                      w.cmd(3),
                                      w.Find<QWidget>("chkIncludeSubs")};
    QList<QWidget*> chain;
    // The focus chain is a ring that also holds widgets without a place in the design order, such
    // as the inner parts of the lists. The walk starts at Text1, keeps just the expected controls
    // and stops when it comes round to Text1 again. Cancel is in the chain although it is disabled
    // at this point.
    QWidget* widget = w.Text(1);
    do {
        if (expected.contains(widget)) {
            chain << widget;
        }
        widget = widget->nextInFocusChain();
    } while (widget != w.Text(1));
    QCOMPARE(chain, expected);
}

void Form1Test::cancelIsTheEscapeButtonAndNothingIsDefault() {
    Window w;
    w.form->show();
    // Focus and key handling depend on an active window, so the test waits for that before it
    // sends keys.
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    for (int index = 0; index < 4; ++index) {
        QVERIFY(!w.cmd(index)->isDefault());
        QVERIFY(!w.cmd(index)->autoDefault());
    }
    QVERIFY(!w.cmd(3)->isEnabled());
    w.Text(2)->setFocus();
    // The text box has no use for Escape, so the key travels up to the form, which decides whether
    // Cancel is pressed.
    QTest::keyClick(w.Text(2), Qt::Key_Escape);
    QVERIFY(w.form->KeepGoing());  // a disabled Cancel is not pressed
    // The busy state enables Cancel, so the same key now counts as a click on it and KeepGoing()
    // turns false.
    w.form->SetBusy(true);
    QTest::keyClick(w.form.get(), Qt::Key_Escape);
    QVERIFY(!w.form->KeepGoing());
}

void Form1Test::parsestringforintegerCutsTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("rest");
    QTest::newRow("first of three") << "180,190,200"
                                    << "," << 180 << "190,200";
    QTest::newRow("last") << "200"
                          << "," << 200 << "";
    QTest::newRow("single digit") << "7"
                                  << "," << 7 << "";
    QTest::newRow("empty") << ""
                           << "," << 0 << "";
    QTest::newRow("leading delimiter") << ",5"
                                       << "," << 0 << "5";
    // Blanks inside the number are skipped, so " 1 2.5x" reads as 12.5 and ends at the x; the
    // result is 12, not 13.
    QTest::newRow("blanks and a half") << " 1 2.5x,9"
                                       << "," << 12 << "9";
    // The delimiter is searched for as a whole, but just one character is cut with the number:
    // "ab" is found after the 4 and the rest is "b5", not "5".
    QTest::newRow("long delimiter cuts one character") << "4ab5"
                                                       << "ab" << 4 << "b5";
}

void Form1Test::parsestringforintegerCutsTheText() {
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, number);
    QFETCH(QString, rest);
    std::string s = text.toStdString();
    // The string is passed by reference and shortened to what follows the delimiter, so repeated
    // calls read a list number by number. When no delimiter is left, the rest is empty.
    QCOMPARE(Form1::parsestringforinteger(s, delimiter.toStdString()),
             std::optional<int16_t>(number));
    QCOMPARE(QString::fromStdString(s), rest);

    // 40000 is above 32767, the largest int16_t. The result is then empty instead of a wrapped
    // number, which lets the caller tell the failure from a real 0.
    std::string tooLarge = "40000,1";
    QCOMPARE(Form1::parsestringforinteger(tooLarge, ","), std::nullopt);
}

void Form1Test::setTabStopsTakesTwentyOneNumbers() {
    Window w;
    QAbstractItemView* list = w.List1();
    std::string spec;
    std::vector<int> first21;
    // Builds "10,20,...,250", 25 numbers in all. The first 21, up to 210, are the ones expected to
    // be kept; the other 4 are dropped without an error.
    for (int i = 1; i <= 25; ++i) {
        spec += (i > 1 ? "," : "") + std::to_string(i * 10);
        if (i <= 21) {
            first21.push_back(i * 10);
        }
    }
    w.form->SetTabStops(list, spec);
    QCOMPARE(zentrask::testing::TabStopsOf(list), first21);

    // A shorter list replaces the earlier one completely: none of the 21 old stops remains behind
    // the three new ones.
    w.form->SetTabStops(list, "180,190,200");
    QCOMPARE(zentrask::testing::TabStopsOf(list), std::vector<int>({180, 190, 200}));
    // A number out of range ends the operation: the stops stay as they were.
    w.form->SetTabStops(list, "10,99999");
    QCOMPARE(zentrask::testing::TabStopsOf(list), std::vector<int>({180, 190, 200}));
}

void Form1Test::tabJumpsToTheSizeColumn() {
    Window w;
    zentrask::ui::FileListView* list = w.List1();
    w.form->SetTabStops(list, "180,190,200");
    // Both lines have the same size text after the TAB and names of very different width. If the
    // TAB jumps to a fixed column, both texts end at the same x.
    w.AddListedFile("a", 1);
    w.AddListedFile("a much longer name", 1);
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    const QImage image = list->viewport()->grab().toImage();
    // The x of the last dark pixel in each row: the end of the text after the TAB.
    auto lastInk = [&](int row) {
        const QRect rect = list->rowRect(row);
        int last = -1;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    last = std::max(last, x);
                }
            }
        }
        return last;
    };
    const int first = lastInk(0);
    QVERIFY(first > 0);
    QCOMPARE(lastInk(1), first);
    // The column stands under the "Size" heading.
    auto* label2 = w.Find<QLabel>("Label2");
    // The label and the viewport have different parents, so the position of the heading goes
    // through global coordinates before the two can be compared.
    const QPoint heading = list->viewport()->mapFromGlobal(label2->mapToGlobal(QPoint(0, 0)));
    // The end of the text less the width of its eight digits gives the x where the column starts.
    // The 40 pixels allowed below leave room for differences between fonts.
    const int start = first - list->fontMetrics().horizontalAdvance(QStringLiteral("00000001"));
    QVERIFY2(std::abs(start - heading.x()) < 40,
             qPrintable(
                 QStringLiteral("column starts at %1, heading at %2").arg(start).arg(heading.x())));
}

void Form1Test::focusSelectsTextOncePerSecond() {
    Window w;
    w.Text(1)->setText(QString(1500, QLatin1Char('a')));
    w.Text(2)->setText(QStringLiteral("find"));
    w.Text(3)->setText(QStringLiteral("replace"));
    w.form->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    // The focus has to start elsewhere, so that Text1 really receives it below and the focus rule
    // runs.
    w.cmd(0)->setFocus();

    w.seconds += 10;
    w.Text(1)->setFocus(Qt::TabFocusReason);
    QCOMPARE(w.Text(1)->selectionStart(), 0);
    // The text has 1500 characters, but the selection stops at 1000, counted from the start.
    QCOMPARE(w.Text(1)->selectedText().size(), 1000);

    // The same second: the next box gets the focus but its text is not selected.
    QTest::keyClick(w.Text(1), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Text(2));
    QVERIFY(!w.Text(2)->hasSelectedText());

    // One second more is enough for the next selection; the 10 seconds added before the first one
    // are no minimum.
    w.seconds += 1;
    QTest::keyClick(w.Text(2), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Text(3));
    QCOMPARE(w.Text(3)->selectedText(), QStringLiteral("replace"));

    // SelectAllText itself moves the focus.
    w.seconds += 1;
    w.form->SelectAllText(w.Text(2));
    QCOMPARE(QApplication::focusWidget(), w.Text(2));
    QCOMPARE(w.Text(2)->selectedText(), QStringLiteral("find"));
}

void Form1Test::dirCommandNormalisesAndLists_data() {
    QTest::addColumn<QString>("typed");  // "@" stands for the temporary folder
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QStringList>("lines");
    // C.txt is shown in lower case and sorts after b.log, and .hidden.txt appears in no row
    // because hidden files are left out.
    const QStringList all = {"a.txt\t00000003", "b.log\t00000001", "c.txt\t00000002"};
    QTest::newRow("folder without pattern") << "@"
                                            << "@/*.*" << all;
    // The folder on disk is named sub. The typed capitals still find it, and the box then shows
    // the lower-case name with "*.*" added.
    QTest::newRow("folder in capitals") << "@/SUB"
                                        << "@/sub/*.*" << QStringList({"deep.txt\t00000001"});
    QTest::newRow("pattern") << "@/*.txt"
                             << "@/*.txt" << QStringList({"a.txt\t00000003", "c.txt\t00000002"});
    QTest::newRow("doubled separators") << "@//*.log"
                                        << "@/*.log" << QStringList({"b.log\t00000001"});
    QTest::newRow("relative to the current folder")
        << "*.TXT"
        << "@/*.txt" << QStringList({"a.txt\t00000003", "c.txt\t00000002"});
    QTest::newRow("empty box") << ""
                               << "@/*.*" << all;
    // A drive letter without a path is taken as the current folder, so this row ends like the
    // empty box.
    QTest::newRow("bare drive") << "d:"
                                << "@/*.*" << all;
    QTest::newRow("no match") << "@/*.bin"
                              << "@/*.bin" << QStringList();
    // A folder that does not exist gives an empty list, and the box keeps what was typed.
    QTest::newRow("missing folder") << "@/nowhere/*.*"
                                    << "@/nowhere/*.*" << QStringList();
}

void Form1Test::dirCommandNormalisesAndLists() {
    QFETCH(QString, typed);
    QFETCH(QString, text1);
    QFETCH(QStringList, lines);
    TempDir dir;
    dir.WriteFile("C.txt", "cc");
    dir.WriteFile("a.txt", "aaa");
    dir.WriteFile("b.log", "b");
    dir.WriteFile("sub/deep.txt", "d");
    dir.WriteFile(".hidden.txt", "h");
    const QString root = QString::fromStdString(dir.path());
    const QString rootLower = root.toLower();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root);
    Window w;
    w.Dir(QString(typed).replace(QLatin1Char('@'), root).toStdString());
    // Restored before the first comparison, because a failing QCOMPARE returns from the function
    // at once and would leave the rows that follow running in the folder of this one.
    QDir::setCurrent(previous);
    // The typed text has the folder in its real case, the expected text has it in lower case, so
    // the placeholder is filled in differently on the two sides.
    QCOMPARE(w.Text(1)->text(), QString(text1).replace(QLatin1Char('@'), rootLower));
    QCOMPARE(w.Lines(1), lines);
    QVERIFY(w.Find<QLabel>("lblDir")->text().startsWith(rootLower + "/"));
    // After the listing the window is idle again: Dir can be clicked and Cancel cannot.
    QVERIFY(w.cmd(2)->isEnabled());
    QVERIFY(!w.cmd(3)->isEnabled());
}

void Form1Test::subdirectoriesKeepTheirCaseAndRealPaths() {
    TempDir dir;
    dir.WriteFile("Zeta/Deep/X.TXT", "12345");
    dir.WriteFile("alpha/a.bin", "1");
    dir.WriteFile("alpha/b.txt", "1");
    dir.WriteFile(".git/c.txt", "1");
    dir.WriteFile("top.txt", "1");
    // Needs a file system that tells top.txt from Top.TXT. The different sizes, 1 and 2 bytes,
    // tell the two lines apart once both names are shown alike.
    dir.WriteFile("Top.TXT", "22");
    // A link back up the tree is not walked into.
    std::filesystem::create_directory_symlink(dir.path(), dir.Join("alpha/loop"));
    Window w;
    w.Find<QCheckBox>("chkIncludeSubs")->setChecked(true);
    w.Dir(dir.path() + "/*.txt");
    // Folders keep their case while file names are shown in lower case, and the pattern matches
    // X.TXT all the same. The order ignores case: Zeta comes last, although a comparison by bytes
    // would put it first. a.bin fails the pattern, and the hidden folder .git is not entered.
    QCOMPARE(w.Lines(1), QStringList({"alpha/b.txt\t00000001", "top.txt\t00000001",
                                      "top.txt\t00000002", "Zeta/Deep/x.txt\t00000005"}));
    // Each line keeps the file it stands for, also when two names differ only in case.
    auto realPath = [&](int row) { return w.List1()->line(row).realPath; };
    QCOMPARE(realPath(3), dir.Join("Zeta/Deep/X.TXT"));
    QCOMPARE(zentrask::testing::ReadFileBytes(realPath(1)), std::string("1"));
    QCOMPARE(zentrask::testing::ReadFileBytes(realPath(2)), std::string("22"));

    // Unticking the box lists again at once, without the subdirectories.
    QTest::mouseClick(w.Find<QCheckBox>("chkIncludeSubs"), Qt::LeftButton);
    QVERIFY(!w.Find<QCheckBox>("chkIncludeSubs")->isChecked());
    QCOMPARE(w.Lines(1), QStringList({"top.txt\t00000001", "top.txt\t00000002"}));
}

void Form1Test::sizesArePaddedToEightDigits() {
    TempDir dir;
    dir.WriteFile("empty.bin", "");
    const std::string big = dir.WriteFile("big.bin", "");
    std::filesystem::resize_file(big, 123456789);  // sparse: no disk space used
    Window w;
    w.Dir(dir.path() + "/*.bin");
    // Eight digits are a minimum width, not a limit: 123456789 has nine and is shown whole, while
    // an empty file is padded to eight zeros.
    QCOMPARE(w.Lines(1), QStringList({"big.bin\t123456789", "empty.bin\t00000000"}));
}

void Form1Test::directoryLabelClickChangesTheFolder() {
    TempDir dir;
    dir.WriteFile("one/a.txt", "1");
    dir.WriteFile("two/b.txt", "1");
    dir.WriteFile("two/c.log", "1");
    Window w;
    w.Dir(dir.Join("one") + "/*.txt");
    const QString caption = w.Find<QLabel>("lblDir")->text();

    // The answer has to be queued before the click, since the dialog opens and is answered while
    // the click is being handled.
    w.dialogs.QueueInput(dir.Join("two"));
    QTest::mouseClick(w.Find<QLabel>("lblDir"), Qt::LeftButton);
    QCOMPARE(w.dialogs.calls().size(), size_t(1));
    const auto& call = w.dialogs.calls().front();
    QCOMPARE(call.text, std::string("Directory?"));
    QCOMPARE(call.title, std::string());
    QCOMPARE(QString::fromStdString(call.defaultText), caption);
    // Just the folder changes; the pattern *.txt is carried over from the box, so two/c.log is not
    // listed.
    QCOMPARE(w.Lines(1), QStringList({"b.txt\t00000001"}));
    QCOMPARE(w.Text(1)->text(),
             QString::fromStdString(zentrask::core::LowerCaseAscii(dir.Join("two")) + "/*.txt"));

    // A cancelled box changes nothing.
    w.dialogs.QueueInput("");
    w.form->lblDir_Click();
    QCOMPARE(w.Lines(1), QStringList({"b.txt\t00000001"}));
}

void Form1Test::listsSelectExtendedAndKeepTheCurrentLineApart() {
    Window w;
    auto* list2 = w.Find<QListWidget>("List2");
    for (const char* line : {"a", "b", "c", "d"}) {
        w.AddListedFile(line, 0);
        list2->addItem(QString::fromLatin1(line));
    }
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    // Both lists must behave alike, so the same clicks run on each through their common base
    // class. The casts give the braced list a single element type.
    for (QAbstractItemView* list :
         {static_cast<QAbstractItemView*>(w.List1()), static_cast<QAbstractItemView*>(list2)}) {
        auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            // Item views receive mouse events on their viewport, and visualRect() gives positions
            // in the coordinates of that viewport.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                              list->visualRect(list->model()->index(row, 0)).center());
        };
        // Asks the selection model about each row. The current index would not do, since after the
        // Ctrl-click below the current line is not a selected one.
        auto selectedRows = [&] {
            QList<int> rows;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                if (list->selectionModel()->isRowSelected(row, {})) {
                    rows << row;
                }
            }
            return rows;
        };
        click(0, Qt::NoModifier);
        click(2, Qt::ShiftModifier);
        QCOMPARE(selectedRows(), QList<int>({0, 1, 2}));
        click(3, Qt::ControlModifier);
        QCOMPARE(selectedRows(), QList<int>({0, 1, 2, 3}));
        // Ctrl-click on a selected line unselects it and still makes it the current line.
        click(1, Qt::ControlModifier);
        QCOMPARE(selectedRows(), QList<int>({0, 2, 3}));
        QCOMPARE(list->currentIndex().row(), 1);
        // A plain click selects that line alone.
        click(2, Qt::NoModifier);
        QCOMPARE(selectedRows(), QList<int>({2}));
    }
}

void Form1Test::busyStateDuringAWalk() {
    TempDir dir;
    MakeTree(dir, 3, 5);
    Window w;
    w.Text(1)->setText(QString::fromStdString(dir.path() + "/*.*"));
    // Taken before the listing, to compare with afterwards. All entries must start enabled;
    // otherwise a control that was off from the beginning would count as disabled by the busy
    // state.
    const QList<bool> idle = w.BusyTable();
    QVERIFY(!idle.contains(false));
    w.form->show();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.cmd(2)->setFocus();
    QList<QList<bool>> seen;
    QList<bool> cancelSeen;
    QList<QWidget*> focusSeen;
    QTimer probe;
    // A timer of 0 ms fires whenever events are processed. The click below runs the whole listing
    // before it returns, so the timer gets its turns inside the walk, at the points where it lets
    // events through, and records the state at each of them.
    connect(&probe, &QTimer::timeout, [&] {
        seen << w.BusyTable();
        cancelSeen << w.cmd(3)->isEnabled();
        focusSeen << QApplication::focusWidget();
        // The directory label is no control of the busy state, but a click on it while
        // busy must not start a listing in the middle of this one (no dialog is queued).
        QTest::mouseClick(w.Find<QLabel>("lblDir"), Qt::LeftButton);
    });
    probe.start(0);
    w.Find<QCheckBox>("chkIncludeSubs")->setChecked(true);
    QTest::mouseClick(w.cmd(2), Qt::LeftButton);
    probe.stop();
    // Each click on the label in mid-walk would have opened the "Directory?" box, so an empty call
    // list shows that they were all ignored.
    QVERIFY(w.dialogs.calls().empty());
    // The focus waits on Cancel and comes back to the button that started the listing.
    QVERIFY(!focusSeen.isEmpty());
    for (QWidget* focus : focusSeen) {
        QCOMPARE(focus, w.cmd(3));
    }
    QCOMPARE(QApplication::focusWidget(), w.cmd(2));
    // 3 folders of 5 files. The count also shows that the clicks on the label did not start the
    // list afresh or add lines twice.
    QCOMPARE(w.List1()->count(), 15);
    QVERIFY(seen.size() > 5);
    for (const QList<bool>& table : seen) {
        QVERIFY(!table.contains(true));
    }
    QVERIFY(!cancelSeen.contains(false));
    QVERIFY(w.Find<QAction>("mnuHelp")->isEnabled());
    QCOMPARE(w.BusyTable(), idle);
    QVERIFY(!w.cmd(3)->isEnabled());
}

void Form1Test::cancelEndsALongWalk() {
    TempDir dir;
    MakeTree(dir, 20, 10);
    Window w;
    w.Find<QCheckBox>("chkIncludeSubs")->setChecked(true);
    // -1 means that Cancel has not been clicked yet. The condition in the timer tests it, so the
    // click happens once, at the first event point with 25 or more of the 200 lines.
    int linesAtCancel = -1;
    QTimer pump;
    connect(&pump, &QTimer::timeout, [&] {
        if (linesAtCancel < 0 && w.List1()->count() >= 25) {
            linesAtCancel = w.List1()->count();
            QTest::mouseClick(w.cmd(3), Qt::LeftButton);
        }
    });
    pump.start(0);
    w.Dir(dir.path() + "/*.*");
    pump.stop();
    QVERIFY(linesAtCancel >= 25);
    // No line may be added after the click: the lines found until then stay, and the walk ends
    // without listing the rest of the folder it was in.
    QCOMPARE(w.List1()->count(), linesAtCancel);
    // The cancel request is still set after the walk has ended, although the controls are already
    // back in their idle state.
    QVERIFY(!w.form->KeepGoing());
    QVERIFY(!w.BusyTable().contains(false));
    QVERIFY(!w.cmd(3)->isEnabled());

    // The next listing clears the request and lists everything.
    w.form->cmd_Click(2);
    QVERIFY(w.form->KeepGoing());
    QCOMPARE(w.List1()->count(), 200);
}

void Form1Test::walkShowsItsLinesAndTheirCountAsItGoes() {
    TempDir dir;
    MakeTree(dir, 10, 10);
    Window w;
    w.Find<QCheckBox>("chkIncludeSubs")->setChecked(true);
    auto* label5 = w.Find<QLabel>("Label5");
    QList<int> counts;
    QStringList statuses;
    QTimer pump;
    // Both lists grow together in one callback, so the count and the status at the same index
    // belong to the same moment.
    connect(&pump, &QTimer::timeout, [&] {
        counts << w.List1()->count();
        statuses << label5->text();
    });
    pump.start(0);
    w.Dir(dir.path() + "/*.*");
    pump.stop();
    // Each event point shows the lines found so far, sorted, and their count.
    bool partSeen = false;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        // Leaves out samples from before the first lines and after the last one, so just real
        // intermediate states are compared. partSeen makes sure that there was at least one.
        if (counts[i] > 1 && counts[i] < 100) {
            partSeen = true;
            QCOMPARE(statuses[i], QStringLiteral("listing: %1 files so far").arg(counts[i]));
        }
    }
    QVERIFY(partSeen);
    QCOMPARE(w.List1()->count(), 100);
    QCOMPARE(label5->text(), QStringLiteral("100 files listed"));
    QStringList sorted = w.Lines(1);
    // The expected order is worked out here from the lines themselves, ignoring case, so the test
    // does not rely on the order in which the folders are read.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(w.Lines(1), sorted);

    // Events run at most every 50 ms: the lines found after the last event point are shown
    // when the walk ends.
    w.form->setEventInterval(std::chrono::milliseconds(50));
    w.form->cmd_Click(2);
    QCOMPARE(w.Lines(1), sorted);
    QCOMPARE(label5->text(), QStringLiteral("100 files listed"));
    // So does a run's final status, whatever it named in between.
    w.Text(2)->setText(QStringLiteral("x"));
    // Each of the 100 files holds one "x", so the results list gets 100 lines and the final status
    // is the bare number.
    w.form->FindInFiles("x", false);
    QCOMPARE(w.List2()->count(), 100);
    QCOMPARE(label5->text(), QStringLiteral("100"));
}

void Form1Test::controlCharactersOfNamesAreShownEscaped() {
    TempDir dir;
    // These names are legal on Unix file systems. A raw TAB would be mistaken for the one between
    // name and size, and a line feed would break the line, so they appear as \t and \n; BEL is
    // shown by its code, \x07.
    dir.WriteFile("two\nlines.txt", "x");
    dir.WriteFile("tab\tin.txt", "x");
    dir.WriteFile("bell\a.txt", "x");
    Window w;
    w.Dir(dir.path() + "/*.*");
    QCOMPARE(w.Lines(1), QStringList({"bell\\x07.txt\t00000001", "tab\\tin.txt\t00000001",
                                      "two\\nlines.txt\t00000001"}));
    // Each line still stands for its own file.
    QCOMPARE(w.List1()->line(2).realPath, dir.Join("two\nlines.txt"));
    w.Text(2)->setText(QStringLiteral("x"));
    w.form->cmd_Click(0);
    // The results list escapes the name in the same way. The "x" is the first byte of the file, so
    // its place is 1, padded to nine digits here and not to eight as the sizes are.
    QVERIFY(w.Lines(2).contains(QStringLiteral("two\\nlines.txt\t000000001")));
}

void Form1Test::longNamesScrollAndALongFolderLabelIsElided() {
    TempDir dir;
    // The long path is spread over three folders, which keeps each name below the usual limit of
    // 255 bytes for a single name.
    const std::string folder = "a-folder-name-long-enough-to-reach-the-size-heading/" +
                               std::string(60, 'b') + "/end-of-the-path";
    dir.WriteFile(folder + "/a-" + std::string(90, 'n') + ".txt", "x");
    dir.WriteFile(folder + "/b.txt", "x");
    Window w;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    auto* lblDir = w.Find<QLabel>("lblDir");
    auto* label2 = w.Find<QLabel>("Label2");
    QScrollBar* scroll = w.List1()->horizontalScrollBar();

    w.Dir(dir.Join(folder) + "/*.*");
    // The scroll range is brought up to date when events run, so it is read only after they have
    // been processed.
    QApplication::processEvents();
    // The first line is the long one: the list scrolls to show it whole.
    QVERIFY(scroll->maximum() > 0);
    const int width = w.List1()->rowRect(0).width();
    QVERIFY(width > w.List1()->viewport()->width());
    // The range is exactly the part of the line that does not fit, so at the far end of the scroll
    // bar the last pixel of the line meets the edge of the view.
    QCOMPARE(scroll->maximum(), width - w.List1()->viewport()->width());
    // The label ends before the Size heading and shows the whole folder in its tooltip.
    const QString full = QFile::decodeName(
        QByteArray::fromStdString(zentrask::core::LowerCaseAscii(dir.Join(folder)) + "/"));
    // 0x2026 is the ellipsis character. It stands in the middle: the first 5 characters and the
    // last folder both stay readable, and the tooltip has the part that was cut.
    QVERIFY(lblDir->text().contains(QChar(0x2026)));
    QVERIFY(lblDir->text().startsWith(full.left(5)));
    QVERIFY(lblDir->text().endsWith(QStringLiteral("end-of-the-path/")));
    QVERIFY(lblDir->geometry().right() < label2->x());
    QCOMPARE(lblDir->toolTip(), full);

    // So does the results list.
    w.form->FindInFiles("x", false);
    QApplication::processEvents();
    QCOMPARE(w.List2()->count(), 2);
    QVERIFY(w.List2()->horizontalScrollBar()->maximum() > 0);
    // The line of b.txt is much shorter, yet its row is as wide as that of the long name: rows
    // take the width of the widest line.
    QCOMPARE(w.List2()->visualItemRect(w.List2()->item(1)).width(),
             w.List2()->visualItemRect(w.List2()->item(0)).width());

    // Short lines and a short folder: nothing to scroll, nothing elided.
    w.Dir(dir.Join(folder) + "/b.txt");
    QApplication::processEvents();
    QCOMPARE(scroll->maximum(), 0);
    TempDir other;
    other.WriteFile("a.txt", "x");
    w.Dir(other.path() + "/*.*");
    QCOMPARE(lblDir->text(), lblDir->toolTip());
}

void Form1Test::checkBoxIndicatorsFitTheirBoxes() {
    Window w;
    for (const char* name : {"chkIncludeSubs", "chkCase", "chkAsk"}) {
        auto* box = w.Find<QCheckBox>(name);
        QStyleOptionButton option;
        option.initFrom(box);
        // The style is asked where it would draw the indicator, with the options filled in from
        // the real widget. For a box 13 pixels high, the indicator must lie fully inside it and
        // still be at least 11 high, so it is neither clipped nor tiny.
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QVERIFY2(box->rect().contains(indicator), name);
        QVERIFY(indicator.height() >= box->height() - 2);
    }
}

void Form1Test::screenshot() {
    TempDir dir;
    dir.WriteFile("notes.txt", "some text");
    dir.WriteFile("Sub/Data.BIN", std::string(1234, 'x'));
    Window w;
    // The stops are set by hand so that the second column of both lists stands under its heading
    // in the picture.
    w.form->SetTabStops(w.List1(), "180,190,200");
    w.form->SetTabStops(w.Find<QListWidget>("List2"), "180,190,200");
    w.Find<QCheckBox>("chkIncludeSubs")->setChecked(true);
    w.Dir(dir.path() + "/*.*");
    w.Find<QListWidget>("List2")->addItem(QStringLiteral("notes.txt\t000000001"));
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    const QString path = QStringLiteral(ZENTRASK_SCREENSHOT_DIR "/form1.png");
    // Removes the picture of an earlier run, so that the file read back below can only be the one
    // saved now.
    QFile::remove(path);
    QVERIFY(w.form->grab().save(path));
    // The picture is loaded again from disk, so the size check covers what was really written and
    // not the image in memory.
    QImage saved(path);
    QCOMPARE(saved.size(), w.form->size() * saved.devicePixelRatio());
}

// Supplies main() with a QApplication, which widgets need before they can be created. The class is
// declared in a source file, so the generated moc code has to be included after it.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
