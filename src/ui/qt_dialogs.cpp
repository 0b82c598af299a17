// The dialogs of the desktop program: message boxes, input boxes and the file-open dialog.
#include "ui/qt_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringConverter>
#include <QStringList>
#include <QWidget>

#include "ui/design.h"

namespace zentrask::ui {

namespace {

// Turns the program's byte strings into modal Qt dialogs and turns their outcome back into plain
// answers and bytes. Titles, prompts and preset texts pass through DecodeForDisplay, while file
// names go through FromNative and ToNative. Each dialog takes its parent from Owner and runs with
// exec, so the call returns only once the user has closed it. A cancelled Input gives an empty
// string, a cancelled OpenFile the name it was given.
QString TitleOrDefault(std::string_view title) {
    return DecodeForDisplay(title.empty() ? core::kProgramTitle : title);
}

}  // namespace

QString DecodeForDisplay(std::string_view bytes) {
    QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stateless makes a sequence cut off at the end count as an error at once, instead of being
    // held back for a further call.
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    // decode converts lazily: storing the result as a QString runs the conversion here, so
    // hasError below reports on it. With auto the check would come too early.
    QString text = decoder.decode(raw);
    if (decoder.hasError()) {
        return QString::fromLatin1(raw);
    }
    return text;
}

QString QtNameFilter(std::string_view filter) {
    const QStringList parts = QString::fromLatin1(filter.data(), filter.size()).split('|');
    QStringList filters;
    // Parts are taken in pairs: "Text|*.txt|All|*.*" becomes "Text (*.txt);;All (*.*)". A last
    // part without a partner is dropped, and an empty filter gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    }
    return filters.join(QStringLiteral(";;"));
}

QtDialogs::QtDialogs(QWidget* owner) : m_owner(owner) {}

core::Answer QtDialogs::Message(std::string_view text, core::Buttons buttons, core::Icon icon,
                                std::string_view title) {
    QMessageBox box(icon == core::Icon::kQuestion ? QMessageBox::Question : QMessageBox::NoIcon,
                    TitleOrDefault(title), DecodeForDisplay(text), QMessageBox::NoButton, m_owner);
    switch (buttons) {
        case core::Buttons::kOk:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case core::Buttons::kYesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
        case core::Buttons::kYesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case core::Buttons::kYesNoCancelToAll:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                                   QMessageBox::NoToAll | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return core::Answer::kYes;
        case QMessageBox::No:
            return core::Answer::kNo;
        case QMessageBox::Cancel:
            return core::Answer::kCancel;
        case QMessageBox::YesToAll:
            return core::Answer::kYesToAll;
        case QMessageBox::NoToAll:
            return core::Answer::kNoToAll;
        default:
            return core::Answer::kOk;
    }
}

std::string QtDialogs::Input(std::string_view prompt, std::string_view title,
                             std::string_view defaultText) {
    QInputDialog dialog(m_owner);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(TitleOrDefault(title));
    dialog.setLabelText(DecodeForDisplay(prompt));
    dialog.setTextValue(DecodeForDisplay(defaultText));
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.textValue().toLocal8Bit().toStdString();
}

std::string QtDialogs::OpenFile(std::string_view fileName, std::string_view filter,
                                std::string_view defaultExtension) {
    const std::string preset(fileName);
    QFileDialog dialog(m_owner, TitleOrDefault({}));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist yet is accepted: loading it writes the default entry.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtNameFilter(filter));
    dialog.setDefaultSuffix(QString::fromLatin1(defaultExtension.data(), defaultExtension.size()));
    dialog.selectFile(FromNative(preset));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return preset;
    }
    return ToNative(dialog.selectedFiles().constFirst());
}

core::Dialogs& QtWindowDialogs::For(QWidget& window) {
    return *m_dialogs.emplace_back(std::make_unique<QtDialogs>(&window));
}

}  // namespace zentrask::ui
