// What the file box takes: a file name holding spaces in its real folder, a leading "~" or
// "~user" as a shell takes it, and a status that says why nothing was listed.
#include <pwd.h>
#include <unistd.h>
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include "core/text_helpers.h"
#include "ui_support.h"

using zentrask::core::LowerCaseAscii;
using zentrask::testing::ReadFileBytes;

namespace {

struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    Program() {
        Create();
        HandClock();
        form->Form_Load("");
    }
    void Dir(const QString& text) {
        Text(1)->setText(text);
        form->DirCommand();
    }
    QString Label(const char* name) const { return Find<QLabel>(name)->text(); }
};

QString Q(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

}  // namespace

class FileBoxTest : public QObject {
    Q_OBJECT
  private slots:
    void aFileNameWithSpacesKeepsItsRealFolder();
    void aLeadingTildeIsTheHomeFolder();
    void statusSaysWhyNothingWasListed_data();
    void statusSaysWhyNothingWasListed();
};

void FileBoxTest::aFileNameWithSpacesKeepsItsRealFolder() {
    Program p;
    const std::string file = p.files.WriteFile("set1/my file.txt", "a hit");
    p.files.WriteFile("set1/myfile.txt", "none");
    p.Dir(Q(p.files.Join("set1/my file.txt")));
    QCOMPARE(p.Label("lblDir"), Q(LowerCaseAscii(p.files.Join("set1/"))));
    QCOMPARE(p.Lines(1), QStringList({"my file.txt\t00000005"}));

    // The run finds it and the log names the file as it is.
    p.form->mnuOptLog_Click(0);
    p.Text(2)->setText(QStringLiteral("hit"));
    p.form->cmd_Click(0);
    QCOMPARE(p.Lines(2), QStringList({"my file.txt\t000000003"}));
    const std::string log = ReadFileBytes(p.state.logPath);
    QVERIFY2(log.find("found    " + LowerCaseAscii(file) + " 0000003: ") != std::string::npos,
             log.c_str());
}

void FileBoxTest::aLeadingTildeIsTheHomeFolder() {
    Program p;
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(p.files.path()));
    p.files.WriteFile("notes/a.txt", "x");
    p.files.WriteFile("notes/b.log", "x");
    p.Dir(QStringLiteral("~/notes/*.txt"));
    const QStringList tilde = p.Lines(1);
    const QString tildeLabel = p.Label("lblDir");
    p.Dir(QStringLiteral("~"));
    const QString bare = p.Text(1)->text();
    qputenv("HOME", home);
    QCOMPARE(tilde, QStringList({"a.txt\t00000001"}));
    QCOMPARE(tildeLabel, Q(LowerCaseAscii(p.files.Join("notes/"))));
    QCOMPARE(bare, Q(LowerCaseAscii(p.files.Join("*.*"))));

    // ~user is that user's home folder, as the system's user list gives it.
    const passwd* me = ::getpwuid(::getuid());
    QVERIFY(me != nullptr);
    p.Dir(QStringLiteral("~%1/zz-none.txt").arg(QString::fromLocal8Bit(me->pw_name)));
    QCOMPARE(p.Label("lblDir"), Q(LowerCaseAscii(std::string(me->pw_dir) + "/")));
    // A user that does not exist leaves the name as it is, a folder that is not there.
    p.Dir(QStringLiteral("~no-such-user-zq/*.*"));
    QCOMPARE(p.Label("lblDir"), QStringLiteral("~no-such-user-zq/"));
    QCOMPARE(p.Label("Label5"), QStringLiteral("~no-such-user-zq/ does not exist"));
}

void FileBoxTest::statusSaysWhyNothingWasListed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QString>("status");
    QTest::newRow("missing folder") << "gone/*.txt" << false << "gone/ does not exist";
    QTest::newRow("missing folder of a name") << "gone/a.txt" << false << "gone/ does not exist";
    QTest::newRow("pattern without a match") << "data/*.zzz" << false << "no file matches *.zzz";
    QTest::newRow("nor below") << "data/*.zzz" << true << "no file matches *.zzz";
    QTest::newRow("empty folder") << "data/sub" << false << "no file matches *.*";
}

void FileBoxTest::statusSaysWhyNothingWasListed() {
    QFETCH(QString, typed);
    QFETCH(bool, subfolders);
    QFETCH(QString, status);
    Program p;
    p.files.WriteFile("data/a.txt", "x");
    p.files.MakeDir("data/sub");
    p.Find<QCheckBox>("chkIncludeSubs")->setChecked(subfolders);
    p.Dir(Q(p.files.Join(typed.toStdString())));
    QCOMPARE(p.Lines(1), QStringList());
    const QString label = p.Label("Label5");
    QVERIFY2(label.endsWith(status), qPrintable(label));
    // The folder is named in full.
    QVERIFY2(label.startsWith(Q(LowerCaseAscii(p.files.path()))) ||
                 label.contains(Q(LowerCaseAscii(p.files.path()))),
             qPrintable(label));
}

QTEST_MAIN(FileBoxTest)
#include "file_box_test.moc"
