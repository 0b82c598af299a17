// A single-line text box that reports its focus and its character keys before it takes them.
#pragma once

#include <QLineEdit>

namespace zentrask::ui {

class TextBox : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;

    /// The character code a key press produces (Enter 13, Backspace 8), or 0 for none (Delete).
    [[nodiscard]] static int KeyAscii(const QKeyEvent& event);

  signals:
    void gotFocus();
    /// Raised before the box handles the key; the box still takes the key afterwards.
    void keyPress(int keyAscii);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zentrask::ui
