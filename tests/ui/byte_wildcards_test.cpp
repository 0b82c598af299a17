// Byte wildcards in the main window: the Options entry, runs, the refusal of a replace text
// that asks for more wildcards than its find text has, and entries stored with the option.
#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QtTest>

#include "core/app_state.h"
#include "core/dialogs.h"
#include "platform/ini_profile.h"
#include "support/scripted_dialogs.h"
#include "ui_support.h"

using zentrask::core::Answer;
using zentrask::testing::ReadFileBytes;

namespace {

// Split so that it is no trigraph.
constexpr const char* kAnyByteCell =
    "<?"
    "?>";

struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    Program() {
        Create();
        HandClock();
        form->Form_Load("");
    }

    void Files(const std::string& pattern) {
        Text(1)->setText(QString::fromStdString(files.Join(pattern)));
        form->cmd_Click(2);
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const auto& call : dialogs.calls()) {
            if (call.buttons == zentrask::core::Buttons::kYesNoCancelToAll) {
                texts.push_back(call.text);
            }
        }
        return texts;
    }
    static std::string Wildcard(const std::string& ini, std::string_view name) {
        return zentrask::platform::ReadProfileString("Wildcards", name, "<none>", 100, ini);
    }
};

}  // namespace

class ByteWildcardsTest : public QObject {
    Q_OBJECT
  private slots:
    void theOptionDecidesWhatTheTextsMean();
    void tooManyReplaceWildcardsTouchNoFile();
    void storedEntriesKeepTheirOption();
    void replaceAllAppliesEachEntrysOption();
};

void ByteWildcardsTest::theOptionDecidesWhatTheTextsMean() {
    Program p;
    QVERIFY(p.WildcardsEntry()->isCheckable());
    QVERIFY(!p.WildcardsEntry()->isChecked());
    QVERIFY(!p.state.byteWildcards);
    const std::string path = p.files.WriteFile("t.bin", "abc adc a%??c");
    p.Files("*.bin");

    // Off: the text is the literal "%??".
    p.SetBoxes("a%??c", "[%??]");
    p.form->cmd_Click(1);
    QCOMPARE(ReadFileBytes(path), std::string("abc adc [%??]"));

    // On: any byte, which the replace text keeps; asked about and logged in code cells.
    p.files.WriteFile("t.bin", "abc adc");
    p.ToggleWildcards();
    QVERIFY(p.state.byteWildcards);
    emit p.Find<QMenu>("mnuopt")->aboutToShow();
    QVERIFY(p.WildcardsEntry()->isChecked());
    p.state.logMask = zentrask::core::kLogFinds | zentrask::core::kLogReplaces;
    p.Find<QCheckBox>("chkAsk")->setChecked(true);
    p.dialogs.QueueAnswer(Answer::kYes);
    p.dialogs.QueueAnswer(Answer::kNo);
    p.form->cmd_Click(1);
    QVERIFY(p.dialogs.exhausted());
    QCOMPARE(ReadFileBytes(path), std::string("[b] adc"));
    const std::vector<std::string> questions = p.Questions();
    QCOMPARE(questions.size(), size_t{2});
    QVERIFY2(questions[0].find(kAnyByteCell) != std::string::npos, questions[0].c_str());
    const std::string log = ReadFileBytes(p.state.logPath);
    QVERIFY2(log.find(kAnyByteCell) != std::string::npos, log.c_str());
    // The matched bytes show in the lines of the hits; the one answered No is not "replaced".
    const size_t replaced = log.find("replaced ");
    QVERIFY2(replaced != std::string::npos, log.c_str());
    QVERIFY2(log.find("[    b    ]", replaced) != std::string::npos, log.c_str());
    QVERIFY2(log.find("replaced ", replaced + 1) == std::string::npos, log.c_str());
}

void ByteWildcardsTest::tooManyReplaceWildcardsTouchNoFile() {
    Program p;
    const std::string path = p.files.WriteFile("t.bin", "abc");
    p.Files("*.bin");
    p.ToggleWildcards();
    p.SetBoxes("a%??", "%??%4?");
    p.form->cmd_Click(1);
    QCOMPARE(ReadFileBytes(path), std::string("abc"));
    const std::vector<std::string> messages = p.dialogs.messages();
    QCOMPARE(messages.size(), size_t{1});
    QVERIFY2(messages[0].find("2 byte wildcards") != std::string::npos, messages[0].c_str());
    // A find writes nothing, so it is not refused.
    p.form->cmd_Click(0);
    QCOMPARE(p.Lines(2), QStringList({"t.bin\t000000001"}));
}

void ByteWildcardsTest::storedEntriesKeepTheirOption() {
    Program p;
    const std::string ini = p.home.Join("zentrask.ini");
    p.files.WriteFile("t.bin", "ab");
    p.Files("*.bin");

    // A run stores "Previous" with the option, and without it again.
    p.ToggleWildcards();
    p.SetBoxes("a%??", "");
    p.form->cmd_Click(0);
    QCOMPARE(Program::Wildcard(ini, "Previous"), std::string("1"));
    p.dialogs.QueueInput("Wild");
    p.form->mnuRep_Click(p.MenuIndex("&New"));
    QCOMPARE(Program::Wildcard(ini, "Wild"), std::string("1"));
    p.ToggleWildcards();
    p.form->cmd_Click(0);
    QCOMPARE(Program::Wildcard(ini, "Previous"), std::string("<none>"));
    // The menu holds the entries only, not the names of the other section.
    QCOMPARE(p.MenuCaptions(), QStringList({"Apple-To-PC", "Previous", "Wild", "-", "&New"}));

    // Recalling an entry sets the option it was stored with.
    p.form->mnuRep_Click(p.MenuIndex("Wild"));
    QVERIFY(p.state.byteWildcards);
    QVERIFY(p.WildcardsEntry()->isChecked());
    p.form->mnuRep_Click(p.MenuIndex("Previous"));
    QVERIFY(!p.state.byteWildcards);
    QVERIFY(!p.WildcardsEntry()->isChecked());

    // Stored again with the option off, the entry loses its line.
    p.dialogs.QueueInput("Wild");
    p.form->mnuRep_Click(p.MenuIndex("&New"));
    QCOMPARE(Program::Wildcard(ini, "Wild"), std::string("<none>"));
    QVERIFY2(ReadFileBytes(ini).find("Wild=1") == std::string::npos, ReadFileBytes(ini).c_str());
}

void ByteWildcardsTest::replaceAllAppliesEachEntrysOption() {
    Program p;
    const std::string path = p.files.WriteFile("t.bin", "a1c %??");
    const std::string script =
        p.home.WriteFile("script.ini",
                         "[Replacements]\r\nOne=a%?\?c==>X%?\?\r\nTwo=%?\?==>Y\r\n"
                         "[Wildcards]\r\nOne=1\r\n");
    p.dialogs.QueueFile(script);
    p.form->mnuOpenRepFile_Click();
    QCOMPARE(p.MenuCaptions(), QStringList({"One", "Two", "-", "&New", "Replace &All of the Above",
                                            "Find &All of the Above"}));
    p.Files("*.bin");
    p.form->mnuRep_Click(p.MenuIndex("Replace &All of the Above"));
    // One kept its matched byte; Two, stored without the option, replaced the literal text.
    QCOMPARE(ReadFileBytes(path), std::string("X1 Y"));
    QVERIFY(!p.state.byteWildcards);

    // An entry that asks for more wildcards than it finds stops the command before any run.
    p.files.WriteFile("t.bin", "a1c %??");
    const std::string bad =
        p.home.WriteFile("bad.ini",
                         "[Replacements]\r\nOne=a==>b\r\nTwo=%?\?==>%?\?%?\?\r\n"
                         "[Wildcards]\r\nTwo=1\r\n");
    p.dialogs.QueueFile(bad);
    p.form->mnuOpenRepFile_Click();
    p.Files("*.bin");
    p.form->mnuRep_Click(p.MenuIndex("Replace &All of the Above"));
    QCOMPARE(ReadFileBytes(path), std::string("a1c %??"));
    QVERIFY2(p.dialogs.messages().back().find("The entry Two: ") == 0,
             p.dialogs.messages().back().c_str());
}

QTEST_MAIN(ByteWildcardsTest)
#include "byte_wildcards_test.moc"
