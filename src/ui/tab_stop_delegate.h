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

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    std::vector<int> m_stops;
};

}  // namespace zentrask::ui
