// The replace question's answers through the window: Yes to All and No to All for the rest
// of a command, what the log calls "replaced", and the progress a long run shows.
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <chrono>

#include "core/dialogs.h"
#include "ui_support.h"

using zentrask::core::Answer;
using zentrask::testing::ReadFileBytes;

namespace {

// The folders are the first base, so they are built before the window and destroyed after it.
struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    Program() {
        Create();
        HandClock();
        form->Form_Load("");
    }
    // Lists the files matching the pattern, then fills in the find and replace texts and presses
    // the command button. Questions come up inside cmd_Click, so their answers must be queued
    // before this call.
    void Run(const std::string& pattern, const char* find, const char* replace, int command) {
        Text(1)->setText(QString::fromStdString(files.Join(pattern)));
        form->DirCommand();
        Text(2)->setText(QString::fromLatin1(find));
        Text(3)->setText(QString::fromLatin1(replace));
        form->cmd_Click(command);
    }
    void Ask(bool on) { Find<QCheckBox>("chkAsk")->setChecked(on); }
    /// The replace questions asked so far.
    int Questions() const {
        // Replace questions are told apart from other message boxes by their button set. The count
        // runs from the start of the Program, so a second command adds to it.
        int count = 0;
        for (const auto& call : dialogs.calls())
            count += call.buttons == zentrask::core::Buttons::kYesNoCancelToAll ? 1 : 0;
        return count;
    }
    std::string Log() const { return ReadFileBytes(state.logPath); }
};

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Count(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

}  // namespace

class ReplaceQuestionTest : public QObject {
    Q_OBJECT
  private slots:
    void toAllAnswersHoldForTheRestOfTheReplace();
    void yesToAllHoldsForAWholeRunAllAndNoLonger();
    void onlyWrittenBytesAreLoggedAsReplaced();
    void aLongRunShowsFilesDoneAndItsRate();
};

void ReplaceQuestionTest::toAllAnswersHoldForTheRestOfTheReplace() {
    // One row: the answers queued, how many questions may use them, and the bytes expected in
    // a.txt and b.txt.
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        int questions;
        std::string first;
        std::string second;
    };
    // In the first row No keeps the first x, Yes to All writes the second, and the third x and
    // b.txt follow unasked: "x-X-X" and "X". In the last row Cancel also discards the Yes before
    // it, so a.txt keeps its old bytes.
    const Case cases[] = {
        {"No, then Yes to All", {Answer::kNo, Answer::kYesToAll}, 2, "x-X-X", "X"},
        {"Yes, then No to All", {Answer::kYes, Answer::kNoToAll}, 2, "X-x-x", "x"},
        {"Yes to All at once", {Answer::kYesToAll}, 1, "X-X-X", "X"},
        {"Cancel keeps its meaning", {Answer::kYes, Answer::kCancel}, 2, "x-x-x", "x"},
    };
    for (const Case& c : cases) {
        // A fresh window and folder for each row, so no "to all" answer or changed file reaches
        // the next one.
        Program p;
        p.files.WriteFile("a.txt", "x-x-x");
        p.files.WriteFile("b.txt", "x");
        p.Ask(true);
        p.Find<QCheckBox>("chkCase")->setChecked(true);
        for (const Answer answer : c.answers)
            p.dialogs.QueueAnswer(answer);
        p.Run("*.txt", "x", "X", 1);
        // All queued answers were used; the count below shows that nothing more was asked.
        QVERIFY2(p.dialogs.exhausted(), c.name);
        QCOMPARE(p.Questions(), c.questions);
        QCOMPARE(ReadFileBytes(p.files.Join("a.txt")), c.first);
        QCOMPARE(ReadFileBytes(p.files.Join("b.txt")), c.second);
        // Every hit is still listed, answered or not (Cancel ends at its hit).
        QCOMPARE(p.List2()->count(), c.answers.back() == Answer::kCancel ? 2 : 4);
    }
}

void ReplaceQuestionTest::yesToAllHoldsForAWholeRunAllAndNoLonger() {
    Program p;
    p.files.WriteFile("t.txt", "abcabc");
    const std::string script = p.home.WriteFile(
        "script.ini", "[Replacements]\r\nFirst=a==>A\r\nSecond=b==>B\r\nThird=c==>C\r\n");
    p.dialogs.QueueFile(script);
    p.form->mnuOpenRepFile_Click();
    p.Ask(true);
    p.Find<QCheckBox>("chkCase")->setChecked(true);
    // Run is not used here because the find and replace texts come from the entries of the script.
    p.Text(1)->setText(QString::fromStdString(p.files.Join("*.txt")));
    p.form->DirCommand();
    p.dialogs.QueueAnswer(Answer::kYesToAll);
    // The command is looked up by its caption, since its position depends on how many entries are
    // loaded.
    p.form->mnuRep_Click(p.MenuCaptions().indexOf(QStringLiteral("Replace &All of the Above")));
    QVERIFY(p.dialogs.exhausted());
    // Three entries with two hits each are six replacements, all covered by the one answer.
    QCOMPARE(p.Questions(), 1);
    QCOMPARE(ReadFileBytes(p.files.Join("t.txt")), std::string("ABCABC"));

    // The next command asks again.
    p.dialogs.QueueAnswer(Answer::kNo);
    p.dialogs.QueueAnswer(Answer::kNo);
    p.Run("*.txt", "A", "z", 1);
    // "ABCABC" has two hits for "A", so the count goes from 1 to 3. Had Yes to All lasted, the
    // file would now read "zBCzBC".
    QCOMPARE(p.Questions(), 3);
    QCOMPARE(ReadFileBytes(p.files.Join("t.txt")), std::string("ABCABC"));
}

void ReplaceQuestionTest::onlyWrittenBytesAreLoggedAsReplaced() {
    Program p;
    p.files.WriteFile("a.txt", "b-B-b");
    p.form->mnuOptLog_Click(1);
    p.Ask(true);
    // Match Case off: the find bytes are upper-cased, the file's own lower-case bytes stay
    // where the answer is No.
    p.dialogs.QueueAnswer(Answer::kNo);
    p.dialogs.QueueAnswer(Answer::kYes);
    p.dialogs.QueueAnswer(Answer::kNo);
    // The hits are b, B and b at offsets 0, 2 and 4. Only the middle one is answered Yes, which
    // gives "b-X-b".
    p.Run("*.txt", "b", "X", 1);
    QCOMPARE(ReadFileBytes(p.files.Join("a.txt")), std::string("b-X-b"));
    const std::string log = p.Log();
    QCOMPARE(Count(log, "replaced "), 1);
    // The written byte is at offset 2; the log counts from one and shows 3.
    QVERIFY2(log.find(" 0000003: ") != std::string::npos, log.c_str());

    // Yes to All logs every hit it writes.
    p.files.WriteFile("a.txt", "b-b-b");
    p.dialogs.QueueAnswer(Answer::kNo);
    p.dialogs.QueueAnswer(Answer::kYesToAll);
    p.Run("*.txt", "b", "X", 1);
    QCOMPARE(ReadFileBytes(p.files.Join("a.txt")), std::string("b-X-X"));
    // The log still holds the line of the first run, so 1 is taken off. The two hits left are the
    // one answered Yes to All and the one after it.
    QCOMPARE(Count(p.Log(), "replaced ") - 1, 2);
}

void ReplaceQuestionTest::aLongRunShowsFilesDoneAndItsRate() {
    Program p;
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        p.files.WriteFile(name, std::string(1'000'000, 'x') + "hit");
    // Every look at the clock is a second later: the run counts as long from its start.
    auto now = std::chrono::steady_clock::now();
    // The clock moves by its own calls and not by real time, so the progress display does not
    // depend on the machine's speed.
    p.form->setRunClock([&now] { return now += std::chrono::seconds(1); });
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = p.Find<QLabel>("Label5")->text();
        if (shown.isEmpty() || shown.back() != text)
            shown << text;
    });
    // A zero interval fires whenever the event loop has nothing else to do, so label texts are
    // caught while the run lets events through.
    watch.start(0);
    p.Run("*.bin", "hit", "", 0);
    watch.stop();
    // The hits of the current file, then the files done so far.
    const QRegularExpression progress(
        QStringLiteral("^[01]   \\(([0-9]) of 3 files, [0-9]+\\.[0-9] (B|kB|MB|GB)/s\\)$"));
    QStringList done;
    for (const QString& text : shown) {
        const QRegularExpressionMatch match = progress.match(text);
        // Texts differing only in hits or rate add one entry per file count, and texts of another
        // form, like the final "3", are passed over.
        if (match.hasMatch() && (done.isEmpty() || done.back() != match.captured(1)))
            done << match.captured(1);
    }
    // Each step from no file done to all three must have been visible, in order; on failure the
    // message lists the texts seen.
    QVERIFY2(done == QStringList({"0", "1", "2", "3"}), qPrintable(shown.join('|')));
    // The progress text gives way to the plain total, one hit at the end of each file.
    QCOMPARE(p.Find<QLabel>("Label5")->text(), QStringLiteral("3"));
}

QTEST_MAIN(ReplaceQuestionTest)
#include "replace_question_test.moc"
