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

struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    Program() {
        Create();
        HandClock();
        form->Form_Load("");
    }

    void Dir(const std::string& text1) {
        Text(1)->setText(QFile::decodeName(QByteArray::fromStdString(text1)));
        form->cmd_Click(2);
    }
    QString Status() const { return Find<QLabel>("Label5")->text(); }
};

}  // namespace

class Form1FilesTest : public QObject {
    Q_OBJECT
  private slots:
    void aFolderThatCannotBeReadIsLeftOutAndSaidSo();
};

void Form1FilesTest::aFolderThatCannotBeReadIsLeftOutAndSaidSo() {
    Program p;
    p.files.WriteFile("t/a/x.txt", "1");
    // No permission check stops root; a path over the system's limit stops everyone.
    const zentrask::testing::DeepFolder deep(p.files.Join("t"), "b", "1");
    p.files.WriteFile("t/c/x.txt", "1");
    p.Find<QCheckBox>("chkIncludeSubs")->setChecked(true);

    p.Dir(p.files.Join("t"));
    QCOMPARE(p.Lines(1), QStringList({"a/x.txt\t00000001", "c/x.txt\t00000001"}));
    QCOMPARE(p.Status(),
             QStringLiteral("Some folders could not be read; their files are not listed."));
}

QTEST_MAIN(Form1FilesTest)
#include "form1_files_test.moc"
