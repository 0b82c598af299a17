// A single-line text box that reports its focus and its character keys before it takes them.
#include "ui/text_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace zentrask::ui {

int TextBox::KeyAscii(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Delete:
            // The desktop hands Delete over with the text DEL, but it types no character.
            return 0;
        default:
            break;
    }
    const QString text = event.text();
    if (text.size() != 1) {
        return 0;
    }
    const char16_t code = text.front().unicode();
    return code <= 0xFF ? code : '?';
}

void TextBox::focusInEvent(QFocusEvent* event) {
    // Which text is selected on focus is the window's rule, not the toolkit's select-all on
    // tabbing: hand the box a focus event that asks for no selection of its own.
    QFocusEvent plain(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    emit gotFocus();
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    const int code = KeyAscii(*event);
    if (code != 0) {
        // The handler may run a whole listing or run; the box may be gone by the time it returns.
        QPointer<TextBox> self(this);
        emit keyPress(code);
        if (self.isNull()) {
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace zentrask::ui
