// Draws list lines with their TAB characters jumping to tab stops given in dialog units.
#include "ui/tab_stop_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace zentrask::ui {

namespace {

// Measures and paints list lines whose TABs jump to stops held in dialog units. NextStop converts
// the stops to pixels with the given font and finds the one after an offset. LineWidth and paint
// both walk the pieces between TABs with it, so the width that sizeHint reports agrees with what
// is drawn; a change to one walk has to be made in the other.
constexpr int kDefaultInterval = 32;

}  // namespace

double DialogUnitWidth(const QFontMetrics& metrics) {
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Adding 26 before the integer division by 52 rounds the average letter to a whole pixel; only
    // the quarter is fractional. Letters 380 pixels wide give 406 / 52 = 7, so a unit of 1.75.
    return (letters + 26) / 52 / 4.0;
}

int TabStopDelegate::NextStop(int offset, const QFontMetrics& metrics) const {
    const double unit = DialogUnitWidth(metrics);
    // Each stop is rounded from its own unit count, so rounding errors do not add up: at 1.75,
    // units 5, 10 and 15 fall at 9, 18 and 26 pixels.
    auto pixels = [unit](long long units) { return static_cast<int>(std::lround(units * unit)); };
    auto everyInterval = [&](int interval, long long from) {
        long long units = from;
        // An offset exactly on a stop moves to the next one, so a TAB always advances.
        while (pixels(units) <= offset) {
            units += interval;
        }
        return pixels(units);
    };
    if (m_stops.empty()) {
        return everyInterval(kDefaultInterval, kDefaultInterval);
    }
    // The loop in everyInterval needs a step above zero. A single stop of 0 is therefore handled
    // as a list, with the default interval following it.
    if (m_stops.size() == 1 && m_stops.front() > 0) {
        return everyInterval(m_stops.front(), m_stops.front());
    }
    // Relies on the stops rising: the first one beyond the offset is taken as the nearest.
    for (int stop : m_stops) {
        if (pixels(stop) > offset) {
            return pixels(stop);
        }
    }
    return everyInterval(kDefaultInterval, m_stops.back() + kDefaultInterval);
}

int TabStopDelegate::LineWidth(const QString& text, const QFontMetrics& metrics) const {
    int offset = 0;
    const QStringList segments = text.split(QLatin1Char('\t'));
    // The first piece starts at 0 without a jump. Two TABs in a row leave an empty piece between
    // them, which still moves on by one stop.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            offset = NextStop(offset, metrics);
        }
        offset += metrics.horizontalAdvance(segments[i]);
    }
    return offset;
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The text rectangle of an item leaves a focus frame's margin and a pixel on each side.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1);
    // The base class supplies the height; its width is replaced. The margins come after the
    // maximum: a 120-pixel line with a minimum of 300 and margins of 6 reports 306.
    size.setWidth(std::max(LineWidth(opt.text, QFontMetrics(opt.font)), m_minimumWidth) + margins);
    return size;
}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With its text removed, the style draws just the rest of the item, such as the selection
    // background; the text is painted piece by piece below.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QFontMetrics metrics(opt.font);
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
    // The view uses this painter for other items too, so font, pen and clip must be put back.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(textRect);
    int offset = 0;
    const QStringList segments = text.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            offset = NextStop(offset, metrics);
        }
        const QRect segmentRect(textRect.left() + offset, textRect.top(), textRect.width() - offset,
                                textRect.height());
        painter->drawText(segmentRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          segments[i]);
        offset += metrics.horizontalAdvance(segments[i]);
    }
    painter->restore();
}

}  // namespace zentrask::ui
