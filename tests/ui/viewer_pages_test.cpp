// The viewer's pages on the offscreen platform over real files: every byte of a text page is
// shown and saved back as it was, and a save that would drop or misplace bytes is refused.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QTextBlock>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/app_state.h"
#include "support/scoped_locale.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "ui/form2.h"
#include "ui/page_text_box.h"
#include "ui/viewer_host.h"
#include "ui_support.h"
#include "viewer/opening.h"
#include "viewer/page_format.h"

using zentrask::core::AppState;
using zentrask::testing::ReadFileBytes;
using zentrask::testing::ScriptedDialogs;
using zentrask::testing::TempDir;
using zentrask::ui::Form2;
using zentrask::ui::PageTextBox;
using zentrask::viewer::ViewerState;
using namespace std::string_literals;
namespace core = zentrask::core;
namespace ui = zentrask::ui;

namespace {

/// A main window with no results and no run.
class QuietHost : public ui::ViewerHost {
  public:
    QRect HostGeometry() const override { return {0, 0, 300, 520}; }
    QWidget* HostWindow() override { return nullptr; }
    int ResultCount() const override { return 0; }
    int CurrentResult() const override { return -1; }
    void SelectResult(int) override {}
    void FindFromViewer(const std::string&) override {}
    bool IsBusy() const override { return false; }
    void RaiseHost() override {}
    void ExitProgram() override {}
};

struct Viewer {
    TempDir dir;
    AppState state;
    ViewerState view;
    ScriptedDialogs dialogs;
    zentrask::testing::SharedDialogs windowDialogs{dialogs};
    QuietHost host;
    std::unique_ptr<Form2> form;

    Viewer() {
        view.viewMode = core::kAutoDetect;
        form = std::make_unique<Form2>(state, view, windowDialogs, host, dir.path());
    }

    PageTextBox* Text1() const {
        return zentrask::testing::FindNamed<PageTextBox>(form.get(), "Text1");
    }
    QComboBox* Combo1() const {
        return zentrask::testing::FindNamed<QComboBox>(form.get(), "Combo1");
    }
    std::string Page() const { return Text1()->PageText(); }

    /// Opens the file (written with bytes) in mode from its first byte.
    std::string Open(const char* name, const std::string& bytes, int16_t mode) {
        const std::string path = dir.WriteFile(name, bytes);
        view.viewMode = mode;
        zentrask::viewer::PrepareFileOpening(view, path);
        form->Open();
        QCoreApplication::processEvents();
        return path;
    }
    /// Types text over the bytes [index, index + length) of the page.
    void Type(int64_t index, int64_t length, const QString& text) {
        Text1()->SetCaret(index, length);
        for (const QChar c : text) {
            // As a keyboard of the locale sends it: a key with its text, any character.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(Text1(), &press);
        }
    }
    void Save() { zentrask::testing::FindNamed<QAction>(form.get(), "mnuSave")->trigger(); }
};

}  // namespace

class ViewerPagesTest : public QObject {
    Q_OBJECT
  private slots:
    void textPageWithAZeroByteIsSavedWhole_data();
    void textPageWithAZeroByteIsSavedWhole();
    void textPagesDrawNoMissingGlyphBox();
    void textPagesShowLinesAndCharacters_data();
    void textPagesShowLinesAndCharacters();
    void savedLinesKeepTheirOwnEnds();
    void saveOfAChangedFileIsRefusedAndOffersToReload();
    void binaryPageThatWouldLoseBytesKeepsItsMode();
};

void ViewerPagesTest::textPageWithAZeroByteIsSavedWhole_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("zeroAt");
    QTest::newRow("Pure Text") << int{core::kPureText} << 256 << 100;
    QTest::newRow("Full Text") << int{core::kFullText} << 256 << 0;
    // The first 1000 bytes hold no zero, so AutoDetect takes the file for text.
    QTest::newRow("AutoDetect, zero at byte 1001") << int{core::kAutoDetect} << 1001 << 1000;
}

void ViewerPagesTest::textPageWithAZeroByteIsSavedWhole() {
    QFETCH(int, mode);
    QFETCH(int, size);
    QFETCH(int, zeroAt);
    std::string bytes;
    for (int i = 0; i < size; ++i) {
        bytes += static_cast<char>('a' + i % 26);
    }
    bytes[static_cast<size_t>(zeroAt)] = '\0';
    Viewer v;
    const std::string path = v.Open("zero.txt", bytes, static_cast<int16_t>(mode));
    QVERIFY(v.view.viewMode == core::kPureText || v.view.viewMode == core::kFullText);
    const std::string shown = v.Page();
    QCOMPARE(shown, bytes.substr(0, static_cast<size_t>(v.view.viewLength)));
    QVERIFY(v.view.viewLength > zeroAt);

    v.Type(0, 0, QStringLiteral("X"));
    v.Save();
    QCOMPARE(ReadFileBytes(path), "X" + bytes);
    QVERIFY(v.dialogs.calls().empty());
}

namespace {

/// The characters of the box's text that its font has no glyph for (a stand-in is drawn by
/// the box itself and is not among them).
QString MissingGlyphs(const PageTextBox& box) {
    const QFontMetrics metrics(box.font());
    QString missing;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat() ||
                it.fragment().charFormat().objectType() != QTextFormat::NoObject) {
                continue;
            }
            for (const char32_t c : it.fragment().text().toUcs4()) {
                if (c != U'\t' && !metrics.inFontUcs4(c)) {
                    missing += QString::fromUcs4(&c, 1);
                }
            }
        }
    }
    return missing;
}

/// The picture of the character at the page index of the box's first line.
QImage CellAt(PageTextBox& box, int64_t index) {
    box.SetCaret(index, 0);
    const QRect before = box.cursorRect();
    box.SetCaret(index + 1, 0);
    const QRect after = box.cursorRect();
    box.SetCaret(0, 0);
    const QImage page = box.viewport()->grab().toImage();
    return page.copy(
        QRect(QPoint(before.left() + 1, before.top()), QPoint(after.left(), before.bottom())));
}

bool HasInk(const QImage& image) {
    const QRgb ground = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void ViewerPagesTest::textPagesDrawNoMissingGlyphBox() {
    Viewer v;
    // Lines that end in LF look exactly like lines that end in CR LF.
    v.Open("crlf.txt", "one\r\ntwo\r\nthree", core::kPureText);
    const QImage crLfLines = v.Text1()->viewport()->grab().toImage();
    v.Open("lf.txt", "one\ntwo\nthree", core::kPureText);
    QCOMPARE(v.Page(), std::string("one\ntwo\nthree"));
    QCOMPARE(v.Text1()->blockCount(), 3);
    QCOMPARE(MissingGlyphs(*v.Text1()), QString());
    QCOMPARE(v.Text1()->viewport()->grab().toImage(), crLfLines);

    // The box the page font draws for a character it lacks.
    PageTextBox lacking;
    lacking.setFont(v.Text1()->font());
    lacking.resize(v.Text1()->size());
    lacking.setPlainText(QStringLiteral("ab\u0378cd"));
    const QImage missingGlyph = CellAt(lacking, 2);
    QVERIFY(HasInk(missingGlyph));

    // A zero byte and a lone CR are drawn, and drawn unlike that box.
    v.Open("zero.txt", "ab\0cd\rx"s, core::kPureText);
    QCOMPARE(v.Page(), "ab\0cd\rx"s);
    QCOMPARE(MissingGlyphs(*v.Text1()), QString());
    for (const int64_t index : {2, 5}) {
        const QImage standIn = CellAt(*v.Text1(), index);
        QVERIFY(HasInk(standIn));
        QVERIFY(standIn != missingGlyph.scaled(standIn.size()));
    }
    QVERIFY(v.form->grab().save(
        QString::fromStdString(std::string(ZENTRASK_SCREENSHOT_DIR) + "/viewer-stand-ins.png")));
}

void ViewerPagesTest::textPagesShowLinesAndCharacters_data() {
    QTest::addColumn<bool>("latin1Locale");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");  // typed at the start of the page
    const QByteArray cafe = "caf\xC3\xA9\nna\xC3\xAFve\n";
    QTest::newRow("UTF-8 page, UTF-8 locale")
        << false << int{core::kPureText} << cafe << QStringLiteral("café\nnaïve\n")
        << QStringLiteral("€") << QByteArray("\xE2\x82\xAC") + cafe;
    QTest::newRow("UTF-8 page, Full Text")
        << false << int{core::kFullText} << cafe << QStringLiteral("café\nnaïve\n")
        << QStringLiteral("é") << QByteArray("\xC3\xA9") + cafe;
    QTest::newRow("UTF-8 page, Latin-1 locale")
        << true << int{core::kPureText} << cafe << QStringLiteral("cafÃ©\nnaÃ¯ve\n")
        << QStringLiteral("é") << QByteArray("\xE9") + cafe;
    QTest::newRow("Latin-1 page, UTF-8 locale: one character a byte")
        << false << int{core::kPureText} << QByteArray("caf\xE9\n") << QStringLiteral("café\n")
        << QStringLiteral("é")
        << QByteArray(
               "\xE9"
               "caf\xE9\n");
    QTest::newRow("page starts inside a character")
        << false << int{core::kPureText} << QByteArray("\xA9 = e") << QStringLiteral("\uFFFC = e")
        << QStringLiteral("x") << QByteArray("x\xA9 = e");
}

void ViewerPagesTest::textPagesShowLinesAndCharacters() {
    QFETCH(bool, latin1Locale);
    QFETCH(int, mode);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);
    std::optional<zentrask::testing::ScopedLocale> locale;
    if (latin1Locale) {
        locale.emplace(zentrask::testing::kLatin1Locale);
        QVERIFY2(locale->ok(), "the test set-up generates the Latin-1 locale");
    }
    Viewer v;
    const std::string path = v.Open("page.txt", bytes.toStdString(), static_cast<int16_t>(mode));
    QCOMPARE(v.Text1()->toPlainText(), shown);
    QCOMPARE(v.Page(), bytes.toStdString());
    v.Type(0, 0, typed);
    v.Save();
    QCOMPARE(ReadFileBytes(path), saved.toStdString());

    // The binary modes show one byte a cell, whatever the locale.
    v.Combo1()->setCurrentIndex(core::kBinaryText);
    v.form->Combo1_Click();
    QCOMPARE(zentrask::viewer::DecodePage(v.Page()), saved.toStdString());
    QVERIFY(v.Page().find(bytes.startsWith("caf") ? "  c    a    f  <" : "<A9>") !=
            std::string::npos);
}

void ViewerPagesTest::savedLinesKeepTheirOwnEnds() {
    Viewer v;
    const std::string bytes = "first\r\nsecond\nthird\r\nlast";
    const std::string path = v.Open("ends.txt", bytes, core::kPureText);
    QCOMPARE(v.Text1()->blockCount(), 4);

    // A line added after the second one gets the end of the first line (CR LF); the second
    // keeps its LF, which now ends the new line.
    v.Text1()->SetCaret(13, 0);
    QTest::keyClick(v.Text1(), Qt::Key_Return);
    QTest::keyClicks(v.Text1(), QStringLiteral("new"));
    QCOMPARE(v.Page(), std::string("first\r\nsecond\r\nnew\nthird\r\nlast"));
    // Joining two lines drops the line end between them and keeps the one after them.
    v.Text1()->SetCaret(18, 0);
    QTest::keyClick(v.Text1(), Qt::Key_Delete);
    QCOMPARE(v.Page(), std::string("first\r\nsecond\r\nnewthird\r\nlast"));
    // Pasted lines are new lines too.
    QApplication::clipboard()->setText(QStringLiteral("p1\np2\r\n"));
    v.Text1()->SetCaret(0, 0);
    v.Text1()->paste();
    QCOMPARE(v.Page(), std::string("p1\r\np2\r\nfirst\r\nsecond\r\nnewthird\r\nlast"));
    // Undo gives back the page's own ends.
    while (v.Text1()->document()->isUndoAvailable()) {
        v.Text1()->undo();
    }
    QCOMPARE(v.Page(), bytes);

    v.Text1()->SetCaret(static_cast<int64_t>(bytes.size()), 0);
    QTest::keyClick(v.Text1(), Qt::Key_Return);
    v.Save();
    QCOMPARE(ReadFileBytes(path), bytes + "\r\n");
    QVERIFY(v.dialogs.calls().empty());
}

void ViewerPagesTest::saveOfAChangedFileIsRefusedAndOffersToReload() {
    Viewer v;
    const std::string path = v.Open("f.txt", "page as read", core::kPureText);
    v.Type(0, 4, QStringLiteral("PAGE"));
    // Another program (or a replace run) writes the file through a new one.
    const std::string other = v.dir.WriteFile("other.txt", "newer bytes");
    QCOMPARE(::rename(other.c_str(), path.c_str()), 0);

    // No: nothing is written and the edits stay in the page.
    v.dialogs.QueueAnswer(core::Answer::kNo);
    v.Save();
    QCOMPARE(ReadFileBytes(path), std::string("newer bytes"));
    QCOMPARE(v.Page(), std::string("PAGE as read"));
    QCOMPARE(v.dialogs.calls().size(), size_t{1});
    QVERIFY(v.dialogs.calls()[0].text.find("has changed since the page was read (it has been "
                                           "replaced by another file)") != std::string::npos);
    QCOMPARE(v.dialogs.calls()[0].buttons, core::Buttons::kYesNo);

    // Yes: the page is read again from the file.
    v.dialogs.QueueAnswer(core::Answer::kYes);
    v.Save();
    QCOMPARE(ReadFileBytes(path), std::string("newer bytes"));
    QCOMPARE(v.Page(), std::string("newer bytes"));
    // That page is saved as usual, twice in a row.
    v.Type(0, 5, QStringLiteral("NEWER"));
    v.Save();
    QCOMPARE(ReadFileBytes(path), std::string("NEWER bytes"));
    v.Type(6, 5, QStringLiteral("BYTES"));
    v.Save();
    QCOMPARE(ReadFileBytes(path), std::string("NEWER BYTES"));
    QCOMPARE(v.dialogs.calls().size(), size_t{2});
}

void ViewerPagesTest::binaryPageThatWouldLoseBytesKeepsItsMode() {
    Viewer v;
    const std::string path = v.Open("b.bin", "ABCDEFGHIJKL", core::kPureBinary);
    const std::string rows = v.Page();
    const auto colon = static_cast<int64_t>(rows.find("000009:") + 6);
    v.Type(colon, 1, QStringLiteral(" "));
    const std::string edited = v.Page();

    v.Combo1()->setCurrentIndex(core::kBinaryText);
    v.form->Combo1_Click();
    QCOMPARE(v.Combo1()->currentIndex(), int{core::kPureBinary});
    QCOMPARE(v.view.viewMode, core::kPureBinary);
    QCOMPARE(v.Page(), edited);
    QCOMPARE(v.dialogs.messages().size(), size_t{1});
    QVERIFY(v.dialogs.messages()[0].find("The display mode was not changed: the row "
                                         "\"000009\" has no \":\"") == 0);
    v.Save();
    QCOMPARE(ReadFileBytes(path), std::string("ABCDEFGHIJKL"));
    QCOMPARE(v.dialogs.messages().size(), size_t{2});
    QVERIFY(v.dialogs.messages()[1].find("Not saved: the row \"000009\"") == 0);
}

QTEST_MAIN(ViewerPagesTest)
#include "viewer_pages_test.moc"
