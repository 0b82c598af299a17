// File > Undo Last Replace: the journals the window's replace runs keep in the work folder,
// and the undo of the newest one after a question, also after a restart.
#include <sys/stat.h>
#include <QDir>
#include <QLabel>
#include <QtTest>

#include "core/dialogs.h"
#include "ui_support.h"

using zentrask::core::Answer;
using zentrask::core::Buttons;
using zentrask::testing::ReadFileBytes;

namespace {

// Builds a window over temporary folders, and each test drives it as a user would: write files,
// list them, replace, then click Undo and check the dialogs and the bytes on disk. ProgramFolders
// must stay the first base: it sets the environment variables and the current folder before any
// window exists, and it is destroyed last, so the folders outlive the window.
struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    Program() { Start(); }
    // Can be called again after form.reset() to play a restart: only the window is new, while the
    // folders, state and scripted dialogs carry over.
    void Start() {
        Create();
        form->Form_Load("");
    }
    // Lists the folder afresh before each run, so files written since the last one are included.
    // Command 1 replaces; 0 only finds and leaves the files as they are.
    void Replace(const char* find, const char* replace, int command = 1) {
        Text(1)->setText(QString::fromStdString(files.Join("*.txt")));
        form->DirCommand();
        Text(2)->setText(QString::fromLatin1(find));
        Text(3)->setText(QString::fromLatin1(replace));
        form->cmd_Click(command);
    }
    // Reads the folder at each call, sorted by name; the names come without their path.
    QStringList Journals() const {
        return QDir(QString::fromStdString(home.Join("work")))
            .entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name);
    }
    std::string LastMessage() const {
        const auto messages = dialogs.messages();
        return messages.empty() ? std::string() : messages.back();
    }
};

}  // namespace

// Qt Test runs the private slots in the order declared. Each builds its own Program, so no journal
// passes from one test to the next.
class UndoLastReplaceTest : public QObject {
    Q_OBJECT
  private slots:
    void nothingToUndoBeforeTheFirstReplace();
    void undoesTheLastRunAfterAQuestionAndThenHasNothingToDo();
    void namesTheFilesItLeavesAloneAndKeepsTheRunOnNo();
    void theFileListShowsTheRestoredFilesAsTheyAre();
    void aRunOfAllEntriesIsOneRunToUndoAfterARestart();
    void keepsTheLastTwentyJournalsOnly();
};

void UndoLastReplaceTest::nothingToUndoBeforeTheFirstReplace() {
    Program p;
    p.form->mnuUndo_Click();
    QCOMPARE(p.LastMessage(), std::string("There is no replace run to undo."));
}

void UndoLastReplaceTest::undoesTheLastRunAfterAQuestionAndThenHasNothingToDo() {
    Program p;
    const std::string a = p.files.WriteFile("a.txt", "cat cat");
    const std::string b = p.files.WriteFile("b.txt", "a cat");
    p.files.WriteFile("c.txt", "no hit");
    // Hits a.txt twice and b.txt once; c.txt has no hit, so the question below counts 2 files, not
    // 3 hits or 3 files.
    p.Replace("cat", "dog");
    // A find does not count as a run to undo.
    p.Replace("dog", "", 0);
    QCOMPARE(ReadFileBytes(a), std::string("dog dog"));
    QCOMPARE(p.Journals().size(), 1);
    struct stat st {};
    QCOMPARE(::stat(p.home.Join("work/" + p.Journals().front().toStdString()).c_str(), &st), 0);
    // The mask keeps the set-id and sticky bits too, so the mode must be exactly read and write
    // for the owner.
    QCOMPARE(st.st_mode & 07777, 0600u);

    // The answer has to be queued before the click, because the question is asked and answered
    // inside mnuUndo_Click.
    p.dialogs.QueueAnswer(Answer::kYes);
    p.form->mnuUndo_Click();
    QVERIFY(p.dialogs.exhausted());
    const auto& question = p.dialogs.calls().back();
    QCOMPARE(question.buttons, Buttons::kYesNo);
    QCOMPARE(
        question.text,
        std::string("Undo the last replace run? The old version of 2 files will be restored."));
    QCOMPARE(ReadFileBytes(a), std::string("cat cat"));
    QCOMPARE(ReadFileBytes(b), std::string("a cat"));
    QCOMPARE(p.Find<QLabel>("Label5")->text(), QStringLiteral("Undo: 2 files restored"));

    // No answer is queued: with both files already back, the click ends in a message instead of a
    // question.
    p.form->mnuUndo_Click();
    QCOMPARE(p.LastMessage(), std::string("Nothing to undo: every file of the last replace run "
                                          "holds its old version."));
}

void UndoLastReplaceTest::namesTheFilesItLeavesAloneAndKeepsTheRunOnNo() {
    Program p;
    const std::string a = p.files.WriteFile("a.txt", "cat");
    const std::string b = p.files.WriteFile("b.txt", "cat");
    p.Replace("cat", "dog");
    // The run left "dog" here; "dogs" no longer matches that, so b.txt must not be overwritten
    // with "cat".
    p.files.WriteFile("b.txt", "dogs");

    // After a No the same run can still be undone, which the second click shows.
    p.dialogs.QueueAnswer(Answer::kNo);
    p.form->mnuUndo_Click();
    QCOMPARE(p.dialogs.calls().back().text,
             std::string("Undo the last replace run? The old version of 1 file will be "
                         "restored.\r\n1 file changed since will be left alone."));
    QCOMPARE(ReadFileBytes(a), std::string("dog"));

    p.dialogs.QueueAnswer(Answer::kYes);
    p.form->mnuUndo_Click();
    QCOMPARE(ReadFileBytes(a), std::string("cat"));
    QCOMPARE(ReadFileBytes(b), std::string("dogs"));
    QCOMPARE(p.LastMessage(),
             "Restored 1 file. Left alone:\r\n" + b + ": it was changed after the run");
}

void UndoLastReplaceTest::theFileListShowsTheRestoredFilesAsTheyAre() {
    Program p;
    p.files.WriteFile("a.txt", "cat");
    p.files.WriteFile("b.txt", "cat");
    // "lion" is a byte longer than "cat", so the size shown tells whether a line was refreshed: 4
    // after the run, 3 after the undo. "puma" has 4 bytes as well, so b.txt differs from the run's
    // result by content alone.
    p.Replace("cat", "lion");
    p.files.WriteFile("b.txt", "puma");
    QCOMPARE(p.List1()->text(0), QStringLiteral("a.txt\t00000004*"));

    p.dialogs.QueueAnswer(Answer::kYes);
    p.form->mnuUndo_Click();
    QCOMPARE(p.List1()->text(0), QStringLiteral("a.txt\t00000003"));
    // A file left alone keeps the line of the run.
    QCOMPARE(p.List1()->text(1), QStringLiteral("b.txt\t00000004*"));
}

void UndoLastReplaceTest::aRunOfAllEntriesIsOneRunToUndoAfterARestart() {
    Program p;
    const std::string a = p.files.WriteFile("a.txt", "cat");
    // The entries chain: cat becomes dog, then dog becomes bird. One undo must therefore skip the
    // middle state and give back "cat".
    const std::string script = p.home.WriteFile(
        "script.ini", "[Replacements]\r\nFirst=cat==>dog\r\nSecond=dog==>bird\r\n");
    p.dialogs.QueueFile(script);
    p.form->mnuOpenRepFile_Click();
    p.Text(1)->setText(QString::fromStdString(p.files.Join("*.txt")));
    p.form->DirCommand();
    // The index is looked up by caption, since the entries loaded from the script come before it
    // in the menu.
    p.form->mnuRep_Click(p.MenuCaptions().indexOf(QStringLiteral("Replace &All of the Above")));
    QCOMPARE(ReadFileBytes(a), std::string("bird"));
    QCOMPARE(p.Journals().size(), 1);

    // The last run is found from the journals, not from memory.
    p.form.reset();
    p.Start();
    p.dialogs.QueueAnswer(Answer::kYes);
    p.form->mnuUndo_Click();
    QCOMPARE(p.dialogs.calls().back().text,
             std::string("Undo the last replace run? The old version of 1 file will be restored."));
    QCOMPARE(ReadFileBytes(a), std::string("cat"));
}

void UndoLastReplaceTest::keepsTheLastTwentyJournalsOnly() {
    Program p;
    const std::string a = p.files.WriteFile("a.txt", "0");
    // Each run finds the whole content once and raises it by one: "0" to "1", later "9" to "10",
    // and the last, run 22, leaves "23".
    for (int run = 0; run < 23; ++run)
        p.Replace(std::to_string(run).c_str(), std::to_string(run + 1).c_str());
    QCOMPARE(ReadFileBytes(a), std::string("23"));
    // 23 runs wrote a journal each, so three have been removed.
    QCOMPARE(p.Journals().size(), 20);
    // The newest is the one undone: 23 goes back to 22.
    p.dialogs.QueueAnswer(Answer::kYes);
    p.form->mnuUndo_Click();
    QCOMPARE(ReadFileBytes(a), std::string("22"));
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file, not
// in a header.
QTEST_MAIN(UndoLastReplaceTest)
#include "undo_last_replace_test.moc"
