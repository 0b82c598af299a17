// The main window's file list: the listed files with the real paths they stand for, kept in
// the list's sorted order, filled batch by batch while a walk runs.
#include "ui/file_list_view.h"

#include "listing/file_line.h"

#include <QByteArray>
#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

#include "listing/file_line.h"
#include "ui/qt_dialogs.h"
#include "ui/tab_stop_delegate.h"

namespace zentrask::ui {
namespace {

// Works on UTF-16 units and leaves everything but control characters as it is. A backslash already
// in the text is not doubled, so the result is for display only and cannot be turned back into the
// name.
QString EscapedControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            default:
                // Covers the remaining C0 controls, DEL and the C1 range, padded to two hex
                // digits: U+0001 becomes \x01 and U+0085 becomes \x85.
                if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
                    out +=
                        QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace

QString ShownName(std::string_view bytes) {
    return EscapedControls(DecodeForDisplay(bytes));
}

// Splits at the last TAB, because a name may hold TABs itself: "a", TAB, "b", TAB, "12" shows as
// a\tb, then one real TAB, then 12. The split comes before the escaping, which would otherwise
// turn the column's TAB into text too.
QString ListLineText(std::string_view line) {
    const size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos) {
        return ShownName(line);
    }
    return ShownName(line.substr(0, tab)) + QLatin1Char('\t') + ShownName(line.substr(tab + 1));
}

// A flat list: a valid parent is itself a line and has no children.
int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const listing::ListedFile& file = Line(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return ListLineText(file.line);
        case kRealPathRole:
            // Handed out as raw bytes, not as a QString, so that the path comes back exactly as
            // listed even where it does not decode.
            return QByteArray::fromStdString(file.realPath);
        default:
            return {};
    }
}

void FileListModel::AddLines(std::vector<listing::ListedFile> batch) {
    if (batch.empty()) {
        return;
    }
    // In an empty list the batch takes rows 0 to size - 1, which is one insertion. Merged into
    // existing lines it may scatter over many places, which no single row range describes, hence
    // the reset below.
    if (m_lines.empty()) {
        beginInsertRows({}, 0, static_cast<int>(batch.size()) - 1);
        listing::MergeLines(m_lines, std::move(batch));
        endInsertRows();
        return;
    }
    beginResetModel();
    listing::MergeLines(m_lines, std::move(batch));
    endResetModel();
}

void FileListModel::MarkReplaced(int row, int64_t newLength) {
    ShowLength(row, newLength, true);
}

void FileListModel::MarkRestored(int row, int64_t oldLength) {
    ShowLength(row, oldLength, false);
}

// Only the line's text is rebuilt; the real path and the row stay. Nothing is sorted again, so row
// numbers held by callers remain valid, and the selection survives because only dataChanged is
// sent.
void FileListModel::ShowLength(int row, int64_t length, bool replaced) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    listing::ListedFile& file = m_lines[static_cast<size_t>(row)];
    file.line = listing::FileLineText(file.listedName(), length, replaced);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void FileListModel::Clear() {
    if (m_lines.empty()) {
        return;
    }
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

FileListView::FileListView(QWidget* parent)
    : QListView(parent), m_model(new FileListModel(this)), m_delegate(new TabStopDelegate(this)) {
    // The model and the delegate are children of the view, which deletes them; the set calls
    // themselves take no ownership.
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every line is one text line high: the layout of a long list need not ask each line.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QString FileListView::text(int row) const {
    return ListLineText(line(row).line);
}

void FileListView::AddLines(std::vector<listing::ListedFile> batch) {
    // Must come before the move below, which gives the batch away.
    FitWidth(batch);
    m_model->AddLines(std::move(batch));
    // Laid out and painted now, not on the view's own timer: lines come in at event points
    // of a walk, and each batch would put the delayed layout off to the next, so that the
    // lines would show only when the walk ends.
    doItemsLayout();
    viewport()->repaint();
}

void FileListView::MarkReplaced(int row, int64_t newLength) {
    m_model->MarkReplaced(row, newLength);
    // The model ignores a row out of range, but line() indexes without a check, so the row is
    // tested again here.
    if (row >= 0 && row < count())
        FitWidth({line(row)});
}

void FileListView::MarkRestored(int row, int64_t oldLength) {
    m_model->MarkRestored(row, oldLength);
    if (row >= 0 && row < count())
        FitWidth({line(row)});
}

// The widths go back to 0 with the lines, since FitWidth only ever raises them. The cached
// advances stay, as they depend on the font alone.
void FileListView::clear() {
    m_model->Clear();
    m_widestName = 0;
    m_widestRest = 0;
    m_widestPlain = 0;
    m_delegate->setMinimumWidth(0);
}

void FileListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // Zero marks an advance as unknown, so TextWidth measures each character again in the new
        // font.
        m_advances.fill(0);
    }
    QListView::changeEvent(event);
}

int FileListView::TextWidth(std::string_view text, const QFontMetrics& metrics) {
    int width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            // One control or non-ASCII byte drops the sum so far: the whole text is measured in
            // its shown form, where an escape takes several characters.
            return metrics.horizontalAdvance(ShownName(text));
        }
        if (m_advances[byte] == 0) {
            // At least 1, because a stored 0 would read as not yet measured.
            m_advances[byte] = std::max(1, metrics.horizontalAdvance(QChar(byte)));
        }
        width += m_advances[byte];
    }
    return width;
}

void FileListView::FitWidth(const std::vector<listing::ListedFile>& lines) {
    const QFontMetrics metrics(font());
    for (const listing::ListedFile& file : lines) {
        const std::string_view line = file.line;
        const size_t tab = line.rfind('\t');
        if (tab == std::string_view::npos) {
            m_widestPlain = std::max(m_widestPlain, TextWidth(line, metrics));
            continue;
        }
        m_widestName = std::max(m_widestName, TextWidth(line.substr(0, tab), metrics));
        m_widestRest = std::max(m_widestRest, TextWidth(line.substr(tab + 1), metrics));
    }
    // The widest name and the widest size need not stand in one line: the width may be a
    // little more than needed, never less.
    int width = m_widestPlain;
    if (m_widestName > 0 || m_widestRest > 0) {
        // If the widest name is 100 pixels, the next stop after it 120 and the widest rest 40, the
        // lines need 160.
        width = std::max(width, m_delegate->NextStop(m_widestName, metrics) + m_widestRest);
    }
    // The width never shrinks here, and a new layout is asked for only when it grows.
    if (width > m_delegate->minimumWidth()) {
        m_delegate->setMinimumWidth(width);
        scheduleDelayedItemsLayout();
    }
}

int FileListView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The command decides what happens to the selection; NoUpdate moves the focus mark alone.
void FileListView::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
    selectionModel()->setCurrentIndex(m_model->index(row), command);
}

bool FileListView::isRowSelected(int row) const {
    return selectionModel()->isRowSelected(row, {});
}

// Changes this row only: other selected rows and the focus mark stay as they are.
void FileListView::setRowSelected(int row, bool selected) {
    selectionModel()->select(m_model->index(row), selected ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::Deselect);
}

// Walks the selection's ranges instead of asking row by row. With four lines and rows 1 to 2
// selected, the result is false, true, true, false.
std::vector<bool> FileListView::SelectedRows() const {
    std::vector<bool> rows(static_cast<size_t>(count()), false);
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows[static_cast<size_t>(row)] = true;
        }
    }
    return rows;
}

QRect FileListView::rowRect(int row) const {
    return visualRect(m_model->index(row));
}

}  // namespace zentrask::ui
