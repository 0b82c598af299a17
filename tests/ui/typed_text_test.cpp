// Text typed into the Find and Replace boxes stands for its bytes in the locale's encoding:
// found, replaced, stored and recalled as those bytes, and refused when the encoding cannot
// hold a character.
#include <QCheckBox>
#include <QLabel>
#include <QtTest>
#include <memory>

#include "platform/ini_profile.h"
#include "platform/locale_encoding.h"
#include "support/scoped_locale.h"
#include "ui_support.h"

using zentrask::testing::ReadFileBytes;
using zentrask::testing::ScopedLocale;

namespace {

// The constructor already creates and loads the window, so each test switches the locale with a
// ScopedLocale before it builds a Program. Being declared later, the Program is also destroyed
// first, while that locale is still in force.
struct Program : zentrask::testing::ProgramFolders, zentrask::testing::MainWindow {
    Program() {
        Create();
        HandClock();
        form->Form_Load("");
    }
    /// The boxes as a user fills them, key by key.
    void Type(const QString& find, const QString& replace) {
        // Keys add to what a box already holds, so both boxes are emptied first; an empty argument
        // then leaves its box empty.
        Text(2)->clear();
        Text(3)->clear();
        TypeInto(Text(2), find);
        TypeInto(Text(3), replace);
    }
    /// One key event for each character, carrying the character as its text, as a keyboard
    /// with that letter sends it.
    static void TypeInto(QWidget* box, const QString& text) {
        // The key code is unknown on purpose: the box takes the character from the event's text.
        // The loop goes by UTF-16 units, so a character beyond U+FFFF would arrive as two halves;
        // the texts used here have none.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void Files(const std::string& pattern) {
        Text(1)->setText(QString::fromStdString(files.Join(pattern)));
        // Lists the files at once, so that a following run finds its lines in place.
        form->DirCommand();
    }
    std::string Entry(std::string_view name) const {
        return zentrask::platform::ReadProfileString("Replacements", name, "<none>", 1000,
                                                     home.Join("zentrask.ini"));
    }
};

// Positions:   1  2....6           7    8..9      10 11........18             19..........23
const std::string kSample = "?caf\xC3\xA9\xE9\xD1\x8F?<\xC3\xA9> %41<\xE9> A";

}  // namespace

class TypedTextTest : public QObject {
    Q_OBJECT
  private slots:
    void typedTextFindsTheBytesOfTheLocale_data();
    void typedTextFindsTheBytesOfTheLocale();
    void aStoredPairComesBackAsTheSameBytes();
    void aCharacterTheEncodingCannotHoldIsRefused();
    void anEntryThatIsNoTextIsNotRecalled();
};

// The rows search one sample that holds the same letters in both encodings, so the positions found
// tell which bytes the typed text became. Positions count bytes from 1, not characters.
void TypedTextTest::typedTextFindsTheBytesOfTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("results");
    const QString utf8 = QStringLiteral("C.UTF-8");
    const QString latin1 = QString::fromLatin1(zentrask::testing::kLatin1Locale);
    const auto lines = [](std::initializer_list<const char*> positions) {
        QStringList list;
        for (const char* position : positions)
            list << QStringLiteral("a.bin\t%1").arg(QLatin1String(position));
        return list;
    };
    QTest::newRow("UTF-8 letter of two bytes")
        << utf8 << QStringLiteral("caf\u00e9") << lines({"000000002"});
    // The letter becomes D1 8F, found at byte 8. Had it been turned into "?", the hits would be at
    // bytes 1 and 10.
    QTest::newRow("UTF-8 Cyrillic ya, never a question mark")
        << utf8 << QStringLiteral("\u044f") << lines({"000000008"});
    QTest::newRow("C locale taken as UTF-8")
        << QStringLiteral("C") << QStringLiteral("\u044f") << lines({"000000008"});
    // Only the pairs C3 A9 at bytes 5 and 12 match; the single E9 at bytes 7 and 20 is a different
    // byte string.
    QTest::newRow("UTF-8 e acute")
        << utf8 << QStringLiteral("\u00e9") << lines({"000000005", "000000012"});
    QTest::newRow("Latin-1 e acute is one byte")
        << latin1 << QStringLiteral("\u00e9") << lines({"000000007", "000000020"});
    // The first "<" three bytes before the first ">": an angle-code text, in which the percent
    // code stays literal; in Latin-1 the same characters are a percent text.
    QTest::newRow("UTF-8 angle rule counts bytes")
        << utf8 << QStringLiteral("<\u00e9> %41") << lines({"000000011"});
    // Here the letter is one byte and ">" stands only two bytes after "<", so "%41" is decoded to
    // "A" and the text matches from byte 19, where the sample has a real "A".
    QTest::newRow("Latin-1 angle rule counts bytes")
        << latin1 << QStringLiteral("<\u00e9> %41") << lines({"000000019"});
}

void TypedTextTest::typedTextFindsTheBytesOfTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QStringList, results);
    const ScopedLocale scoped(locale.toLatin1().constData());
    QVERIFY2(scoped.ok(), "the test set-up generates the Latin-1 locale");
    Program p;
    p.files.WriteFile("a.bin", kSample);
    p.Files("*.bin");
    p.Find<QCheckBox>("chkCase")->setChecked(true);
    p.Type(typed, QString());
    // Enter in the find box starts the find run, as it does for a user.
    QTest::keyClick(p.Text(2), Qt::Key_Return);
    QCOMPARE(p.Lines(2), results);
    // No message means that the encoding could hold each typed character.
    QVERIFY(p.dialogs.messages().empty());
}

void TypedTextTest::aStoredPairComesBackAsTheSameBytes() {
    for (const char* locale : {"C.UTF-8", zentrask::testing::kLatin1Locale}) {
        const ScopedLocale scoped(locale);
        QVERIFY(scoped.ok());
        Program p;
        // The file holds a letter in UTF-8 (D0 B4) and one in Latin-1 (E9). Each locale replaces
        // its own and must leave the other's bytes as they are, even where they are not valid text
        // in that locale.
        p.files.WriteFile("a.txt", "-\xD0\xB4-\xE9-");
        p.Files("*.txt");
        // Asked after the locale has been switched, so the answer belongs to this pass of the
        // loop.
        const QString find = zentrask::platform::LocaleIsUtf8() ? QStringLiteral("\u0434")
                                                                : QStringLiteral("\u00e9");
        p.Type(find, QStringLiteral("\u00fc"));
        p.form->cmd_Click(1);
        const std::string expected = zentrask::platform::LocaleIsUtf8()
                                         ? "-\xC3\xBC-\xE9-"   // d of Cyrillic by u umlaut
                                         : "-\xD0\xB4-\xFC-";  // e acute by u umlaut
        QCOMPARE(ReadFileBytes(p.files.Join("a.txt")), expected);
        // The replacement file holds the raw bytes of the locale on both sides of "==>", not a
        // fixed encoding.
        QCOMPARE(p.Entry("Previous"), zentrask::platform::LocaleIsUtf8()
                                          ? std::string("\xD0\xB4==>\xC3\xBC")
                                          : std::string("\xE9==>\xFC"));

        // Recalled, the entry fills the boxes with the same characters.
        p.Type(QString(), QString());
        // The index is looked up only now, because the run has put "Previous" into the menu.
        p.form->mnuRep_Click(p.MenuIndex(QStringLiteral("Previous")));
        QCOMPARE(p.Text(2)->text(), find);
        QCOMPARE(p.Text(3)->text(), QStringLiteral("\u00fc"));
    }
}

void TypedTextTest::aCharacterTheEncodingCannotHoldIsRefused() {
    const ScopedLocale scoped(zentrask::testing::kLatin1Locale);
    QVERIFY(scoped.ok());
    Program p;
    // The question marks are bait: a character silently turned into "?" would be found or written
    // here.
    p.files.WriteFile("a.txt", "a?b?");
    p.Files("*.txt");
    // Taken before the first attempt, so that each refused run can be shown to leave the entry
    // unchanged.
    const std::string stored = p.Entry("Previous");

    struct Case {
        QString find;
        QString replace;
        int command;
        const char* box;
    };
    // Each case puts the character in one box only. The euro sign is included because ISO-8859-1
    // has no place for it, although it is a common Western character.
    for (const Case& c : {Case{QStringLiteral("\u044f"), QString(), 0, "Find"},
                          Case{QStringLiteral("?"), QStringLiteral("\u044f"), 1, "Replace"},
                          Case{QStringLiteral("?"), QStringLiteral("\u20ac"), 1, "Replace"}}) {
        p.Type(c.find, c.replace);
        const size_t before = p.dialogs.messages().size();
        p.form->cmd_Click(c.command);
        QCOMPARE(p.dialogs.messages().size(), before + 1);
        const QString message = QString::fromStdString(p.dialogs.messages().back());
        // The message has to name the box, the character and the encoding. A find text of "?"
        // marks the cases in which the character to look for is in the replace box.
        QVERIFY2(message.contains(QLatin1String(c.box)) &&
                     message.contains(c.find == QStringLiteral("?") ? c.replace : c.find) &&
                     message.contains(QLatin1String("ISO-8859-1")),
                 qPrintable(message));
        // The refusal comes before any work: there are no hits, the file is untouched and nothing
        // is stored, although "?" in the find box would have matched twice.
        QCOMPARE(p.Lines(2), QStringList());
        QCOMPARE(ReadFileBytes(p.files.Join("a.txt")), std::string("a?b?"));
        QCOMPARE(p.Entry("Previous"), stored);
    }

    // New stores nothing either.
    p.Type(QStringLiteral("\u044f"), QString());
    p.form->mnuRep_Click(p.MenuIndex(QStringLiteral("&New")));
    QVERIFY(QString::fromStdString(p.dialogs.messages().back()).contains(QStringLiteral("\u044f")));
    QVERIFY(p.dialogs.exhausted());
}

void TypedTextTest::anEntryThatIsNoTextIsNotRecalled() {
    const ScopedLocale scoped("C.UTF-8");
    QVERIFY(scoped.ok());
    Program p;
    // In UTF-8 the byte E9 opens a sequence of three bytes, but "=" follows it, so Bad cannot be
    // shown as text. Good holds the same letter correctly encoded as C3 A9.
    const std::string script =
        p.home.WriteFile("other.ini", "[Replacements]\r\nBad=\xE9==>x\r\nGood=\xC3\xA9==>y\r\n");
    p.dialogs.QueueFile(script);
    p.form->mnuOpenRepFile_Click();
    // Known texts in both boxes make it visible if a refused recall empties or half fills them.
    p.Type(QStringLiteral("keep"), QStringLiteral("these"));
    p.form->mnuRep_Click(p.MenuIndex(QStringLiteral("Bad")));
    QCOMPARE(p.Text(2)->text(), QStringLiteral("keep"));
    QCOMPARE(p.Text(3)->text(), QStringLiteral("these"));
    QVERIFY(QString::fromStdString(p.dialogs.messages().back()).contains(QLatin1String("Bad")));
    // The refusal of one entry does not hinder the next: Good is recalled from the same file and
    // replaces both texts.
    p.form->mnuRep_Click(p.MenuIndex(QStringLiteral("Good")));
    QCOMPARE(p.Text(2)->text(), QStringLiteral("\u00e9"));
    QCOMPARE(p.Text(3)->text(), QStringLiteral("y"));
}

QTEST_MAIN(TypedTextTest)
#include "typed_text_test.moc"
