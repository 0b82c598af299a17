// The viewer's page text box: a multi-line box that shows a string of bytes and gives back
// exactly the bytes it shows, edits included.
#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "viewer/text_page.h"

namespace zentrask::ui {

/// What the box shows: the byte rows of a binary mode (one character per byte), or a text
/// page (its characters in UTF-8 where the locale's encoding is UTF-8 and the page is valid
/// UTF-8).
enum class PageKind { kRows, kText };

class StandInFace;

/// Lines end where the page's CR LF and LF pairs are, and each keeps its own end when saved; a
/// line the user adds gets the end of the page's first line. A byte that the box cannot show
/// as a character of its own (a zero byte, a lone CR, other control bytes) is drawn as a small
/// box holding its two hexadecimal digits; it is marked as such by its place in the page, so
/// the same character typed or pasted stays that character.
class PageTextBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit PageTextBox(QWidget* parent = nullptr);
    ~PageTextBox() override;

    void SetPageText(std::string_view bytes, PageKind kind = PageKind::kRows);
    [[nodiscard]] std::string PageText() const;
    /// How the shown page's characters are written back.
    [[nodiscard]] viewer::TextEncoding encoding() const { return m_encoding; }

    /// The caret's 0-based index in PageText() (a line break counts as its bytes).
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
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    /// The lines as the box holds them now.
    [[nodiscard]] viewer::TextPage BoxPage() const;
    /// Calls visit(bytes) for every position of the document in order: the number of page
    /// bytes the character (or line break) there stands for.
    template <typename Visit>
    void ForEachPosition(Visit visit) const;
    [[nodiscard]] int64_t TextIndex(int boxPosition) const;
    [[nodiscard]] int BoxPosition(int64_t textIndex) const;
    /// Typed or pasted text at the caret: its line breaks start new lines.
    void InsertTyped(const QString& text);

    std::unique_ptr<StandInFace> m_face;
    viewer::TextEncoding m_encoding = viewer::TextEncoding::kLatin1;
    viewer::LineEnd m_newLineEnd = viewer::LineEnd::kCrLf;
};

}  // namespace zentrask::ui
