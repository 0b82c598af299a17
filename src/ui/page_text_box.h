// The viewer's page text box: a multi-line box whose text is a string of bytes, one character
// per byte, with CR LF as its line break.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace zentrask::ui {

/// The box's own text for a page: every CR LF pair is a line break; a CR or LF on its own is
/// shown as a stand-in character so that it survives the box (which would take it for a line
/// break) and comes back as the same byte. Every other byte is the Latin-1 character of its
/// value.
[[nodiscard]] QString ToBoxText(std::string_view bytes);

/// The bytes of the box's raw text (paragraph and line separators are CR LF). A character
/// outside Latin-1 (typed or pasted) becomes "?".
[[nodiscard]] std::string FromBoxText(const QString& raw);

class PageTextBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit PageTextBox(QWidget* parent = nullptr);

    void SetPageText(std::string_view bytes);
    [[nodiscard]] std::string PageText() const;

    /// The caret's 0-based index in PageText() (a line break counts as its two bytes).
    [[nodiscard]] int64_t CaretIndex() const;
    /// The number of bytes of PageText() that the selection covers.
    [[nodiscard]] int64_t SelectionLength() const;
    /// Puts the caret at the PageText() index and selects length bytes from there; both are
    /// kept within the text.
    void SetCaret(int64_t index, int64_t length);

  signals:
    /// A click of the mouse into the text (after the caret has moved there).
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    [[nodiscard]] int64_t TextIndex(int boxPosition) const;
    [[nodiscard]] int BoxPosition(int64_t textIndex) const;
};

}  // namespace zentrask::ui
