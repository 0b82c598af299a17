// The start-up of the main window: defaults, work folder and log, replacement menu, the first
// listing or the command-line argument, and the editor found beside the program.
#include <QFile>
#include <QListWidget>
#include <QtTest>
#include <filesystem>

#include "core/text_helpers.h"
#include "platform/ini_profile.h"
#include "platform/paths.h"
#include "ui_support.h"

namespace {

/// The folders a start-up touches, all temporary; the files folder is the current folder.
struct Setting : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    // The replacement file is placed in a subfolder of home, apart from the work folder.
    // ZENTRASK_EDITOR is removed because a value inherited from the shell, or set by an earlier
    // data row, would otherwise take part in the choice of the editor. A test that wants the
    // variable must set it after building the Setting and before Start.
    Setting() : ProgramFolders("config/zentrask.ini") { qunsetenv("ZENTRASK_EDITOR"); }

    // Creating and loading the window is kept out of the constructor so that a test can first lay
    // out files, links and permissions; Form_Load then meets them as a real start-up would.
    void Start(const std::string& argument = "") {
        Create();
        form->Form_Load(argument);
    }
};

// Expected paths go through this because the window shows them lower-cased, while the temporary
// folder's own name may hold capitals.
QString Lower(const std::string& path) {
    return QString::fromStdString(zentrask::core::LowerCaseAscii(path));
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    void startupSetsTheDefaultsAndListsTheCurrentFolder();
    void editorIsFoundBesideTheProgram_data();
    void editorIsFoundBesideTheProgram();
    void argumentNamingOneFileListsIt();
    void untrustedWorkFolderDoesNotStopTheStartup();
};

void StartupTest::startupSetsTheDefaultsAndListsTheCurrentFolder() {
    Setting s;
    const std::string oldLog = s.home.WriteFile("work/zentrask.log.txt", "find    A\r\n");
    // This replaces the whole mode, leaving no rights to group or others, and it must happen
    // before Start, which looks at the folder. The test expects this folder to be accepted as the
    // work folder.
    std::filesystem::permissions(s.home.Join("work"), std::filesystem::perms::owner_all);
    s.files.WriteFile("B.txt", "bb");
    s.files.WriteFile("a.bin", "a");
    s.Start();

    // Only the file goes: logPath still names the same path below, and with a log mask of 0 no new
    // log has appeared there.
    QVERIFY(!QFile::exists(QString::fromStdString(oldLog)));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Zentrask for Windows Version 2.0h"));
    QCOMPARE(s.state.iniPath, s.home.Join("config/zentrask.ini"));
    // The cast gives both sides one type, which QCOMPARE requires.
    QCOMPARE(s.view.viewMode, int16_t(4));
    QVERIFY(s.state.convertAngleCodes);
    QCOMPARE(s.state.logMask, int16_t(0));
    QCOMPARE(s.state.logPath, oldLog);
    QCOMPARE(s.form->workFolder(), s.home.Join("work"));
    QCOMPARE(s.form->currentEntryName(), std::string("user0"));
    for (const char* list : {"List1", "List2"}) {
        QCOMPARE(zentrask::testing::TabStopsOf(
                     s.form->findChild<QAbstractItemView*>(QString::fromLatin1(list))),
                 std::vector<int>({180, 190, 200}));
    }

    // The replacement file is created with its default entry and shown in the menu.
    QCOMPARE(zentrask::platform::ReadProfileString("Replacements", "Apple-To-PC", "", 1000,
                                                   s.state.iniPath),
             std::string("%0D==>%0D%0A"));
    QCOMPARE(s.MenuCaptions(), QStringList({"Apple-To-PC", "-", "&New"}));

    QCOMPARE(s.Text(1)->text(), Lower(s.files.path()) + "/*.*");
    // Names are lower-cased and sizes padded to eight digits, so B.txt holding "bb" reads b.txt
    // and 00000002. It was written first but is listed after a.bin.
    QCOMPARE(s.Lines(1), QStringList({"a.bin\t00000001", "b.txt\t00000002"}));
    QCOMPARE(s.List1()->currentRow(), -1);
    QVERIFY(s.dialogs.calls().empty());
}

void StartupTest::editorIsFoundBesideTheProgram_data() {
    QTest::addColumn<int>("scrivlet");  // 0 none, 1 executable, 2 not executable
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("editor");
    QTest::newRow("nothing") << 0 << QByteArray() << "xdg-open";
    QTest::newRow("from the environment") << 0 << QByteArray("kate") << "kate";
    // A runnable scrivlet wins over the environment, and the editor is kept as the bare name, not
    // as the full path.
    QTest::newRow("scrivlet beside the program") << 1 << QByteArray("kate") << "scrivlet";
    QTest::newRow("scrivlet that cannot run") << 2 << QByteArray() << "xdg-open";
}

void StartupTest::editorIsFoundBesideTheProgram() {
    QFETCH(int, scrivlet);
    QFETCH(QByteArray, environment);
    QFETCH(QString, editor);
    Setting s;
    // This program's folder is its own (the build puts nothing else there).
    const std::string beside =
        zentrask::platform::JoinPath(zentrask::platform::ProgramFolder(), "scrivlet");
    // When there is no such file this returns false and does not throw, so it also clears what an
    // aborted run left behind.
    std::filesystem::remove(beside);
    if (scrivlet != 0) {
        // An empty file is enough, since the rows differ only in its presence and its execute
        // permission.
        QFile file(QString::fromStdString(beside));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        file.setPermissions(scrivlet == 1 ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          : QFile::ReadOwner | QFile::WriteOwner);
    }
    if (!environment.isEmpty()) {
        qputenv("ZENTRASK_EDITOR", environment);
    }
    s.Start();
    // Removed before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leave the file beside the program.
    std::filesystem::remove(beside);
    QCOMPARE(QString::fromStdString(s.state.editorName), editor);
}

void StartupTest::argumentNamingOneFileListsIt() {
    Setting s;
    s.files.WriteFile("Report.TXT", "12345");
    s.files.WriteFile("other.txt", "1");
    s.Start(s.files.Join("Report.TXT"));
    // The box shows the lower-cased path, yet the file is still found under its real name,
    // Report.TXT.
    QCOMPARE(s.Text(1)->text(), Lower(s.files.Join("Report.TXT")));
    QCOMPARE(s.Lines(1), QStringList({"report.txt\t00000005"}));
    QCOMPARE(s.List1()->currentRow(), 0);
    // The line is current, not selected: a following run would still take every line.
    QVERIFY(s.List1()->selectionModel()->selectedIndexes().isEmpty());

    Setting none;
    none.files.WriteFile("a.txt", "1");
    // A pattern without a match leaves the list empty, so no row can become current and currentRow
    // gives Qt's -1.
    none.Start(none.files.Join("*.none"));
    QCOMPARE(none.Lines(1), QStringList());
    QCOMPARE(none.List1()->currentRow(), -1);
}

void StartupTest::untrustedWorkFolderDoesNotStopTheStartup() {
    Setting s;
    s.home.MakeDir("elsewhere");
    const std::string old = s.home.WriteFile("elsewhere/zentrask.log.txt", "keep");
    // The link must stand in place of the work folder before Start. It leads to a log of the very
    // name that start-up deletes from an ordinary work folder, so the surviving "keep" shows that
    // the link was not followed.
    std::filesystem::create_directory_symlink(s.home.Join("elsewhere"), s.home.Join("work"));
    s.files.WriteFile("a.txt", "1");
    s.Start();
    // A work folder that is a link is not used: nothing in it is deleted or written.
    QCOMPARE(s.form->workFolder(), std::string());
    QCOMPARE(s.state.logPath, std::string());
    QCOMPARE(zentrask::testing::ReadFileBytes(old), std::string("keep"));
    QCOMPARE(s.Lines(1), QStringList({"a.txt\t00000001"}));
    QCOMPARE(s.form->windowTitle(), QStringLiteral("Zentrask for Windows Version 2.0h"));
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
