// Draws list lines with their TAB characters jumping to tab stops given in dialog units.
#pragma once

#include <QStyledItemDelegate>
#include <vector>

class QFontMetrics;

namespace zentrask::ui {

/// A dialog unit across is a quarter of the font's average character width, the average
/// taken over the 52 letters A-Z and a-z.
[[nodiscard]] double DialogUnitWidth(const QFontMetrics& metrics);

class TabStopDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// Stops in dialog units, rising. None: a stop every 32 units; one: a stop at every
    /// multiple of it; more: those stops, then every 32 units after the last.
    void setTabStops(std::vector<int> dialogUnits) { m_stops = std::move(dialogUnits); }
    [[nodiscard]] const std::vector<int>& tabStops() const { return m_stops; }

    /// The pixel offset, from the start of the text, of the first stop beyond offset.
    [[nodiscard]] int NextStop(int offset, const QFontMetrics& metrics) const;

    /// The pixel width of text with its TABs jumping to the stops.
    [[nodiscard]] int LineWidth(const QString& text, const QFontMetrics& metrics) const;

    /// Every line is reported at least this wide (text pixels, margins not counted), so that a
    /// view that asks one line for the size of all is as wide as its widest line.
    void setMinimumWidth(int pixels) { m_minimumWidth = pixels; }
    [[nodiscard]] int minimumWidth() const { return m_minimumWidth; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

  private:
    std::vector<int> m_stops;
    int m_minimumWidth = 0;
};

}  // namespace zentrask::ui
