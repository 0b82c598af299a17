// The real dialogs, answered from a timer as soon as they are shown: titles, icons, buttons,
// texts across the byte boundary, and what each answer returns.
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "support/temp_dir.h"
#include "ui/qt_dialogs.h"

using zentrask::core::Answer;
using zentrask::core::Buttons;
using zentrask::core::Icon;
using zentrask::ui::QtDialogs;

namespace {

/// Calls answer with the modal dialog once it is up.
template <typename Dialog>
void AnswerWhenShown(std::function<void(Dialog*)> answer) {
    // The timer has no parent and frees itself after answering. It has to be armed before the
    // dialog call: that call blocks in its own event loop, and the timer fires inside it.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // The cast gives null while no modal widget is up or the modal one is of another type, so
        // the timer just tries again 5 ms later.
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before answering, so a tick during the answer cannot answer twice. Deletion
            // is deferred because this code still runs inside the timer's own signal, and the
            // lambda holding answer goes with the connection.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start(5);
}

}  // namespace

// Qt Test runs the private slots one after the other as separate tests. Each makes its own
// QtDialogs, so no state passes between them.
class QtDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void messageBoxesShowTheirButtonsAndTitle();
    void textsShowWhateverTheirBytes();
    void inputBoxReturnsTheTextOrNothing();
    void openDialogTakesTheFilterAndKeepsThePresetOnCancel();
};

void QtDialogsTest::messageBoxesShowTheirButtonsAndTitle() {
    QtDialogs dialogs;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Arms one answer for the next message box and records what that box showed. The button is
    // captured by value because the parameter is gone when the timer fires; the recorded variables
    // outlive the blocking call and go by reference.
    auto answerWith = [&](QMessageBox::StandardButton button) {
        AnswerWhenShown<QMessageBox>([&, button](QMessageBox* box) {
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            // The click ends the box, so its properties are read first. The box must contain this
            // button, as button() returns null for one it lacks.
            box->button(button)->click();
        });
    };

    answerWith(QMessageBox::No);
    QCOMPARE(dialogs.Message("Replace?", Buttons::kYesNoCancel, Icon::kQuestion, ""), Answer::kNo);
    // The title passed was empty, so the program's name stands in for it.
    QCOMPARE(title, QStringLiteral("zentrask"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    answerWith(QMessageBox::Cancel);
    QCOMPARE(dialogs.Message("Replace?", Buttons::kYesNoCancel, Icon::kQuestion, "/a/b byte 7"),
             Answer::kCancel);
    QCOMPARE(title, QStringLiteral("/a/b byte 7"));

    // The replace question: the two answers for every later hit come back as themselves.
    answerWith(QMessageBox::YesToAll);
    QCOMPARE(dialogs.Message("Replace?", Buttons::kYesNoCancelToAll, Icon::kQuestion, "t"),
             Answer::kYesToAll);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                          QMessageBox::NoToAll | QMessageBox::Cancel);
    answerWith(QMessageBox::NoToAll);
    QCOMPARE(dialogs.Message("Replace?", Buttons::kYesNoCancelToAll, Icon::kQuestion, "t"),
             Answer::kNoToAll);

    answerWith(QMessageBox::Yes);
    QCOMPARE(dialogs.Message("Sure?", Buttons::kYesNo, Icon::kNone, ""), Answer::kYes);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    // The icon variable still held Question from the earlier boxes, so this value can only come
    // from the box just shown.
    QCOMPARE(icon, QMessageBox::NoIcon);

    answerWith(QMessageBox::Ok);
    QCOMPARE(dialogs.Message("Done", Buttons::kOk, Icon::kNone, ""), Answer::kOk);
    // A single button is not yet a flag set, and QCOMPARE needs the same type on both sides.
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void QtDialogsTest::textsShowWhateverTheirBytes() {
    // A file name in the locale's encoding, and a lone byte that is no such text.
    QCOMPARE(zentrask::ui::DecodeForDisplay("caf\xC3\xA9.txt"), QStringLiteral("caf\u00E9.txt"));
    // 0xE9 opens a three-byte UTF-8 sequence, but a space follows, so the text is not valid UTF-8.
    // It is shown byte for byte instead: 0xE9 becomes U+00E9 and 0x01 stays U+0001.
    QCOMPARE(zentrask::ui::DecodeForDisplay("caf\xE9 \x01"), QStringLiteral("caf\u00E9 \u0001"));
    QCOMPARE(zentrask::ui::QtNameFilter("*.ini|*.ini"), QStringLiteral("*.ini (*.ini)"));
    // The pieces are taken in pairs of caption and pattern, so four pieces give two filters,
    // joined by Qt's ";;".
    QCOMPARE(zentrask::ui::QtNameFilter("Text|*.txt|All|*"),
             QStringLiteral("Text (*.txt);;All (*)"));
}

void QtDialogsTest::inputBoxReturnsTheTextOrNothing() {
    QtDialogs dialogs;
    QString title;
    QString label;
    QString proposal;
    AnswerWhenShown<QInputDialog>([&](QInputDialog* dialog) {
        title = dialog->windowTitle();
        label = dialog->labelText();
        // Read before setTextValue below overwrites the proposal.
        proposal = dialog->textValue();
        dialog->setTextValue(QStringLiteral("/data/caf\u00E9"));
        dialog->accept();
    });
    // The single character U+00E9 typed into the box comes back as the two UTF-8 bytes C3 A9.
    QCOMPARE(dialogs.Input("Directory?", "", "/tmp/"), std::string("/data/caf\xC3\xA9"));
    QCOMPARE(title, QStringLiteral("zentrask"));
    QCOMPARE(label, QStringLiteral("Directory?"));
    QCOMPARE(proposal, QStringLiteral("/tmp/"));

    AnswerWhenShown<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); });
    // Cancelling drops the proposal "User-1" and gives an empty string.
    QCOMPARE(dialogs.Input("Name for", "Title", "User-1"), std::string());
}

void QtDialogsTest::openDialogTakesTheFilterAndKeepsThePresetOnCancel() {
    zentrask::testing::TempDir dir;
    const std::string preset = dir.WriteFile("zentrask.ini", "");
    const std::string other = dir.WriteFile("script.ini", "");
    QtDialogs dialogs;
    QStringList filters;
    QString suffix;
    QStringList selected;
    AnswerWhenShown<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        selected = dialog->selectedFiles();
        dialog->reject();
    });
    // Unlike the input box, a cancelled file dialog returns the preset it was given.
    QCOMPARE(dialogs.OpenFile(preset, "*.ini|*.ini", "ini"), preset);
    QCOMPARE(filters, QStringList({"*.ini (*.ini)"}));
    QCOMPARE(suffix, QStringLiteral("ini"));
    QCOMPARE(selected, QStringList({QString::fromStdString(preset)}));

    AnswerWhenShown<QFileDialog>([&](QFileDialog* dialog) {
        // selectFile leaves the name box as it is once the box has the focus, which comes at
        // a time of the window system's choosing: type the name as a user would, with the
        // preset no longer selected in the list.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // These object names belong to the widgets of Qt's own file dialog, so the test depends on
        // that dialog being used and not a native one.
        auto* files = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(name != nullptr && files != nullptr);
        files->selectionModel()->clear();
        name->setText(QString::fromStdString(other));
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The preset is the same as in the cancelled call, so getting the other path shows that the
    // typed name wins.
    QCOMPARE(dialogs.OpenFile(preset, "*.ini|*.ini", "ini"), other);
}

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_test.moc"
