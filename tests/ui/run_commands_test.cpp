// The main window driven as a user drives it: Enter in the boxes, the run buttons, Cancel, the
// Replacements menu and Exit, over real files and a real replacement file.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <optional>

#include "core/dialogs.h"
#include "core/text_helpers.h"
#include "platform/ini_profile.h"
#include "support/scoped_locale.h"
#include "support/scripted_dialogs.h"
#include "ui_support.h"

using zentrask::core::Answer;
using zentrask::testing::ReadFileBytes;
using zentrask::testing::ScriptedDialogs;

namespace {

/// A started program: its replacement file and work folder in one temporary folder, the files
/// it edits in another, which is also the current folder.
struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    Program() {
        Create();
        HandClock();
        form->Form_Load("");
    }

    void Files(const std::string& pattern) {
        Text(1)->setText(QString::fromStdString(files.Join(pattern)));
    }
    /// The value of a key in the section "Replacements" of a replacement file.
    static std::string Entry(const std::string& ini, std::string_view name) {
        return zentrask::platform::ReadProfileString("Replacements", name, "<none>", 1000, ini);
    }
    bool Idle() const {
        return cmd(0)->isEnabled() && cmd(1)->isEnabled() && cmd(2)->isEnabled() &&
               !cmd(3)->isEnabled() && Text(1)->isEnabled() && List1()->isEnabled();
    }
};

}  // namespace

class RunCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void enterThreeTimesRewritesTheFiles();
    void findAllWithAnEmptyListListsFirst();
    void aFileGoneSinceItWasListedIsToldAndTheRunGoesOn();
    void cancelStopsARunOverManyFiles();
    void everyKeyInTheFileBoxEmptiesTheList();
    void runsStorePreviousInTheDefaultFileOnly();
    void theMenuSeparatorIsABareLine();
    void newAndRecallWorkOnTheBoxes();
    void replaceAllStopsWhenTheSecondRunIsCancelled();
    void aCancelStopsItsRunAllAndNoLaterOne();
    void findAllOfTheAboveShowsTheLastRun();
    void exitDuringARunStopsIt();
    void aHitOpensItsOwnFileWhateverItsName();
};

void RunCommandsTest::enterThreeTimesRewritesTheFiles() {
    Program p;
    p.files.WriteFile("mac.txt", "one\rtwo\r");
    p.files.WriteFile("other.bin", "\r");
    p.Text(2)->setText(QStringLiteral("old find"));
    p.form->show();
    QVERIFY(QTest::qWaitForWindowActive(p.form.get()));

    p.seconds += 5;
    p.Text(1)->setFocus(Qt::MouseFocusReason);
    p.Files("*.TXT");
    // The user takes more than a second to type the pattern.
    p.seconds += 1;
    QTest::keyClick(p.Text(1), Qt::Key_Return);
    QCOMPARE(p.Lines(1), QStringList({"mac.txt\t00000008"}));
    QCOMPARE(QApplication::focusWidget(), p.Text(2));
    QCOMPARE(p.Text(2)->selectedText(), QStringLiteral("old find"));

    p.seconds += 1;
    QTest::keyClicks(p.Text(2), QStringLiteral("%0D"));
    QTest::keyClick(p.Text(2), Qt::Key_Return);
    QCOMPARE(p.Lines(2), QStringList({"mac.txt\t000000004", "mac.txt\t000000008"}));
    QCOMPARE(p.Find<QLabel>("Label5")->text(), QStringLiteral("2"));
    QCOMPARE(QApplication::focusWidget(), p.Text(3));

    p.seconds += 1;
    QTest::keyClicks(p.Text(3), QStringLiteral("%0D%0A"));
    QTest::keyClick(p.Text(3), Qt::Key_Return);
    QCOMPARE(ReadFileBytes(p.files.Join("mac.txt")), std::string("one\r\ntwo\r\n"));
    QCOMPARE(ReadFileBytes(p.files.Join("other.bin")), std::string("\r"));
    QCOMPARE(p.Lines(1), QStringList({"mac.txt\t00000010*"}));
    QCOMPARE(p.Lines(2), QStringList({"mac.txt\t000000004", "mac.txt\t000000008"}));
    QVERIFY(p.Idle());
    // The keys typed next go to the box the run came from, not to the check box after Cancel.
    QCOMPARE(QApplication::focusWidget(), p.Text(3));

    // Enter in the find box within the second in which it took the focus: the run leaves the
    // focus where it was, and a Space typed next lands in the box.
    p.Text(2)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(p.Text(2), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), p.Text(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!p.Find<QCheckBox>("chkIncludeSubs")->isChecked());
}

void RunCommandsTest::findAllWithAnEmptyListListsFirst() {
    Program p;
    p.files.WriteFile("a.txt", "xx");
    p.files.WriteFile("b.txt", "x");
    p.files.WriteFile("c.log", "x");
    p.Files("*.txt");
    p.List1()->clear();
    p.SetBoxes("x", "");
    p.form->cmd_Click(0);
    QCOMPARE(p.Lines(1), QStringList({"a.txt\t00000002", "b.txt\t00000001"}));
    QCOMPARE(p.Lines(2), QStringList({"a.txt\t000000001", "a.txt\t000000002", "b.txt\t000000001"}));
    QCOMPARE(p.state.lastFind, std::string("x"));

    // With a selection only the selected lines are searched.
    p.List1()->setRowSelected(1, true);
    p.form->cmd_Click(0);
    QCOMPARE(p.Lines(2), QStringList({"b.txt\t000000001"}));

    // An empty find text clears the results and runs nothing.
    p.SetBoxes("", "");
    p.form->cmd_Click(0);
    QCOMPARE(p.Lines(2), QStringList());
    QCOMPARE(p.Find<QLabel>("Label5")->text(), QStringLiteral("none found"));
    QCOMPARE(p.state.lastFind, std::string("x"));
}

void RunCommandsTest::aFileGoneSinceItWasListedIsToldAndTheRunGoesOn() {
    Program p;
    p.files.WriteFile("a.txt", "x");
    p.files.WriteFile("b.txt", "x");
    p.Files("*.txt");
    p.List1()->clear();
    p.SetBoxes("x", "y");
    p.form->cmd_Click(0);
    QCOMPARE(p.Lines(1), QStringList({"a.txt\t00000001", "b.txt\t00000001"}));
    QVERIFY(std::filesystem::remove(p.files.Join("a.txt")));

    p.form->cmd_Click(1);
    // Named as the window names it: the directory caption is lower-cased.
    QCOMPARE(p.dialogs.messages(),
             std::vector<std::string>({"Error opening " +
                                       zentrask::core::LowerCaseAscii(p.files.Join("a.txt")) +
                                       ":\r\nNo such file or directory"}));
    QCOMPARE(p.Lines(1), QStringList({"a.txt\t00000001", "b.txt\t00000001*"}));
    QCOMPARE(ReadFileBytes(p.files.Join("b.txt")), std::string("y"));
}

void RunCommandsTest::cancelStopsARunOverManyFiles() {
    Program p;
    for (int i = 0; i < 60; ++i) {
        p.files.WriteFile("f" + zentrask::core::ZeroPadded(i, 2) + ".txt", "a-a");
    }
    p.Files("*.txt");
    p.form->cmd_Click(2);
    QCOMPARE(p.List1()->count(), 60);
    p.SetBoxes("a", "b");
    int resultsAtCancel = -1;
    bool busySeen = false;
    QTimer pump;
    connect(&pump, &QTimer::timeout, [&] {
        busySeen = busySeen || (!p.cmd(0)->isEnabled() && p.cmd(3)->isEnabled());
        if (resultsAtCancel < 0 && p.List2()->count() >= 10) {
            resultsAtCancel = p.List2()->count();
            QTest::mouseClick(p.cmd(3), Qt::LeftButton);
        }
    });
    pump.start(0);
    p.form->cmd_Click(1);
    pump.stop();
    QVERIFY(busySeen);
    QVERIFY(resultsAtCancel >= 10);
    QVERIFY(p.List2()->count() < 120);
    QVERIFY(!p.form->KeepGoing());
    QVERIFY(p.Idle());
    // Files before the cancel are rewritten, the last ones are not.
    QCOMPARE(ReadFileBytes(p.files.Join("f00.txt")), std::string("b-b"));
    QCOMPARE(ReadFileBytes(p.files.Join("f59.txt")), std::string("a-a"));
    QVERIFY(p.Lines(1).first().endsWith(QLatin1Char('*')));
    QVERIFY(!p.Lines(1).last().endsWith(QLatin1Char('*')));

    // The flag stays set until the next run starts.
    QVERIFY(!p.form->KeepGoing());
    p.form->cmd_Click(0);
    QVERIFY(p.form->KeepGoing());
}

void RunCommandsTest::everyKeyInTheFileBoxEmptiesTheList() {
    Program p;
    p.files.WriteFile("a.txt", "a");
    p.form->cmd_Click(2);
    QCOMPARE(p.List1()->count(), 1);
    p.form->show();
    QVERIFY(QTest::qWaitForWindowActive(p.form.get()));
    p.Text(1)->setFocus();
    for (Qt::Key key : {Qt::Key_X, Qt::Key_Backspace, Qt::Key_Space}) {
        p.Files("*.*");
        p.form->cmd_Click(2);
        QCOMPARE(p.List1()->count(), 1);
        QTest::keyClick(p.Text(1), key);
        QCOMPARE(p.List1()->count(), 0);
    }
    // A key without a character leaves the list alone. Delete edits the box but types none,
    // although the desktop's keyboard hands it over with the text DEL.
    struct Key {
        Qt::Key key;
        QString text;
    };
    for (const Key& key : {Key{Qt::Key_Left, {}}, Key{Qt::Key_Delete, QString(QChar(0x7F))}}) {
        p.Files("*.*");
        p.form->cmd_Click(2);
        p.Text(1)->home(false);
        QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
        QApplication::sendEvent(p.Text(1), &press);
        QCOMPARE(p.List1()->count(), 1);
    }
}

void RunCommandsTest::runsStorePreviousInTheDefaultFileOnly() {
    Program p;
    const std::string ini = p.home.Join("zentrask.ini");
    QCOMPARE(p.state.iniPath, ini);
    QCOMPARE(p.MenuCaptions(), QStringList({"Apple-To-PC", "-", "&New"}));

    p.files.WriteFile("a.txt", "a b");
    p.SetBoxes("a b", "c=d");
    p.form->cmd_Click(0);
    QCOMPARE(Program::Entry(ini, "Previous"), std::string("a b==>c=d"));
    QCOMPARE(p.MenuCaptions(), QStringList({"Apple-To-PC", "Previous", "-", "&New"}));
    QCOMPARE(p.form->currentEntryName(), std::string("Previous"));
    // Every load of the menu empties the results list; the run then fills it again.
    QCOMPARE(p.Lines(2), QStringList({"a.txt\t000000001"}));

    // Another replacement file: the run-all commands appear and runs store nothing.
    const std::string script =
        p.home.WriteFile("script.ini", "[Replacements]\r\nOne=a==>b\r\nTwo=c==>d\r\n");
    p.dialogs.QueueFile(script);
    p.form->mnuOpenRepFile_Click();
    QCOMPARE(p.dialogs.calls().back().text,
             std::string("2 replacements loaded from ") + script + ".");
    const auto& open = p.dialogs.calls()[p.dialogs.calls().size() - 2];
    QCOMPARE(open.text, ini);
    QCOMPARE(open.defaultText, std::string("*.ini|*.ini"));
    QCOMPARE(p.MenuCaptions(), QStringList({"One", "Two", "-", "&New", "Replace &All of the Above",
                                            "Find &All of the Above"}));
    p.SetBoxes("x", "y");
    p.form->cmd_Click(0);
    QCOMPARE(Program::Entry(script, "Previous"), std::string("<none>"));
    QCOMPARE(ReadFileBytes(script), std::string("[Replacements]\r\nOne=a==>b\r\nTwo=c==>d\r\n"));
}

void RunCommandsTest::theMenuSeparatorIsABareLine() {
    Program p;
    // The menu's style paints a separator's text beside its line, where a stray "-" shows.
    auto separatorTexts = [&] {
        QStringList texts;
        for (QAction* action : p.Find<QMenu>("mnuRepl")->actions()) {
            if (action->isSeparator()) {
                texts << action->text();
            }
        }
        return texts;
    };
    QCOMPARE(separatorTexts(), QStringList({QString()}));

    // The run stores "Previous" in the item that held the separator before.
    p.files.WriteFile("a.txt", "a");
    p.SetBoxes("a", "b");
    p.form->cmd_Click(0);
    QCOMPARE(p.MenuCaptions(), QStringList({"Apple-To-PC", "Previous", "-", "&New"}));
    QCOMPARE(separatorTexts(), QStringList({QString()}));
}

void RunCommandsTest::newAndRecallWorkOnTheBoxes() {
    Program p;
    const std::string ini = p.home.Join("zentrask.ini");
    p.files.WriteFile("a.txt", "a");

    // New with an empty find box only tells what to do.
    p.SetBoxes("", "x");
    p.form->mnuRep_Click(p.MenuIndex("&New"));
    QCOMPARE(p.dialogs.messages(),
             std::vector<std::string>({"First fill in the 'Find' and 'Replace' boxes"}));

    // After a run, New proposes the next user number.
    p.SetBoxes("a", "");
    p.form->cmd_Click(0);
    p.dialogs.QueueInput("Mine");
    p.form->mnuRep_Click(p.MenuIndex("&New"));
    const auto& ask = p.dialogs.calls().back();
    QCOMPARE(ask.kind, ScriptedDialogs::Call::Kind::kInput);
    QCOMPARE(ask.defaultText, std::string("User-1"));
    QCOMPARE(Program::Entry(ini, "Mine"), std::string("a==>"));
    QVERIFY(p.MenuCaptions().contains(QStringLiteral("Mine")));

    // Recalling an entry fills the boxes and runs nothing.
    p.List2()->clear();
    p.form->mnuRep_Click(p.MenuIndex("Apple-To-PC"));
    QCOMPARE(p.Text(2)->text(), QStringLiteral("%0D"));
    QCOMPARE(p.Text(3)->text(), QStringLiteral("%0D%0A"));
    QCOMPARE(p.form->currentEntryName(), std::string("Apple-To-PC"));
    QCOMPARE(p.List2()->count(), 0);
}

void RunCommandsTest::replaceAllStopsWhenTheSecondRunIsCancelled() {
    Program p;
    p.files.WriteFile("t.txt", "ace");
    const std::string script = p.home.WriteFile(
        "script.ini", "[Replacements]\r\nFirst=a==>A\r\nSecond=c==>C\r\nThird=e==>E\r\n");
    p.dialogs.QueueFile(script);
    p.form->mnuOpenRepFile_Click();
    p.Find<QCheckBox>("chkAsk")->setChecked(true);
    p.Find<QCheckBox>("chkCase")->setChecked(true);
    p.Files("*.txt");
    p.form->cmd_Click(2);
    p.dialogs.QueueAnswer(Answer::kYes);
    p.dialogs.QueueAnswer(Answer::kCancel);
    p.form->mnuRep_Click(p.MenuIndex("Replace &All of the Above"));
    QVERIFY(p.dialogs.exhausted());
    QCOMPARE(ReadFileBytes(p.files.Join("t.txt")), std::string("Ace"));
    QCOMPARE(p.Text(2)->text(), QStringLiteral("c"));
    QCOMPARE(p.form->currentEntryName(), std::string("Second"));
    std::vector<std::string> questions;
    for (const auto& call : p.dialogs.calls()) {
        if (call.buttons == zentrask::core::Buttons::kYesNoCancelToAll) {
            questions.push_back(call.title);
        }
    }
    const std::string path = zentrask::core::LowerCaseAscii(p.files.Join("t.txt"));
    QCOMPARE(questions, std::vector<std::string>({path + " byte 1", path + " byte 2"}));
    QVERIFY(p.Idle());
}

// Cancel stops the run it is pressed in and the run-all around it; the next run-all is not
// stopped by it, not even when its first entry runs nothing and so enters no busy state.
void RunCommandsTest::aCancelStopsItsRunAllAndNoLaterOne() {
    const zentrask::testing::ScopedLocale scoped("C.UTF-8");
    QVERIFY(scoped.ok());
    Program p;
    for (int i = 0; i < 60; ++i) {
        p.files.WriteFile("f" + zentrask::core::ZeroPadded(i, 2) + ".txt", "a-a");
    }
    const std::string script = p.home.WriteFile(
        "script.ini", "[Replacements]\r\nBad=\xE9==>x\r\nFirst=a==>A\r\nLast=-==>_\r\n");
    p.dialogs.QueueFile(script);
    p.form->mnuOpenRepFile_Click();
    p.Files("*.txt");
    p.form->cmd_Click(2);
    QCOMPARE(p.List1()->count(), 60);

    int resultsAtCancel = -1;
    QTimer pump;
    connect(&pump, &QTimer::timeout, [&] {
        if (resultsAtCancel < 0 && p.List2()->count() >= 10) {
            resultsAtCancel = p.List2()->count();
            QTest::mouseClick(p.cmd(3), Qt::LeftButton);
        }
    });
    pump.start(0);
    p.form->mnuRep_Click(p.MenuIndex("Find &All of the Above"));
    pump.stop();
    QVERIFY(resultsAtCancel >= 10);
    QVERIFY(p.List2()->count() < 120);
    QCOMPARE(p.form->currentEntryName(), std::string("First"));
    QCOMPARE(p.Text(2)->text(), QStringLiteral("a"));
    QVERIFY(p.Idle());

    p.form->mnuRep_Click(p.MenuIndex("Find &All of the Above"));
    QCOMPARE(p.form->currentEntryName(), std::string("Last"));
    QCOMPARE(p.List2()->count(), 60);
    QCOMPARE(p.Find<QLabel>("Label5")->text(), QStringLiteral("60"));
}

void RunCommandsTest::findAllOfTheAboveShowsTheLastRun() {
    Program p;
    p.files.WriteFile("t.txt", "abcb");
    const std::string script =
        p.home.WriteFile("script.ini", "[Replacements]\r\nOne=a==>x\r\nTwo=b==>y\r\n");
    p.dialogs.QueueFile(script);
    p.form->mnuOpenRepFile_Click();
    p.Files("*.txt");
    p.form->cmd_Click(2);
    p.form->mnuRep_Click(p.MenuIndex("Find &All of the Above"));
    QCOMPARE(p.Lines(2), QStringList({"t.txt\t000000002", "t.txt\t000000004"}));
    QCOMPARE(p.Text(3)->text(), QStringLiteral("y"));
    QCOMPARE(ReadFileBytes(p.files.Join("t.txt")), std::string("abcb"));
}

void RunCommandsTest::exitDuringARunStopsIt() {
    Program p;
    for (int i = 0; i < 40; ++i) {
        p.files.WriteFile("f" + zentrask::core::ZeroPadded(i, 2) + ".txt", "a");
    }
    p.Files("*.txt");
    p.form->cmd_Click(2);
    p.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.form.get()));
    p.SetBoxes("a", "b");
    QTimer::singleShot(0, p.form.get(), [&] { p.form->mnuExit_Click(); });
    p.form->cmd_Click(1);
    QVERIFY(!p.form->isVisible());
    QCOMPARE(ReadFileBytes(p.files.Join("f39.txt")), std::string("a"));
    // Nothing new starts once the program is ending.
    p.form->cmd_Click(1);
    QCOMPARE(ReadFileBytes(p.files.Join("f39.txt")), std::string("a"));
}

// The results line names its file only up to the first TAB of the file's name, which is also
// the name of another file: the hit must still open the file it was found in.
void RunCommandsTest::aHitOpensItsOwnFileWhateverItsName() {
    Program p;
    p.files.WriteFile("tab", "no");
    const std::string tabbed = p.files.WriteFile("tab\tName.txt", "yes");
    p.Files("tab*");
    p.form->cmd_Click(2);
    p.SetBoxes("yes", "");
    p.form->cmd_Click(0);
    QCOMPARE(p.Lines(2), QStringList({"tab\t000000001"}));
    QCOMPARE(p.List2()->item(0)->data(zentrask::ui::kRealPathRole).toByteArray(),
             QByteArray::fromStdString(tabbed));
    p.List2()->setCurrentRow(0);
    QCOMPARE(p.view.viewPath, tabbed);
}

QTEST_MAIN(RunCommandsTest)
#include "run_commands_test.moc"
