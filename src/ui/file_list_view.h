// The main window's file list: the listed files with the real paths they stand for, kept in
// the list's sorted order, filled batch by batch while a walk runs.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listing/sorted_lines.h"

namespace zentrask::ui {

class TabStopDelegate;

/// The data role of a file line, or of a results line, that holds the real path (native bytes)
/// of its file.
inline constexpr int kRealPathRole = Qt::UserRole;
/// The data roles of a results line that hold the 1-based position of its hit, and the name
/// that stands for its file (bytes), as the run reported them.
inline constexpr int kPositionRole = Qt::UserRole + 1;
inline constexpr int kNameRole = Qt::UserRole + 2;

/// A file name or path as the window shows it: decoded as file names are, its control
/// characters written as the batch program writes them ("\n", "\t", "\r", "\xNN").
[[nodiscard]] QString ShownName(std::string_view bytes);

/// A line of either list as it is shown: decoded as file names are, and the control
/// characters of the name before its last TAB written as the batch program writes them ("\n",
/// "\t", "\r", "\xNN"), so that no name breaks its line or hides the size column's TAB.
[[nodiscard]] QString ListLineText(std::string_view line);

/// The lines and their files, in LineBefore order.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    [[nodiscard]] const listing::ListedFile& Line(int row) const {
        return m_lines[static_cast<size_t>(row)];
    }
    /// Merges batch into the sorted lines. Into a list that holds lines already this resets
    /// the model, dropping its selection: lines are added while a walk runs, with nothing
    /// selected.
    void AddLines(std::vector<listing::ListedFile> batch);
    /// The file of a line has been replaced and is now newLength bytes long: its line shows
    /// that length and the mark of a replacement, in the same place in the list.
    void MarkReplaced(int row, int64_t newLength);
    /// The replacement of the file of a line has been undone: its line shows the old length
    /// again, without the mark.
    void MarkRestored(int row, int64_t oldLength);
    void Clear();

  private:
    void ShowLength(int row, int64_t length, bool replaced);

    std::vector<listing::ListedFile> m_lines;
};

/// The view of the file list: extended selection, TABs at the tab stops of its delegate, and
/// as wide as its widest line, so that a long name scrolls instead of running over the size.
class FileListView : public QListView {
    Q_OBJECT
  public:
    explicit FileListView(QWidget* parent = nullptr);

    [[nodiscard]] int count() const { return m_model->rowCount(); }
    [[nodiscard]] const listing::ListedFile& line(int row) const { return m_model->Line(row); }
    /// The line as shown.
    [[nodiscard]] QString text(int row) const;
    void AddLines(std::vector<listing::ListedFile> batch);
    void MarkReplaced(int row, int64_t newLength);
    void MarkRestored(int row, int64_t oldLength);
    /// Empties the list.
    void clear();

    /// The line with the focus mark, -1 for none.
    [[nodiscard]] int currentRow() const;
    void setCurrentRow(
        int row, QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect);
    [[nodiscard]] bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    /// For each line whether it is selected, in list order.
    [[nodiscard]] std::vector<bool> SelectedRows() const;
    /// Where the line is drawn, in viewport coordinates.
    [[nodiscard]] QRect rowRect(int row) const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    /// Widens the lines to the widest name and the widest size column of lines and of the
    /// lines before them.
    void FitWidth(const std::vector<listing::ListedFile>& lines);
    /// The shown width of text: summed from the advances of its characters when they are
    /// ASCII, which is far cheaper than shaping every line of a long listing and never less
    /// than the shaped width by more than a pixel or two of kerning.
    [[nodiscard]] int TextWidth(std::string_view text, const QFontMetrics& metrics);

    FileListModel* m_model;
    TabStopDelegate* m_delegate;
    std::array<int, 128>
        m_advances{};       ///< of each ASCII character in the list's font; 0: not known
    int m_widestName = 0;   ///< of the text before the last TAB of the lines with one
    int m_widestRest = 0;   ///< of the text after it
    int m_widestPlain = 0;  ///< of the lines without a TAB
};

}  // namespace zentrask::ui
