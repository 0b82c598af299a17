// The main window opening the viewer: from the file list, at a hit of the results list, at
// start-up from the command line, and the viewer's F3 and find going through the main window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include "ui/form2.h"
#include "ui/page_text_box.h"
#include "ui_support.h"

using zentrask::ui::Form2;

namespace {

/// A started program whose current folder holds the files it lists.
struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    Program() { Create(); }

    void Start(const std::string& argument = "") {
        form->Form_Load(argument);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    /// The viewer window, once the main window has created it.
    Form2* Viewer() const {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* viewer = qobject_cast<Form2*>(window)) {
                return viewer;
            }
        }
        return nullptr;
    }
    std::string Page() const {
        return Viewer()->findChild<zentrask::ui::PageTextBox*>("Text1")->PageText();
    }
    void FindAll(const char* text) {
        Text(2)->setText(QString::fromLatin1(text));
        form->cmd_Click(0);
    }
    void DoubleClick(QAbstractItemView* list, int row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

}  // namespace

class ViewerOpeningTest : public QObject {
    Q_OBJECT
  private slots:
    void fromTheFileListFirst();
    void atAHitFirst();
    void clickingHitsKeepsTheKeyboardInTheResultsList();
    void commandLineStartOpensTheOnlyFile();
    void commandLineStartWithoutMatchesOpensNothing();
    void f3AndFindGoThroughTheMainWindow();
    void f3MarksAHitAsTheRunFoundItWithByteWildcards();
    void viewerWorksWhileTheMainWindowIsBusy();
    void exitEndsBothWindowsWithoutTheViewersUnload();
    void mainWindowEndsOnlyAfterTheViewersEditsAreSettled();
};

void ViewerOpeningTest::fromTheFileListFirst() {
    Program p;
    p.files.WriteFile("Mixed.TXT", "first file");
    p.files.WriteFile("other.txt", std::string(3000, 'x'));
    p.Start();
    QCOMPARE(p.List1()->count(), 2);
    QVERIFY(p.Viewer() == nullptr);
    p.view.foundOffset = 77;

    // The lines are lower-cased; the viewer still opens the file as it is named on disk.
    QCOMPARE(p.List1()->text(0).left(9), QStringLiteral("mixed.txt"));
    p.DoubleClick(p.List1(), 0);
    QVERIFY(p.Viewer() != nullptr);
    QVERIFY(p.Viewer()->isVisible());
    QCOMPARE(p.view.viewPath, p.files.Join("Mixed.TXT"));
    QCOMPARE(p.view.viewWidth, 8);
    QCOMPARE(p.view.viewStart, 1);
    QCOMPARE(p.view.foundOffset, 77);
    QCOMPARE(p.Page(), std::string("first file"));
    // The offscreen screen (800 x 800 pixels) has no room beside the main window: the viewer
    // goes below it, clear of its controls.
    QCOMPARE(p.Viewer()->frameGeometry().top(), p.form->frameGeometry().bottom() + 1);
    QVERIFY(!p.Viewer()->frameGeometry().intersects(p.form->frameGeometry()));

    // Once set, the width stays: a hit opens with 8 bytes per row too.
    p.List1()->clearSelection();
    p.FindAll("x");
    p.List2()->setCurrentRow(99);
    QCOMPARE(p.view.viewWidth, 8);
    QCOMPARE(p.view.foundOffset, 100);
    QCOMPARE(p.view.viewStart, 100 - 16);
}

void ViewerOpeningTest::atAHitFirst() {
    Program p;
    p.files.WriteFile("hits.bin", std::string(14, 'a') + "N" + std::string(1218, 'b') + "N");
    p.Start();
    p.FindAll("N");
    QCOMPARE(p.List2()->count(), 2);

    struct Case {
        int row;
        int64_t hit;
        int64_t viewStart;
    };
    for (const Case c : {Case{0, 15, 1}, Case{1, 1234, 1214}}) {
        p.DoubleClick(p.List2(), c.row);
        QCOMPARE(p.view.viewWidth, 10);
        QCOMPARE(p.view.foundOffset, c.hit);
        QCOMPARE(p.view.viewStart, c.viewStart);
        QCOMPARE(p.view.viewPath, p.files.Join("hits.bin"));
        QVERIFY(p.Viewer()->isVisible());
    }

    // Once set, opening from the file list keeps the width.
    p.DoubleClick(p.List1(), 0);
    QCOMPARE(p.view.viewWidth, 10);
    QCOMPARE(p.view.viewStart, 1);
}

void ViewerOpeningTest::clickingHitsKeepsTheKeyboardInTheResultsList() {
    Program p;
    p.files.WriteFile("a.txt", "one # two # three #");
    p.Start();
    p.FindAll("#");
    QCOMPARE(p.List2()->count(), 3);

    const QRect first = p.List2()->visualItemRect(p.List2()->item(0));
    QTest::mouseClick(p.List2()->viewport(), Qt::LeftButton, {}, first.center());
    QVERIFY(p.Viewer()->isVisible());
    QCOMPARE(p.view.foundOffset, 5);
    // The windows' activations settle first.
    QTest::qWait(50);
    QCOMPARE(QApplication::focusWidget(), p.List2());

    const int64_t hits[] = {11, 19};
    for (const int64_t hit : hits) {
        QTest::keyClick(p.List2(), Qt::Key_Down);
        QCOMPARE(p.view.foundOffset, hit);
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), p.List2());
    }

    // A double-click leaves the keyboard with the viewer.
    p.DoubleClick(p.List2(), 0);
    QCOMPARE(p.view.foundOffset, 5);
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), p.Viewer());
    QCOMPARE(QApplication::focusWidget(), p.Viewer()->findChild<QWidget*>("Text1"));

    // A click on the current line reopens a closed viewer at its hit.
    p.Viewer()->close();
    const QRect last = p.List2()->visualItemRect(p.List2()->item(2));
    QTest::mouseClick(p.List2()->viewport(), Qt::LeftButton, {}, last.center());
    QVERIFY(p.Viewer()->isVisible());
    QCOMPARE(p.view.foundOffset, 19);
}

void ViewerOpeningTest::commandLineStartOpensTheOnlyFile() {
    Program p;
    p.files.WriteFile("a.txt", "alpha");
    const std::string path = p.files.WriteFile("sub/b.txt", "beta");
    p.Start(path);
    QCOMPARE(p.List1()->count(), 1);
    QCOMPARE(p.List1()->currentRow(), 0);
    QVERIFY(p.Viewer() != nullptr);
    QVERIFY(p.Viewer()->isVisible());
    QCOMPARE(p.view.viewPath, path);
    QCOMPARE(p.view.viewStart, 1);
    QCOMPARE(p.Page(), std::string("beta"));
    // Below the main window, although the start-up had not shown it yet.
    QCOMPARE(p.Viewer()->frameGeometry().top(), p.form->frameGeometry().bottom() + 1);
    QVERIFY(!p.Viewer()->frameGeometry().intersects(p.form->frameGeometry()));
}

void ViewerOpeningTest::commandLineStartWithoutMatchesOpensNothing() {
    Program p;
    p.files.WriteFile("a.txt", "alpha");
    p.Start("*.none");
    QCOMPARE(p.List1()->count(), 0);
    QVERIFY(p.Viewer() == nullptr);
}

void ViewerOpeningTest::f3AndFindGoThroughTheMainWindow() {
    Program p;
    p.files.WriteFile("a.txt", "N1 N2 N3 M");
    p.files.WriteFile("b.txt", "xxM");
    p.Start();
    p.FindAll("N");
    QCOMPARE(p.List2()->count(), 3);
    p.DoubleClick(p.List2(), 0);
    Form2* viewer = p.Viewer();
    QCOMPARE(p.view.foundOffset, 1);

    QTest::keyRelease(viewer->findChild<QWidget*>("Text1"), Qt::Key_F3);
    QCOMPARE(p.List2()->currentRow(), 1);
    QCOMPARE(p.view.foundOffset, 4);
    QTest::keyRelease(viewer->findChild<QWidget*>("Text1"), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(p.List2()->currentRow(), 0);
    QCOMPARE(p.view.foundOffset, 1);

    // The find of Goto: the find box gets the text, the viewer opens at the first hit.
    p.dialogs.QueueInput("=M");
    viewer->mnuGoto_Click();
    QCOMPARE(p.Text(2)->text(), QStringLiteral("M"));
    QCOMPARE(p.List2()->count(), 2);
    QCOMPARE(p.List2()->currentRow(), 0);
    QVERIFY(viewer->isVisible());
    QCOMPARE(p.view.viewPath, p.files.Join("a.txt"));
    QCOMPARE(p.view.foundOffset, 10);
    QCOMPARE(p.view.viewStart, 1);
}

void ViewerOpeningTest::f3MarksAHitAsTheRunFoundItWithByteWildcards() {
    Program p;
    p.files.WriteFile("w.bin", "xxAZBxxAQBx");
    p.Start();
    p.ToggleWildcards();
    QVERIFY(p.state.byteWildcards);
    // Only with the option does the text match, and its hits are three bytes long.
    p.FindAll("A%??B");
    QCOMPARE(p.List2()->count(), 2);
    p.DoubleClick(p.List2(), 0);
    Form2* viewer = p.Viewer();
    auto* page = viewer->findChild<zentrask::ui::PageTextBox*>("Text1");
    const auto marked = [page] {
        return page->PageText().substr(
            static_cast<size_t>(page->CaretIndex()),
            static_cast<size_t>(page->textCursor().selectedText().size()));
    };
    QCOMPARE(marked(), std::string("AZB"));

    // The option turned off after the run does not change what the listed hits are.
    p.form->mnuWildcards_Click();
    QVERIFY(!p.state.byteWildcards);
    QTest::keyRelease(page, Qt::Key_F3);
    QCOMPARE(p.view.foundOffset, 8);
    QCOMPARE(marked(), std::string("AQB"));
}

void ViewerOpeningTest::viewerWorksWhileTheMainWindowIsBusy() {
    Program p;
    p.files.WriteFile("a.txt", "N1 N2 N3");
    for (int folder = 0; folder < 10; ++folder) {
        for (int file = 0; file < 20; ++file) {
            p.files.WriteFile("d" + std::to_string(folder) + "/f" + std::to_string(file), "y");
        }
    }
    p.Start();
    p.FindAll("N");
    QCOMPARE(p.List2()->count(), 3);
    p.DoubleClick(p.List2(), 0);
    Form2* viewer = p.Viewer();
    QCOMPARE(p.view.foundOffset, 1);

    // During a long listing the main window's controls are disabled, the viewer's are not:
    // its F3 still walks the hits. Its find is refused, as during a run: the listing keeps the
    // busy state to its end.
    int ticks = 0;
    int ticksAfterFind = 0;
    bool idleAfterFind = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&] {
        if (ticks == 0 && p.Text(1)->isEnabled()) {
            return;
        }
        ++ticks;
        if (ticks == 1) {
            QVERIFY(viewer->isEnabled());
            QVERIFY(viewer->findChild<QAction*>("mnuGoto")->isEnabled());
            QVERIFY(viewer->findChild<QWidget*>("Text1")->isEnabled());
            QTest::keyRelease(viewer->findChild<QWidget*>("Text1"), Qt::Key_F3);
            QCOMPARE(p.view.foundOffset, 4);
        } else if (ticks == 2) {
            p.dialogs.QueueInput("=N");
            viewer->mnuGoto_Click();
        } else {
            ++ticksAfterFind;
            idleAfterFind = idleAfterFind || p.Text(1)->isEnabled();
        }
    });
    probe.start(0);
    p.form->findChild<QCheckBox*>("chkIncludeSubs")->setChecked(true);
    p.form->DirCommand();
    probe.stop();
    QVERIFY(ticksAfterFind > 0);
    QVERIFY(!idleAfterFind);
    QCOMPARE(p.List1()->count(), 201);
    QCOMPARE(p.form->findChild<QLabel*>("Label5")->text(),
             QStringLiteral("another run is in progress: run refused"));
    // The hits listed before stay, and the viewer opens at the first of them.
    QCOMPARE(p.List2()->count(), 3);
    QVERIFY(viewer->isVisible());
    QCOMPARE(p.view.foundOffset, 1);
}

void ViewerOpeningTest::exitEndsBothWindowsWithoutTheViewersUnload() {
    for (const bool fromViewer : {true, false}) {
        Program p;
        p.files.WriteFile("a.txt", "plain text");
        p.Start();
        p.DoubleClick(p.List1(), 0);
        Form2* viewer = p.Viewer();
        QCOMPARE(p.view.viewMode, zentrask::core::kPureText);
        QObject* exit = fromViewer ? static_cast<QObject*>(viewer) : p.form.get();
        zentrask::testing::FindNamed<QAction>(exit, "mnuExit")->trigger();
        QVERIFY(!viewer->isVisible());
        QVERIFY(!p.form->isVisible());
        // The viewer's unload would have stored the list's AutoDetect.
        QCOMPARE(p.view.viewMode, zentrask::core::kPureText);
    }
}

void ViewerOpeningTest::mainWindowEndsOnlyAfterTheViewersEditsAreSettled() {
    using zentrask::core::Answer;
    for (const bool closeBox : {false, true}) {
        for (const Answer answer : {Answer::kCancel, Answer::kNo, Answer::kYes}) {
            Program p;
            p.files.WriteFile("a.txt", "plain text");
            p.Start();
            p.DoubleClick(p.List1(), 0);
            auto* page = p.Viewer()->findChild<zentrask::ui::PageTextBox*>("Text1");
            page->SetCaret(0, 1);
            QTest::keyClicks(page, QStringLiteral("P"));
            p.dialogs.QueueAnswer(answer);
            if (closeBox) {
                p.form->close();
            } else {
                p.Find<QAction>("mnuExit")->trigger();
            }
            QVERIFY(p.dialogs.exhausted());
            QCOMPARE(p.dialogs.calls().back().text,
                     "Save changes to " + p.files.Join("a.txt") + "?");
            QCOMPARE(p.form->isVisible(), answer == Answer::kCancel);
            QCOMPARE(p.Viewer()->isVisible(), answer == Answer::kCancel);
            QCOMPARE(zentrask::testing::ReadFileBytes(p.files.Join("a.txt")),
                     std::string(answer == Answer::kYes ? "Plain text" : "plain text"));
        }
    }
}

QTEST_MAIN(ViewerOpeningTest)
#include "viewer_opening_test.moc"
