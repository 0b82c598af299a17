// The viewer's page text box: shows a string of bytes and gives back exactly the bytes shown.
#include "ui/page_text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <algorithm>
#include <vector>

#include "platform/locale_encoding.h"

namespace zentrask::ui {

namespace {

using viewer::LineEnd;
using viewer::TextEncoding;

// A stand-in is an object in the text: Qt never gives an object's format to text typed or
// pasted beside it, so no typed character becomes a stand-in, and undo brings one back whole.
constexpr int kStandInObject = QTextFormat::UserObject + 1;
constexpr int kStandInByte = QTextFormat::UserProperty + 1;
// The end of the line before a block is kept in the block's format: Qt drops it with the line
// break it belongs to (joining two lines keeps the end of the second), and undo restores it.
// Kept only where it differs from the page's new-line end.
constexpr int kBreakBefore = QTextFormat::UserProperty + 2;

constexpr char16_t kObjectCharacter = u'\uFFFC';
constexpr char16_t kLineSeparator = u'\u2028';

QTextCharFormat StandInFormat(unsigned char byte) {
    QTextCharFormat format;
    format.setObjectType(kStandInObject);
    format.setProperty(kStandInByte, int{byte});
    return format;
}

bool IsStandInFormat(const QTextCharFormat& format) {
    return format.objectType() == kStandInObject;
}

QTextCharFormat PlainFormat(QTextCharFormat format) {
    format.clearProperty(QTextFormat::ObjectType);
    format.clearProperty(kStandInByte);
    return format;
}

QTextBlockFormat NewLineFormat(QTextBlockFormat format) {
    format.clearProperty(kBreakBefore);
    return format;
}

LineEnd BreakBefore(const QTextBlock& block, LineEnd newLineEnd) {
    const QVariant end = block.blockFormat().property(kBreakBefore);
    return end.isValid() ? static_cast<LineEnd>(end.toInt()) : newLineEnd;
}

void AppendCharacter(QString& text, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    } else {
        text += QChar(static_cast<char16_t>(c));
    }
}

// The characters of a fragment's text (surrogate pairs joined).
template <typename Visit>
void ForEachCharacter(const QString& text, Visit visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text[i + 1]), 2);
            ++i;
        } else {
            visit(char32_t{c.unicode()}, 1);
        }
    }
}

}  // namespace

/// Draws a stand-in: its byte's two hexadecimal digits in the page font, small, on a tinted
/// ground, so that it reads as a byte and never looks like the empty box of a missing glyph.
class StandInFace : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
  public:
    explicit StandInFace(const QWidget& box) : m_box(box) {}

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat&) override {
        // Asked for every stand-in of a page: measured once for each font.
        if (document->defaultFont() != m_measuredFont) {
            m_measuredFont = document->defaultFont();
            const QFontMetricsF page(m_measuredFont);
            const QFontMetricsF digits(DigitsFont(m_measuredFont));
            const qreal width =
                std::max(page.horizontalAdvance(QLatin1Char('0')),
                         digits.horizontalAdvance(QStringLiteral("00")) + 2 * kPadding);
            // As high as the letters, so that a line holding one is as high as any other.
            m_size = QSizeF(width, page.ascent());
        }
        return m_size;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                    const QTextFormat& format) override {
        const int byte = format.property(kStandInByte).toInt();
        const QString digits = QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        painter->save();
        QColor ground = m_box.palette().color(QPalette::Text);
        ground.setAlphaF(0.2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ground);
        painter->drawRoundedRect(rect.adjusted(0.5, 1, -0.5, 0), 2, 2);
        painter->setPen(m_box.palette().color(QPalette::Text));
        painter->setFont(DigitsFont(document->defaultFont()));
        painter->drawText(rect.adjusted(0, 1, 0, 0), Qt::AlignCenter, digits);
        painter->restore();
    }

  private:
    static constexpr qreal kPadding = 1;

    static QFont DigitsFont(QFont font) {
        font.setPointSizeF(font.pointSizeF() * 0.75);
        return font;
    }

    const QWidget& m_box;
    QFont m_measuredFont;
    QSizeF m_size;
};

PageTextBox::PageTextBox(QWidget* parent)
    : QPlainTextEdit(parent), m_face(std::make_unique<StandInFace>(*this)) {
    document()->documentLayout()->registerHandler(kStandInObject, m_face.get());
}

PageTextBox::~PageTextBox() = default;

void PageTextBox::SetPageText(std::string_view bytes, PageKind kind) {
    const viewer::TextPage page =
        viewer::DecodeTextPage(bytes, kind == PageKind::kText && platform::LocaleIsUtf8());
    m_encoding = page.encoding;
    m_newLineEnd = page.newLineEnd;

    struct StandInRun {
        int position;
        int length;
        unsigned char byte;
    };
    std::vector<StandInRun> standIns;
    std::vector<std::pair<int, LineEnd>> otherBreaks;  // block number, the end before it
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t i = 0; i < page.lines.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char('\n');
            if (page.lines[i - 1].end != m_newLineEnd) {
                otherBreaks.emplace_back(static_cast<int>(i), page.lines[i - 1].end);
            }
        }
        for (const char32_t c : page.lines[i].text) {
            if (!viewer::IsStandIn(c)) {
                AppendCharacter(text, c);
                continue;
            }
            const auto position = static_cast<int>(text.size());
            const unsigned char byte = viewer::StandInByte(c);
            if (!standIns.empty() && standIns.back().byte == byte &&
                standIns.back().position + standIns.back().length == position) {
                ++standIns.back().length;
            } else {
                standIns.push_back({position, 1, byte});
            }
            text += QChar(kObjectCharacter);
        }
    }

    // The marks are part of the page as read, not edits the user could undo.
    setPlainText(text);
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    // One change of the document, laid out once.
    cursor.beginEditBlock();
    for (const StandInRun& run : standIns) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(StandInFormat(run.byte));
    }
    for (const auto& [blockNumber, end] : otherBreaks) {
        cursor.setPosition(document()->findBlockByNumber(blockNumber).position());
        QTextBlockFormat format = cursor.blockFormat();
        format.setProperty(kBreakBefore, static_cast<int>(end));
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
}

viewer::TextPage PageTextBox::BoxPage() const {
    viewer::TextPage page;
    page.encoding = m_encoding;
    page.newLineEnd = m_newLineEnd;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!page.lines.empty()) {
            page.lines.back().end = BreakBefore(block, m_newLineEnd);
        }
        page.lines.emplace_back();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool standIn = IsStandInFormat(fragment.charFormat());
            const auto byte =
                static_cast<unsigned char>(fragment.charFormat().property(kStandInByte).toInt());
            ForEachCharacter(fragment.text(), [&](char32_t c, int) {
                if (standIn && c == kObjectCharacter) {
                    page.lines.back().text += viewer::StandInFor(byte);
                } else if (c == kLineSeparator) {
                    // Shift+Enter breaks the line within its block: a new line.
                    page.lines.back().end = m_newLineEnd;
                    page.lines.emplace_back();
                } else {
                    page.lines.back().text += c;
                }
            });
        }
    }
    return page;
}

std::string PageTextBox::PageText() const {
    return viewer::EncodeTextPage(BoxPage());
}

template <typename Visit>
void PageTextBox::ForEachPosition(Visit visit) const {
    const auto newLineBytes = static_cast<int64_t>(viewer::LineEndBytes(m_newLineEnd).size());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin()) {
            // The line break before this block sits at the end of the one before it.
            visit(static_cast<int64_t>(
                viewer::LineEndBytes(BreakBefore(block, m_newLineEnd)).size()));
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool standIn = IsStandInFormat(fragment.charFormat());
            ForEachCharacter(fragment.text(), [&](char32_t c, int units) {
                if (c == kLineSeparator) {
                    visit(newLineBytes);
                    return;
                }
                const auto bytes =
                    static_cast<int64_t>(standIn ? 1 : viewer::EncodedLength(c, m_encoding));
                // A pair of surrogates is one character: its bytes belong after both.
                if (units == 2) {
                    visit(0);
                }
                visit(bytes);
            });
        }
    }
}

int64_t PageTextBox::TextIndex(int boxPosition) const {
    int64_t index = 0;
    int position = 0;
    ForEachPosition([&](int64_t bytes) {
        if (position++ < boxPosition) {
            index += bytes;
        }
    });
    return index;
}

int PageTextBox::BoxPosition(int64_t textIndex) const {
    int64_t index = 0;
    int position = 0;
    ForEachPosition([&](int64_t bytes) {
        if (index < textIndex) {
            index += bytes;
            ++position;
        }
    });
    return position;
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

void PageTextBox::InsertTyped(const QString& text) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextCharFormat characters = PlainFormat(cursor.charFormat());
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        const QChar c = atEnd ? QChar() : text[i];
        if (!atEnd && c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator) {
            continue;
        }
        cursor.insertText(text.mid(from, i - from), characters);
        if (!atEnd) {
            cursor.insertBlock(NewLineFormat(cursor.blockFormat()), characters);
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        }
        from = i + 1;
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void PageTextBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The box's own Enter would give the new line the end of the line it splits.
    if (enter && !isReadOnly() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        InsertTyped(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PageTextBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    InsertTyped(source->text());
}

void PageTextBox::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
}

}  // namespace zentrask::ui

#include "page_text_box.moc"
