// The viewer's page text box: a multi-line box whose text is a string of bytes, one character
// per byte, with CR LF as its line break.
#include "ui/page_text_box.h"

#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace zentrask::ui {

namespace {

constexpr char16_t kLoneCarriageReturn = u'\u240D';
constexpr char16_t kLoneLineFeed = u'\u240A';

bool IsLineBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

}  // namespace

QString ToBoxText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += QLatin1Char('\n');
            ++i;
        } else if (byte == '\r') {
            text += QChar(kLoneCarriageReturn);
        } else if (byte == '\n') {
            text += QChar(kLoneLineFeed);
        } else {
            text += QChar(byte);
        }
    }
    return text;
}

std::string FromBoxText(const QString& raw) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(raw.size()));
    for (const QChar c : raw) {
        if (IsLineBreak(c) || c == QLatin1Char('\n')) {
            bytes += "\r\n";
        } else if (c == QChar(kLoneCarriageReturn)) {
            bytes += '\r';
        } else if (c == QChar(kLoneLineFeed)) {
            bytes += '\n';
        } else if (c.unicode() < 256) {
            bytes += static_cast<char>(c.unicode());
        } else {
            bytes += '?';
        }
    }
    return bytes;
}

PageTextBox::PageTextBox(QWidget* parent) : QPlainTextEdit(parent) {}

void PageTextBox::SetPageText(std::string_view bytes) {
    setPlainText(ToBoxText(bytes));
}

std::string PageTextBox::PageText() const {
    return FromBoxText(document()->toRawText());
}

int64_t PageTextBox::TextIndex(int boxPosition) const {
    const QString raw = document()->toRawText();
    const qsizetype end = std::clamp<qsizetype>(boxPosition, 0, raw.size());
    int64_t index = 0;
    for (qsizetype i = 0; i < end; ++i) {
        index += IsLineBreak(raw[i]) || raw[i] == QLatin1Char('\n') ? 2 : 1;
    }
    return index;
}

int PageTextBox::BoxPosition(int64_t textIndex) const {
    const QString raw = document()->toRawText();
    int64_t index = 0;
    qsizetype position = 0;
    while (position < raw.size() && index < textIndex) {
        index += IsLineBreak(raw[position]) || raw[position] == QLatin1Char('\n') ? 2 : 1;
        ++position;
    }
    return static_cast<int>(position);
}

int64_t PageTextBox::CaretIndex() const {
    return TextIndex(textCursor().selectionStart());
}

int64_t PageTextBox::SelectionLength() const {
    const QTextCursor cursor = textCursor();
    return TextIndex(cursor.selectionEnd()) - TextIndex(cursor.selectionStart());
}

void PageTextBox::SetCaret(int64_t index, int64_t length) {
    QTextCursor cursor(document());
    cursor.setPosition(BoxPosition(index));
    cursor.setPosition(BoxPosition(index + std::max<int64_t>(length, 0)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void PageTextBox::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
}

}  // namespace zentrask::ui
