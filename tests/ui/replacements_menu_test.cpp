// The Replacements menu of the main window over replacement files of every size, and what
// its run-all commands tell.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QtTest>

#include "support/scripted_dialogs.h"
#include "ui_support.h"

using zentrask::testing::ReadFileBytes;

namespace {

struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    /// Starts the program over a script of the given lines, opened as the replacement file.
    explicit Program(const std::string& lines) {
        Create();
        form->Form_Load("");
        script = home.WriteFile("script.ini", "[Replacements]\r\n" + lines);
        dialogs.QueueFile(script);
        form->mnuOpenRepFile_Click();
    }
    QMenu* Menu() const { return Find<QMenu>("mnuRepl"); }
    static QStringList Captions(const QMenu* menu) {
        QStringList captions;
        for (QAction* action : menu->actions()) {
            if (action->isVisible()) {
                captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
            }
        }
        return captions;
    }
    std::string script;
};

std::string Entries(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += "E" + std::to_string(i) + "=f" + std::to_string(i) + "==>r\r\n";
    }
    return lines;
}

QStringList Names(int first, int end) {
    QStringList names;
    for (int i = first; i < end; ++i) {
        names << QStringLiteral("E%1").arg(i);
    }
    return names;
}

const QStringList kCommands = {"-", "&New", "Replace &All of the Above", "Find &All of the Above"};

}  // namespace

class ReplacementsMenuTest : public QObject {
    Q_OBJECT
  private slots:
    void everyEntryAndTheCommandsAreInTheMenu();
    void aLongMenuGroupsItsEntriesInSubmenus();
    void runAllPassesOverEmptyEntriesAndSaysWhich();
    void everyLoadOfTheMenuEmptiesTheResultsList();
};

// With more than 101 entries the menu lost its separator, New and both run-all commands.
void ReplacementsMenuTest::everyEntryAndTheCommandsAreInTheMenu() {
    Program p(Entries(150));
    QCOMPARE(p.dialogs.messages().back(), "150 replacements loaded from " + p.script + ".");
    QCOMPARE(Program::Captions(p.Menu()), Names(0, 150) + kCommands);

    p.Menu()->actions().at(149)->trigger();
    QCOMPARE(p.Text(2)->text(), QStringLiteral("f149"));
    p.dialogs.QueueInput("");
    p.Menu()->actions().at(151)->trigger();  // New
    QCOMPARE(p.dialogs.calls().back().defaultText, std::string("E149"));
}

void ReplacementsMenuTest::aLongMenuGroupsItsEntriesInSubmenus() {
    Program p(Entries(1200));
    const QStringList groups = {"Entries 1 to 500", "Entries 501 to 1000", "Entries 1001 to 1200"};
    QCOMPARE(Program::Captions(p.Menu()), groups + kCommands);

    QMenu* last = p.Menu()->actions().at(3)->menu();
    QVERIFY(last != nullptr);
    QVERIFY(last->isEmpty());
    emit last->aboutToShow();
    emit last->aboutToShow();
    QCOMPARE(Program::Captions(last), Names(1000, 1200));
    last->actions().at(199)->trigger();
    QCOMPARE(p.Text(2)->text(), QStringLiteral("f1199"));
    QCOMPARE(p.form->currentEntryName(), std::string("E1199"));

    QMenu* first = p.Menu()->actions().at(1)->menu();
    QVERIFY(first != nullptr);
    emit first->aboutToShow();
    first->actions().at(0)->trigger();
    QCOMPARE(p.Text(2)->text(), QStringLiteral("f0"));

    // A reload into a short file gives a flat menu again.
    p.dialogs.QueueFile(p.home.WriteFile("short.ini", "[Replacements]\r\nOnly=o==>p\r\n"));
    p.form->mnuOpenRepFile_Click();
    QCOMPARE(Program::Captions(p.Menu()), QStringList({"Only"}) + kCommands);
    QVERIFY(p.Menu()->actions().at(0)->isVisible());
    p.Menu()->actions().at(0)->trigger();
    QCOMPARE(p.Text(2)->text(), QStringLiteral("o"));
}

// The first entry with an empty value was taken for the end of the list: the entries after it
// never ran, and nothing said so.
void ReplacementsMenuTest::runAllPassesOverEmptyEntriesAndSaysWhich() {
    Program p("One=a==>A\r\nGap=\r\nTwo=b==>B\r\nHole=\r\nThree=c==>C\r\n");
    const std::string file = p.files.WriteFile("t.txt", "abc");
    p.Text(1)->setText(QString::fromStdString(p.files.Join("*.txt")));
    p.form->cmd_Click(2);
    const int replaceAll =
        static_cast<int>(Program::Captions(p.Menu()).indexOf("Replace &All of the Above"));
    p.Menu()->actions().at(replaceAll)->trigger();
    QCOMPARE(ReadFileBytes(file), std::string("ABC"));
    QCOMPARE(p.form->currentEntryName(), std::string("Three"));
    QCOMPARE(p.Find<QLabel>("Label5")->text(),
             QStringLiteral("1; entries with an empty value skipped: Gap, Hole"));
}

// A load of the menu empties the results list: opening a file, and storing an entry, which
// loads the file again; a store that stores nothing leaves the list as it is.
void ReplacementsMenuTest::everyLoadOfTheMenuEmptiesTheResultsList() {
    Program p(Entries(2));
    p.Text(2)->setText(QStringLiteral("f"));
    p.List2()->addItem(QStringLiteral("a.txt\t000000001"));
    p.dialogs.QueueFile(p.script);
    p.form->mnuOpenRepFile_Click();
    QCOMPARE(p.List2()->count(), 0);

    QAction* newItem = p.Menu()->actions().at(3);
    QCOMPARE(newItem->text(), QStringLiteral("&New"));

    p.List2()->addItem(QStringLiteral("a.txt\t000000001"));
    p.dialogs.QueueInput("");
    newItem->trigger();
    QCOMPARE(p.List2()->count(), 1);

    p.dialogs.QueueInput("Stored");
    newItem->trigger();
    QVERIFY(Program::Captions(p.Menu()).contains(QStringLiteral("Stored")));
    QCOMPARE(p.List2()->count(), 0);
}

QTEST_MAIN(ReplacementsMenuTest)
#include "replacements_menu_test.moc"
