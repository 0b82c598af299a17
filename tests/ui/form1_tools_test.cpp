// The main window's Options menu, edit entries, Help and integer dump on the offscreen
// platform, with the desktop services recorded and the dialogs scripted.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QtTest>
#include <filesystem>

#include "recording_shell.h"
#include "support/scripted_dialogs.h"
#include "ui/main_tools.h"
#include "ui/text_box.h"
#include "ui_support.h"

using zentrask::Error;
using zentrask::testing::ReadFileBytes;
using zentrask::testing::RecordingShell;
using zentrask::testing::ScriptedDialogs;
using zentrask::ui::ProgramStart;

namespace {

// Names go through Qt's file name encoding, not plain UTF-8, so that a path made of bytes becomes
// the same text that the window's lists and captions are compared with. Bytes is the way back.
QString Q(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The way back from Q: texts from the data tables become the byte strings that the state, the file
// names and the scripted answers take.
std::string Bytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

// A program under test with its own folders, window and recorders, so that no case sees what
// another one left. Home, form, state and dialogs come from the two bases; this type adds the
// recorded shell and the steps that the cases share.
struct Window : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    // Takes the place of the desktop: it records the programs started and the files opened. As a
    // member of the derived type it would be destroyed before the form in the base, which still
    // refers to it, so the destructor resets the form first.
    RecordingShell shell;

    /// A started program: its replacement file and work folder in home, an empty current
    /// folder, so the start-up lists nothing. Notepad is the editor unless a test says
    /// otherwise.
    /// usableWorkFolder false: a file stands where the work folder belongs.
    explicit Window(bool usableWorkFolder = true) {
        // Written before Create and Form_Load, so that the name "work" is already taken by a file
        // when the start-up comes to its work folder.
        if (!usableWorkFolder)
            home.WriteFile("work", "");
        Create();
        form->setShellServices(shell);
        form->Form_Load("");
        // Set after Form_Load, so that it replaces whatever editor the start-up chose on this
        // machine.
        state.editorName = "notepad";
    }
    // The window goes before the shell it was given.
    ~Window() { form.reset(); }

    QAction* Action(const char* name) const { return Find<QAction>(name); }
    // Both log entries carry the object name mnuOptLog and differ in their "index" property alone:
    // 0 logs finds, 1 logs replaces. A wrong index ends the whole test program, since there is no
    // action to return.
    QAction* OptLog(int index) const {
        for (QAction* action : form->findChildren<QAction*>(QStringLiteral("mnuOptLog"))) {
            if (action->property("index").toInt() == index)
                return action;
        }
        qFatal("no mnuOptLog %d", index);
    }
    /// Opens a menu as a click on its title does: its handler runs before it shows.
    void Open(const char* menu) const { Q_EMIT Find<QMenu>(menu)->aboutToShow(); }
    /// Lists the folder's files with the Dir command.
    void Dir(const std::string& folder) {
        // Listing goes through the file box, as for a user: the pattern is typed into Text1 and
        // command 2 reads it. The list is filled when cmd_Click returns, so callers look at it at
        // once.
        Find<zentrask::ui::TextBox>("Text1")->setText(Q(folder + "/*.*"));
        form->cmd_Click(2);
    }
    /// Lists the folder's files and makes the line of name current.
    void ListAndChoose(const std::string& folder, const QString& name) {
        Dir(folder);
        // A line is the name, a TAB and the size, so the name is compared as a prefix. Two files
        // that begin alike would both match, and none may match at all; either ends the test
        // program instead of choosing a wrong line. The name has to be given as the list shows it,
        // in lower case.
        QList<int> rows;
        for (int row = 0; row < List1()->count(); ++row) {
            if (List1()->text(row).startsWith(name))
                rows << row;
        }
        if (rows.size() != 1)
            qFatal("no single line for %s", qPrintable(name));
        List1()->setCurrentRow(rows.front());
    }
    /// Lists the folder and every folder below it.
    void DirWithSubfolders(const std::string& folder) {
        // The box stays checked, so a later Dir on the same window goes into subfolders too.
        Find<QCheckBox>("chkIncludeSubs")->setChecked(true);
        Dir(folder);
    }
    /// Finds text in the listed files and makes the last results line current.
    void FindAndChooseLastHit(const QString& text) {
        // Command 0 runs the find over the files listed before, so Dir has to come first. With no
        // hits the row would be -1, which stands for no current line.
        Find<zentrask::ui::TextBox>("Text2")->setText(text);
        form->cmd_Click(0);
        List2()->setCurrentRow(List2()->count() - 1);
    }
    // Dumps are numbered from 1 within a program: number 1 gives work/001.xls. The fixed "00" fits
    // numbers of one digit, which is as far as these cases go.
    std::string DumpPath(int number) const {
        return home.Join("work/00" + std::to_string(number) + ".xls");
    }
};

}  // namespace

// Qt Test runs the private slots one after another, and a slot that has a partner ending in _data
// once for each row of that table. A failed check returns from its slot, and the Window made there
// is then destroyed.
class Form1ToolsTest : public QObject {
    Q_OBJECT
  private slots:
    void optionsMenuAtStart();
    void convertEntryTogglesAngleCodes();
    void logEntryTogglesItsBitOnly_data();
    void logEntryTogglesItsBitOnly();
    void bothLogsGiveMaskThree();
    void findAllWithFindsLoggedWritesTheLog();
    void viewLogOpensTheLogMaximised();
    void deleteLogCannotBeChosenAndDeletes();
    void editCaptionsFollowTheCurrentLines_data();
    void editCaptionsFollowTheCurrentLines();
    void editorGetsThePathWithSpacesAsOneArgument();
    void resultsLineGivesScrivletItsPosition_data();
    void resultsLineGivesScrivletItsPosition();
    void editEntriesWithoutCurrentLineDoNothing();
    void editEntriesOpenTheFilesOfTheirLines();
    void editorThatCannotStartIsNamed();
    void editorNeverTakesAPathForAnOption();
    void resultsLineEditsTheFileItWasFoundIn();
    void realEditorStartsWithTheArgumentList();
    void realEditorThatIsMissingGivesTheSystemReason();
    void helpShowsTheFiveParagraphs();
    void dumpWritesTheTable_data();
    void dumpWritesTheTable();
    void refusedAnswerEndsTheDumpAndUsesTheNumber_data();
    void refusedAnswerEndsTheDumpAndUsesTheNumber();
    void dumpWithoutCurrentLineAsksNothing();
    void dumpOfAMissingFileReportsAndStillOpens();
    void dumpWithoutWorkFolderSaysSo();
    void commandLineTextQuotesSpacedWords();
    void editorCommandIsTakenApartIntoWords();
    void loggingWithoutAWorkFolderSaysWhyOnce();
};

// The marks are read after the menu's handler has run, as a user sees them: angle codes are
// converted from the start, and neither log is on.
void Form1ToolsTest::optionsMenuAtStart() {
    Window w;
    w.Open("mnuopt");
    QVERIFY(w.Action("mnuConvertHex")->isChecked());
    QVERIFY(!w.OptLog(0)->isChecked());
    QVERIFY(!w.OptLog(1)->isChecked());
    QCOMPARE(w.OptLog(0)->text(), QStringLiteral("Log &Finds"));
    QCOMPARE(w.OptLog(1)->text(), QStringLiteral("Log &Replaces"));
}

// State and mark are checked apart: the trigger has to change convertAngleCodes, and the next
// opening of the menu has to show that value in the mark.
void Form1ToolsTest::convertEntryTogglesAngleCodes() {
    Window w;
    w.Open("mnuopt");
    w.Action("mnuConvertHex")->trigger();
    QVERIFY(!w.state.convertAngleCodes);
    w.Open("mnuopt");
    QVERIFY(!w.Action("mnuConvertHex")->isChecked());
    w.Action("mnuConvertHex")->trigger();
    QVERIFY(w.state.convertAngleCodes);
    w.Open("mnuopt");
    QVERIFY(w.Action("mnuConvertHex")->isChecked());
}

// Finds are bit 1 and replaces bit 2 of the mask. The rows named "beside" start with the other bit
// set, so that a handler which assigns the mask instead of turning one bit over is caught: entry 0
// takes 2 to 3, and the second choice takes 3 back to 2.
void Form1ToolsTest::logEntryTogglesItsBitOnly_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("startMask");
    QTest::addColumn<int>("onceMask");
    QTest::newRow("finds from nothing") << 0 << 0 << 1;
    QTest::newRow("finds beside replaces") << 0 << 2 << 3;
    QTest::newRow("replaces from nothing") << 1 << 0 << 2;
    QTest::newRow("replaces beside finds") << 1 << 1 << 3;
}

void Form1ToolsTest::logEntryTogglesItsBitOnly() {
    QFETCH(int, index);
    QFETCH(int, startMask);
    QFETCH(int, onceMask);
    Window w;
    w.state.logMask = static_cast<int16_t>(startMask);
    // Chosen from the open menu, as the user does: the menu turns the mark over itself
    // before the handler runs.
    w.Open("mnuopt");
    w.OptLog(index)->trigger();
    QCOMPARE(int(w.state.logMask), onceMask);
    QVERIFY(w.OptLog(index)->isChecked());
    w.Open("mnuopt");
    w.OptLog(index)->trigger();
    QCOMPARE(int(w.state.logMask), startMask);
    QVERIFY(!w.OptLog(index)->isChecked());
}

// Here both bits are set through the menu, 1 and then 2, so that the second choice has to keep
// what the first one stored.
void Form1ToolsTest::bothLogsGiveMaskThree() {
    Window w;
    w.Open("mnuopt");
    w.OptLog(0)->trigger();
    w.Open("mnuopt");
    w.OptLog(1)->trigger();
    QCOMPARE(int(w.state.logMask), 3);
    w.Open("mnuopt");
    QVERIFY(w.OptLog(0)->isChecked());
    QVERIFY(w.OptLog(1)->isChecked());
}

void Form1ToolsTest::findAllWithFindsLoggedWritesTheLog() {
    Window w;
    w.home.WriteFile("data/a.txt", "abcab");
    w.Open("mnuopt");
    w.OptLog(0)->trigger();
    w.Dir(w.home.Join("data"));
    w.Find<zentrask::ui::TextBox>("Text2")->setText(QStringLiteral("b"));
    w.form->cmd_Click(0);

    // Read as Latin-1, where one byte is one character, so that no byte of the log is lost or
    // joined with its neighbour before the comparison.
    const QStringList lines =
        QString::fromLatin1(QByteArray::fromStdString(ReadFileBytes(w.state.logPath)))
            .split(QStringLiteral("\r\n"));
    // Three lines are written, one for the text and one for each of the two hits. The fourth part
    // is the empty text after the last line break, which shows that the log ends with a complete
    // line.
    QCOMPARE(lines.size(), 4);
    // The find bytes as the run searches for them: upper case when case is ignored.
    QCOMPARE(lines[0], QStringLiteral("find      B  "));
    // The path as the window shows it, and the window's bytes from each hit on.
    const QString found = QStringLiteral("found    ") + Q(w.form->dirCaption()) + "a.txt";
    // Positions count from 1: in "abcab" the b stands at 2 and 5. The bytes run from the hit to
    // the end of the file, four for the first hit and one for the second.
    QCOMPARE(lines[1], found + " 0000002:   b    c    a    b  ");
    QCOMPARE(lines[2], found + " 0000005:   b  ");
    QCOMPARE(lines[3], QString());
}

void Form1ToolsTest::viewLogOpensTheLogMaximised() {
    Window w;
    w.Open("mnuopt");
    w.Action("mnuOptViewLog")->trigger();
    const std::vector<std::string> expected = {w.state.logPath};
    QVERIFY(w.shell.opened() == expected);
    QVERIFY(w.dialogs.calls().empty());
}

void Form1ToolsTest::deleteLogCannotBeChosenAndDeletes() {
    Window w;
    w.Open("mnuopt");
    QVERIFY(!w.Action("mnuoptKillLog")->isEnabled());
    // Written under its full name but looked for through state.logPath below; the case proves a
    // deletion because both lead to the same file. The handler is called directly, since the entry
    // in the menu is disabled.
    w.home.WriteFile("work/zentrask.log.txt", "find      b  \r\n");
    w.form->mnuoptKillLog_Click();
    QVERIFY(!std::filesystem::exists(w.state.logPath));
    // A second deletion finds no file and says nothing.
    w.form->mnuoptKillLog_Click();
    QVERIFY(w.dialogs.calls().empty());
}

// The entry for the file line is "&Edit" and the one for the results line is "E&dit", each with
// its own mnemonic. Every row fixes both captions and whether the entries can be chosen, so that
// one current line cannot pass for the other.
void Form1ToolsTest::editCaptionsFollowTheCurrentLines_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("fileLine");  // the file of the current file line; "" for none
    QTest::addColumn<QString>("hitFile");   // the file of the current results line; "" for none
    QTest::addColumn<QString>("editCaption");
    QTest::addColumn<QString>("edit2Caption");
    QTest::addColumn<bool>("editEnabled");
    QTest::addColumn<bool>("edit2Enabled");
    QTest::newRow("notepad, both lines") << "notepad"
                                         << "sub/x.txt"
                                         << "sub/x.txt"
                                         << "&Edit sub/x.txt using notepad"
                                         << "E&dit sub/x.txt using notepad" << true << true;
    // Just the results entry gets " -p", because a hit has a position and a line of the file list
    // has none.
    QTest::newRow("scrivlet takes the position")
        << "scrivlet"
        << "sub/x.txt"
        << "sub/x.txt"
        << "&Edit sub/x.txt using scrivlet"
        << "E&dit sub/x.txt using scrivlet -p" << true << true;
    QTest::newRow("no lines: two spaces, nothing to choose")
        << "notepad"
        << ""
        << ""
        << "&Edit  using notepad"
        << "E&dit  using notepad" << false << false;
    QTest::newRow("results line only") << "notepad"
                                       << ""
                                       << "a.bin"
                                       << "&Edit  using notepad"
                                       << "E&dit a.bin using notepad" << false << true;
    // In the text of an action a single ampersand marks the mnemonic, so the one in r&d.txt has to
    // be doubled to be seen.
    QTest::newRow("ampersand in a name shows as itself") << "notepad"
                                                         << "r&d.txt"
                                                         << ""
                                                         << "&Edit r&&d.txt using notepad"
                                                         << "E&dit  using notepad" << true << false;
}

void Form1ToolsTest::editCaptionsFollowTheCurrentLines() {
    QFETCH(QString, editor);
    QFETCH(QString, fileLine);
    QFETCH(QString, hitFile);
    QFETCH(QString, editCaption);
    QFETCH(QString, edit2Caption);
    QFETCH(bool, editEnabled);
    QFETCH(bool, edit2Enabled);
    Window w;
    w.state.editorName = Bytes(editor);
    if (!fileLine.isEmpty())
        w.home.WriteFile("data/" + Bytes(fileLine), "ab");
    // The run looks for x, which no other content here holds. Where both columns name sub/x.txt,
    // this write replaces the "ab" from before, and one file serves both lines.
    if (!hitFile.isEmpty())
        w.home.WriteFile("data/" + Bytes(hitFile), "abx");
    w.DirWithSubfolders(w.home.Join("data"));
    if (!hitFile.isEmpty())
        w.FindAndChooseLastHit(QStringLiteral("x"));
    // Row 0 is the wanted file because no row of the table names two different files. It is set
    // after the find, so that a current line left by the earlier steps does not count; -1 takes
    // the current line away.
    w.List1()->setCurrentRow(fileLine.isEmpty() ? -1 : 0);
    w.Open("mnuFile");
    QCOMPARE(w.Action("mnuEdit")->text(), editCaption);
    QCOMPARE(w.Action("mnuEdit2")->text(), edit2Caption);
    QCOMPARE(w.Action("mnuEdit")->isEnabled(), editEnabled);
    QCOMPARE(w.Action("mnuEdit2")->isEnabled(), edit2Enabled);
    // The dump works on the current line of the file list, so it is enabled together with mnuEdit
    // and not with mnuEdit2.
    QCOMPARE(w.Action("mnuDumpInt4")->isEnabled(), editEnabled);
}

void Form1ToolsTest::editorGetsThePathWithSpacesAsOneArgument() {
    Window w;
    // The list shows this name in lower case, but the editor has to get the name as it is on disk.
    // The text of the line therefore cannot serve as the path, and the blanks must not split it in
    // two.
    const std::string path = w.home.WriteFile("my data/Big Notes.TXT", "text");
    w.ListAndChoose(w.home.Join("my data"), QStringLiteral("big notes.txt"));
    w.Open("mnuFile");
    w.Action("mnuEdit")->trigger();
    QCOMPARE(w.shell.started().size(), size_t(1));
    QCOMPARE(Q(w.shell.started()[0].program), QStringLiteral("notepad"));
    QVERIFY(w.shell.started()[0].arguments == std::vector<std::string>{path});
    QVERIFY(w.dialogs.calls().empty());
}

void Form1ToolsTest::resultsLineGivesScrivletItsPosition_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("beside");  // the program started is the one beside this one
    QTest::addColumn<QStringList>("after");
    QTest::newRow("scrivlet") << "scrivlet" << true << QStringList{"-p", "1234"};
    QTest::newRow("notepad passes no position") << "notepad" << false << QStringList{};
    // The editor's name is compared with regard to case: "Scrivlet" is started under that name
    // like any other editor and gets no position.
    QTest::newRow("scrivlet only when exactly so") << "Scrivlet" << false << QStringList{};
}

void Form1ToolsTest::resultsLineGivesScrivletItsPosition() {
    QFETCH(QString, editor);
    QFETCH(bool, beside);
    QFETCH(QStringList, after);
    Window w;
    w.state.editorName = Bytes(editor);
    // 1233 dots put the hit at position 1234, counted from 1. The results line pads it to nine
    // digits, 000001234, while the editor gets the bare number 1234.
    const std::string path = w.home.WriteFile("data/sub/a b.bin", std::string(1233, '.') + "hit");
    w.DirWithSubfolders(w.home.Join("data"));
    w.FindAndChooseLastHit(QStringLiteral("hit"));
    QCOMPARE(w.Lines(2), QStringList{QStringLiteral("sub/a b.bin\t000001234")});
    w.Open("mnuFile");
    w.Action("mnuEdit2")->trigger();
    QCOMPARE(w.shell.started().size(), size_t(1));
    const ProgramStart& start = w.shell.started()[0];
    const QString program = beside ? QCoreApplication::applicationDirPath() + "/scrivlet" : editor;
    QCOMPARE(Q(start.program), program);
    QStringList arguments;
    for (const std::string& argument : start.arguments)
        arguments << Q(argument);
    // The path comes first and the position after it.
    QCOMPARE(arguments, QStringList{Q(path)} + after);
}

void Form1ToolsTest::editEntriesWithoutCurrentLineDoNothing() {
    Window w;
    w.home.WriteFile("data/a.txt", "x");
    w.Dir(w.home.Join("data"));
    w.FindAndChooseLastHit(QStringLiteral("x"));
    // Both lists are filled at this point, so the case shows that the current line decides, not
    // whether there are lines. The handlers are called directly because a disabled entry would
    // never reach them.
    w.List1()->setCurrentRow(-1);
    w.List2()->setCurrentRow(-1);
    w.form->mnuEdit_Click();
    w.form->mnuEdit2_Click();
    QVERIFY(w.shell.started().empty());
    QVERIFY(w.dialogs.calls().empty());
}

void Form1ToolsTest::editEntriesOpenTheFilesOfTheirLines() {
    Window w;
    // A name that is no text of the locale shows through Latin-1; its lines still lead to it.
    const std::string path = w.home.WriteFile("data/Caf\xe9.BIN", "x");
    w.Dir(w.home.Join("data"));
    w.Find<zentrask::ui::TextBox>("Text2")->setText(QStringLiteral("x"));
    w.form->cmd_Click(0);
    QCOMPARE(w.List2()->count(), 1);
    w.List1()->setCurrentRow(0);
    {
        // The current line only: the viewer does not open.
        const QSignalBlocker blocker(w.List2());
        w.List2()->setCurrentRow(0);
    }
    w.Open("mnuFile");
    w.Action("mnuEdit")->trigger();
    w.Action("mnuEdit2")->trigger();
    QCOMPARE(w.shell.started().size(), size_t(2));
    // Both entries have to pass the bytes of the name on disk, with its capitals and the byte that
    // is no UTF-8; neither can be had back from the text shown.
    for (const ProgramStart& start : w.shell.started())
        QVERIFY(start.arguments == std::vector<std::string>{path});
}

void Form1ToolsTest::editorThatCannotStartIsNamed() {
    Window w;
    const std::string path = w.home.WriteFile("my data/a.txt", "text");
    w.ListAndChoose(w.home.Join("my data"), QStringLiteral("a.txt"));
    w.shell.FailStarts(Error{2, "No such file or directory"});
    w.Open("mnuFile");
    w.Action("mnuEdit")->trigger();
    // The command is shown as one line, in which a word with a blank is quoted: the path is,
    // because of "my data", and notepad is not. The system's reason follows on a line of its own.
    QCOMPARE(w.dialogs.messages(), std::vector<std::string>{"Cannot start notepad \"" + path +
                                                            "\"\r\nNo such file or directory"});
}

void Form1ToolsTest::editorNeverTakesAPathForAnOption() {
    using zentrask::ui::EditorCommand;
    // A relative path gets "./" in front, so that its first character cannot be a dash.
    QVERIFY(EditorCommand({"notepad"}, "-rf.txt", std::nullopt, "").arguments ==
            std::vector<std::string>{"./-rf.txt"});
    // The prefix is added to sub/-p as well, although that does not begin with a dash. The "-p"
    // and "7" behind the path are meant as options and stay as they are.
    QVERIFY(EditorCommand({"scrivlet"}, "sub/-p", 7, "").arguments ==
            (std::vector<std::string>{"./sub/-p", "-p", "7"}));
    // An absolute path begins with a slash, so it is passed on unchanged.
    QVERIFY(EditorCommand({"notepad"}, "/d/-x.txt", std::nullopt, "").arguments ==
            std::vector<std::string>{"/d/-x.txt"});
}

// The results line's name stops at the first TAB of the file's name, where another file's name
// ends: the editor still gets the file the hit was found in.
void Form1ToolsTest::resultsLineEditsTheFileItWasFoundIn() {
    Window w;
    // Holds no "yes", so the one hit is in the file with the TAB. An editor started from the shown
    // name would get this file instead.
    w.home.WriteFile("data/tab", "no");
    const std::string tabbed = w.home.WriteFile("data/tab\tName.txt", "yes");
    w.Dir(w.home.Join("data"));
    w.form->FindInFiles("yes", false);
    QCOMPARE(w.List2()->count(), 1);
    w.List2()->setCurrentRow(0);
    w.form->mnuEdit2_Click();
    QCOMPARE(w.shell.started().size(), size_t(1));
    QVERIFY(w.shell.started()[0].arguments == std::vector<std::string>{tabbed});
}

void Form1ToolsTest::realEditorStartsWithTheArgumentList() {
    Window w;
    const std::string record = w.home.Join("arguments.txt");
    // A file name that a shell would take for two words and a command.
    const std::string path = w.home.WriteFile("my data/a b;touch x.txt", "text");
    // The script writes the number of its arguments and then each one on a line of its own. It
    // writes to a second name and moves the file when done, so that the record, once it exists, is
    // complete.
    const std::string editor = w.home.WriteFile(
        "bin/my editor", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + ".part'\nmv '" +
                             record + ".part' '" + record + "'\n");
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    // Quoted, as in $EDITOR: the editor's command is taken apart into words.
    w.state.editorName = '"' + editor + '"';
    zentrask::ui::QtShellServices desktop;
    w.form->setShellServices(desktop);
    w.ListAndChoose(w.home.Join("my data"), QStringLiteral("a b;touch x.txt"));
    w.form->mnuEdit_Click();
    // The editor runs as a process of its own and mnuEdit_Click does not wait for it, so the
    // record is polled for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(record), 10000);
    // The count 1 is what shows that the name with its blank and semicolon arrived as one
    // argument; the path alone could have been put together from several.
    QCOMPARE(Q(ReadFileBytes(record)), Q("1\n" + path + "\n"));
    QVERIFY(!std::filesystem::exists(w.home.Join("my data/x")));
    QVERIFY(w.dialogs.calls().empty());
}

void Form1ToolsTest::realEditorThatIsMissingGivesTheSystemReason() {
    Window w;
    const std::string path = w.home.WriteFile("data/a.txt", "text");
    const std::string missing = w.home.Join("no editor here");
    w.state.editorName = '"' + missing + '"';
    zentrask::ui::QtShellServices desktop;
    w.form->setShellServices(desktop);
    w.ListAndChoose(w.home.Join("data"), QStringLiteral("a.txt"));
    w.form->mnuEdit_Click();
    // Checked right after the click, without waiting: a start that fails has to be reported before
    // mnuEdit_Click returns.
    QCOMPARE(w.dialogs.messages().size(), size_t(1));
    const QString message = Q(w.dialogs.messages()[0]);
    // The missing program is quoted for its blanks. The path is expected bare, which holds as long
    // as the test's own folder has no blank in its path.
    QVERIFY2(message.startsWith(Q("Cannot start \"" + missing + "\" " + path + "\r\n")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("No such file or directory")), qPrintable(message));
}

void Form1ToolsTest::helpShowsTheFiveParagraphs() {
    Window w;
    w.Action("mnuHelp")->trigger();
    // Compared byte for byte, with the blanks before some of the line breaks, so a change of the
    // help text has to be made here as well.
    const std::string expected =
        "Zentrask by the Zentrask developers allows simple but effective direct batch editing of "
        "binary or ASCII files.\r\n\r\n"
        "To indicate non-ASCII code, use standard WEB hexidecimal notation: \r\n\r\n"
        "%0D is <CR>, %0A is <LF>, so %0D%0A is <CR><LF>\r\n\r\n"
        "SHIFT-CLICK or CTRL-CLICK on the first list selects specific files to modify. \r\n\r\n"
        "Double-Clicking on either list allows editing of the file.";
    QCOMPARE(w.dialogs.messages(), std::vector<std::string>{expected});
    const ScriptedDialogs::Call& call = w.dialogs.calls().front();
    QVERIFY(call.buttons == zentrask::core::Buttons::kOk);
    QCOMPARE(call.title, std::string());
}

void Form1ToolsTest::dumpWritesTheTable_data() {
    // A table line is the line number between two blanks, then a TAB before each column, then CR
    // LF. Values are signed with the low byte first: ff ff ff ff is -1. The inputs hold zero
    // bytes, so their lengths are given; without them QByteArray would stop at the first zero.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QByteArray>("table");
    // The value cut by the end of the file is left empty; its line keeps its columns.
    QTest::newRow("10 bytes, size 4, 1 column")
        << QByteArray("\x01\x00\x00\x00\xff\xff\xff\xff\x10\x00", 10) << "4"
        << "1" << QByteArray(" 1 \t1\r\n 2 \t-1\r\n 3 \t\r\n");
    // Three values fill one line of two columns and half of the next. The second line still gets
    // the TAB of its missing value, so that the lines keep the same number of columns.
    QTest::newRow("6 bytes, size 2, 2 columns") << QByteArray("\x01\x00\xff\xff\x10\x00", 6) << "2"
                                                << "2" << QByteArray(" 1 \t1\t-1\r\n 2 \t16\t\r\n");
    // Eight bytes give two values and not one: 01 00 00 00 is 1, and 00 00 01 00 is 65536.
    QTest::newRow("size 8 reads 4-byte values")
        << QByteArray("\x01\x00\x00\x00\x00\x00\x01\x00", 8) << "8"
        << "2" << QByteArray(" 1 \t1\t65536\r\n");
    QTest::newRow("empty file") << QByteArray() << "4"
                                << "1" << QByteArray();
}

void Form1ToolsTest::dumpWritesTheTable() {
    QFETCH(QByteArray, input);
    QFETCH(QString, size);
    QFETCH(QString, columns);
    QFETCH(QByteArray, table);
    Window w;
    w.home.WriteFile("data/in.bin", input.toStdString());
    w.ListAndChoose(w.home.Join("data"), QStringLiteral("in.bin"));
    // The answers are taken in the order of the questions, the size first and then the columns.
    w.dialogs.QueueInput(Bytes(size));
    w.dialogs.QueueInput(Bytes(columns));
    w.Open("mnuFile");
    QVERIFY(w.Action("mnuDumpInt4")->isEnabled());
    w.Action("mnuDumpInt4")->trigger();

    const std::string out = w.DumpPath(1);
    QCOMPARE(QByteArray::fromStdString(ReadFileBytes(out)), table);
    // The row with the empty file expects no table lines, yet a file has to be made; this checks
    // that apart from the contents.
    QVERIFY(std::filesystem::exists(out));
    const auto& calls = w.dialogs.calls();
    // Two questions and the closing message.
    QCOMPARE(calls.size(), size_t(3));
    QCOMPARE(calls[0].text, std::string("Integer size (2 or 4)?"));
    QCOMPARE(calls[0].defaultText, std::string("4"));
    QCOMPARE(calls[0].title, std::string());
    QCOMPARE(calls[1].text, std::string("How many columns of integers?"));
    QCOMPARE(calls[1].defaultText, std::string("1"));
    QCOMPARE(w.dialogs.messages(), std::vector<std::string>{"File " + out + " was created."});
    const std::vector<std::string> expected = {out};
    QVERIFY(w.shell.opened() == expected);
}

// The size and the number of columns have to fit a signed 16-bit number, whose largest value is
// 32767; 32768 is the first one beyond it. The rows with one answer end at the first question,
// those with two at the second.
void Form1ToolsTest::refusedAnswerEndsTheDumpAndUsesTheNumber_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("size cancelled") << QStringList{""};
    QTest::newRow("size 0") << QStringList{"0"};
    QTest::newRow("size not a number") << QStringList{"four"};
    QTest::newRow("size beyond 16 bits") << QStringList{"40000"};
    QTest::newRow("columns cancelled") << QStringList{"4", ""};
    QTest::newRow("columns 0") << QStringList{"4", "0"};
    QTest::newRow("columns negative") << QStringList{"4", "-3"};
    QTest::newRow("columns beyond 16 bits") << QStringList{"4", "32768"};
}

void Form1ToolsTest::refusedAnswerEndsTheDumpAndUsesTheNumber() {
    QFETCH(QStringList, answers);
    Window w;
    w.home.WriteFile("data/in.bin", std::string("\x07\x00", 2));
    w.ListAndChoose(w.home.Join("data"), QStringLiteral("in.bin"));
    for (const QString& answer : answers)
        w.dialogs.QueueInput(Bytes(answer));
    w.form->mnuDumpInt4_Click();
    // The queue has to be used up, which shows that the dump got as far as the question whose
    // answer it refuses.
    QVERIFY(w.dialogs.exhausted());
    QVERIFY(w.dialogs.messages().empty());
    QVERIFY(w.shell.opened().empty());
    QVERIFY(!std::filesystem::exists(w.DumpPath(1)));

    // The refused dump has already taken number 1, so this one writes 002.xls and 001.xls never
    // comes to be. The bytes 07 00, read with size 2, give the single value 7.
    w.dialogs.QueueInput("2");
    w.dialogs.QueueInput("1");
    w.form->mnuDumpInt4_Click();
    QCOMPARE(ReadFileBytes(w.DumpPath(2)), std::string(" 1 \t7\r\n"));
    QVERIFY(!std::filesystem::exists(w.DumpPath(1)));
}

void Form1ToolsTest::dumpWithoutCurrentLineAsksNothing() {
    Window w;
    w.form->mnuDumpInt4_Click();
    QVERIFY(w.dialogs.calls().empty());
    QVERIFY(w.shell.opened().empty());
    // No number was used.
    w.home.WriteFile("data/in.bin", std::string("\x07\x00", 2));
    // Unlike a refused answer, a dump without a current line ends before a number is taken, so the
    // next one still writes 001.xls.
    w.ListAndChoose(w.home.Join("data"), QStringLiteral("in.bin"));
    w.dialogs.QueueInput("2");
    w.dialogs.QueueInput("1");
    w.form->mnuDumpInt4_Click();
    QVERIFY(std::filesystem::exists(w.DumpPath(1)));
}

void Form1ToolsTest::dumpOfAMissingFileReportsAndStillOpens() {
    Window w;
    const std::string in = w.home.WriteFile("data/in.bin", "abcd");
    w.ListAndChoose(w.home.Join("data"), QStringLiteral("in.bin"));
    // Removed after listing, so the line is still current and the questions are asked; the failure
    // comes when the file is read.
    std::filesystem::remove(in);
    w.dialogs.QueueInput("4");
    w.dialogs.QueueInput("1");
    w.form->mnuDumpInt4_Click();
    QCOMPARE(w.dialogs.messages().size(), size_t(1));
    QVERIFY2(Q(w.dialogs.messages()[0]).contains(QStringLiteral("No such file or directory")),
             w.dialogs.messages()[0].c_str());
    QVERIFY(!std::filesystem::exists(w.DumpPath(1)));
    // The shell is asked all the same: an older file of that name may open.
    const std::vector<std::string> expected = {w.DumpPath(1)};
    QVERIFY(w.shell.opened() == expected);
}

void Form1ToolsTest::dumpWithoutWorkFolderSaysSo() {
    Window w(false);
    w.home.WriteFile("data/in.bin", "abcd");
    w.ListAndChoose(w.home.Join("data"), QStringLiteral("in.bin"));
    w.form->mnuDumpInt4_Click();
    QCOMPARE(w.dialogs.messages(),
             std::vector<std::string>{"Cannot dump: the work folder " + w.home.Join("work") +
                                      " cannot be used."});
    // The one call is the message itself: without a work folder the dump stops before it asks for
    // size or columns.
    QCOMPARE(w.dialogs.calls().size(), size_t(1));
    QVERIFY(w.shell.opened().empty());
}

void Form1ToolsTest::commandLineTextQuotesSpacedWords() {
    using zentrask::ui::CommandLineText;
    // No word here holds a blank, so nothing is quoted. In the next case both words do, and each
    // gets its own quotes.
    QCOMPARE(CommandLineText({"scrivlet", {"/data/sub/a.bin", "-p", "1234"}}),
             std::string("scrivlet /data/sub/a.bin -p 1234"));
    QCOMPARE(CommandLineText({"/opt/my tools/ed", {"/my data/a.bin"}}),
             std::string("\"/opt/my tools/ed\" \"/my data/a.bin\""));
}

void Form1ToolsTest::editorCommandIsTakenApartIntoWords() {
    // As $EDITOR: words split at spaces, quotes keep a word whole, and no shell reads it.
    Window w;
    const std::string path = w.home.WriteFile("my data/a b.txt", "text");
    w.ListAndChoose(w.home.Join("my data"), QStringLiteral("a b.txt"));
    w.state.editorName = "my-ed --new-window \"two words\" \";touch x\"";
    w.form->mnuEdit_Click();
    QCOMPARE(w.shell.started().size(), size_t(1));
    QCOMPARE(w.shell.started()[0].program, std::string("my-ed"));
    // The quotes are gone and the words they held are whole. The editor's own arguments keep their
    // order and the path comes last, still one word; the semicolon is plain text, since no shell
    // sees it.
    QVERIFY(w.shell.started()[0].arguments ==
            (std::vector<std::string>{"--new-window", "two words", ";touch x", path}));
}

void Form1ToolsTest::loggingWithoutAWorkFolderSaysWhyOnce() {
    Window w(false);
    w.Open("mnuopt");
    w.OptLog(0)->trigger();
    QCOMPARE(w.dialogs.messages().size(), size_t(1));
    const QString message = Q(w.dialogs.messages()[0]);
    // The system's reason follows in the brackets and is left out of the comparison.
    QVERIFY2(message.startsWith(Q("Nothing will be logged: the work folder " + w.home.Join("work") +
                                  " cannot be used (")),
             qPrintable(message));
    // Switched off, on again, and the other log: nothing more is said.
    for (int index : {0, 0, 1}) {
        // Together with the choice before the loop the mask goes from 1 to 0, back to 1 and then
        // to 3, so logging is switched on three times and the message still stands alone.
        w.Open("mnuopt");
        w.OptLog(index)->trigger();
    }
    QCOMPARE(w.dialogs.messages().size(), size_t(1));
    // The marks can be set even though there is nowhere to log to: the entries keep working as
    // switches.
    QCOMPARE(w.state.logMask, int16_t(3));
}

// Supplies main with the application object that has to exist before a widget is made. The moc
// file is included after it because the class with Q_OBJECT is declared in a source file, not in a
// header.
QTEST_MAIN(Form1ToolsTest)
#include "form1_tools_test.moc"
