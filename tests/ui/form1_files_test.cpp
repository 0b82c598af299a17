// The main window over real trees: which files a listing and a run work on, and what the
// status label says of the folders it could not read.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QtTest>
#include <filesystem>

#include "support/deep_folder.h"
#include "ui_support.h"

using zentrask::testing::ReadFileBytes;

namespace {

// Base order matters here: ProgramFolders is constructed before MainWindow and destroyed after it,
// so the folders outlive the window that reads them. The constructor then creates the form before
// it calls Form_Load on it.
struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    Program() {
        Create();
        HandClock();
        form->Form_Load("");
    }

    // Goes through cmd_Click(2), the handler of the Dir button. The listing is complete when this
    // returns, so a test can compare the lines at once.
    void Dir(const std::string& text1) {
        Text(1)->setText(QFile::decodeName(QByteArray::fromStdString(text1)));
        form->cmd_Click(2);
    }
    /// The real paths of the lines of List1.
    QStringList Paths() const {
        // The path kept with a line can differ from its shown text, which is why tests on which
        // file was listed compare realPath.
        QStringList paths;
        for (int i = 0; i < List1()->count(); ++i) {
            paths << QString::fromStdString(List1()->line(i).realPath);
        }
        return paths;
    }
    QString Status() const { return Find<QLabel>("Label5")->text(); }
};

}  // namespace

class Form1FilesTest : public QObject {
    Q_OBJECT
  private slots:
    void aFolderThatCannotBeReadIsLeftOutAndSaidSo();
    void aFolderNamedAsItExistsIsListedEveryTime();
    void replaceRewritesAFileUnderTwoNamesOnce();
    void theReplacementFileAndTheLogAreLeftOut();
};

void Form1FilesTest::aFolderThatCannotBeReadIsLeftOutAndSaidSo() {
    Program p;
    p.files.WriteFile("t/a/x.txt", "1");
    // No permission check stops root; a path over the system's limit stops everyone.
    const zentrask::testing::DeepFolder deep(p.files.Join("t"), "b", "1");
    p.files.WriteFile("t/c/x.txt", "1");
    // Without subdirectories neither t/a nor t/c would be listed, and the unreadable folder
    // between them would not be reached.
    p.Find<QCheckBox>("chkIncludeSubs")->setChecked(true);

    p.Dir(p.files.Join("t"));
    // The folders on both sides of b by name are listed, so one unreadable folder does not end the
    // walk. The count in the status covers just the 2 files listed.
    QCOMPARE(p.Lines(1), QStringList({"a/x.txt\t00000001", "c/x.txt\t00000001"}));
    QCOMPARE(p.Status(), QStringLiteral("2 files listed; some folders could not be read"));
}

// Needs a file system that tells CaseDir from casedir; otherwise both files would land in one
// folder. The text box is the input of the next listing, so if it were lower-cased, the second Dir
// on CaseDir would list lower.txt.
void Form1FilesTest::aFolderNamedAsItExistsIsListedEveryTime() {
    Program p;
    p.files.WriteFile("CaseDir/upper.txt", "1");
    p.files.WriteFile("casedir/lower.txt", "1");
    const QString upper = QString::fromStdString(p.files.Join("CaseDir/upper.txt"));
    const QString lower = QString::fromStdString(p.files.Join("casedir/lower.txt"));
    p.Dir(p.files.Join("CaseDir"));
    QCOMPARE(p.Paths(), QStringList{upper});
    QVERIFY(p.Text(1)->text().endsWith(QStringLiteral("/CaseDir/*.*")));
    QVERIFY(p.Find<QLabel>("lblDir")->text().endsWith(QStringLiteral("/CaseDir/")));
    // The next Dir starts from the box as the last one left it.
    p.form->cmd_Click(2);
    QCOMPARE(p.Paths(), QStringList{upper});

    p.Dir(p.files.Join("casedir"));
    QCOMPARE(p.Paths(), QStringList{lower});
    p.form->cmd_Click(2);
    QCOMPARE(p.Paths(), QStringList{lower});
}

void Form1FilesTest::replaceRewritesAFileUnderTwoNamesOnce() {
    Program p;
    const std::string target = p.files.WriteFile("t/b.txt", "a\nb\n");
    // A relative link target is resolved from the folder of the link, so a.txt and c.txt both lead
    // to t/b.txt.
    std::filesystem::create_symlink("b.txt", p.files.Join("t/a.txt"));
    std::filesystem::create_symlink("b.txt", p.files.Join("t/c.txt"));
    const std::string hard = p.files.WriteFile("t/h1.txt", "a\n");
    std::filesystem::create_hard_link(hard, p.files.Join("t/h2.txt"));
    p.Dir(p.files.Join("t"));
    QCOMPARE(p.Lines(1).size(), 5);

    // This replacement shows a repeated pass: "a\nb\n" grows from 4 to 6 bytes, and a second pass
    // over the same bytes would put another CR before each LF and give 8.
    p.Text(2)->setText(QStringLiteral("%0A"));
    p.Text(3)->setText(QStringLiteral("%0D%0A"));
    p.form->cmd_Click(1);

    QCOMPARE(ReadFileBytes(target), std::string("a\r\nb\r\n"));
    QCOMPARE(ReadFileBytes(hard), std::string("a\r\n"));
    QCOMPARE(ReadFileBytes(p.files.Join("t/h2.txt")), std::string("a\r\n"));
    // The first name of the file is marked as rewritten; the later ones are that file again.
    QCOMPARE(p.Lines(1), QStringList({"a.txt\t00000006*", "b.txt\t00000004", "c.txt\t00000004",
                                      "h1.txt\t00000003*", "h2.txt\t00000003*"}));
}

void Form1FilesTest::theReplacementFileAndTheLogAreLeftOut() {
    Program p;
    const std::string data = p.home.WriteFile("data.txt", "e");
    p.state.logMask = zentrask::core::kLogFinds;
    p.Find<QCheckBox>("chkIncludeSubs")->setChecked(true);
    p.Dir(p.home.path());
    QVERIFY(p.Lines(1).contains(QStringLiteral("zentrask.ini\t") +
                                QString::number(std::filesystem::file_size(p.state.iniPath))
                                    .rightJustified(8, QLatin1Char('0'))));

    p.Text(2)->setText(QStringLiteral("e"));
    p.Text(3)->setText(QStringLiteral("X"));
    p.form->cmd_Click(1);
    // Proves that the run did replace "e" by "X"; otherwise the two checks below would also pass
    // for a run that did nothing.
    QCOMPARE(ReadFileBytes(data), std::string("X"));
    const std::string ini = ReadFileBytes(p.state.iniPath);
    // The listing above does include zentrask.ini; it is the run that passes over it. Had it been
    // rewritten, the section name would read "[RXplacXmXnts]".
    QVERIFY2(ini.find("[Replacements]") != std::string::npos, ini.c_str());
    QVERIFY2(ReadFileBytes(p.state.logPath).find("RXplac") == std::string::npos,
             "the log was searched");
}

QTEST_MAIN(Form1FilesTest)
#include "form1_files_test.moc"
