/*
 * Draws monthly totals as bars over a labelled value axis. setData() stores the months oldest
 * first and asks for a repaint. Each paint works out the axis from the totals again and sends
 * every amount through one mapping to a height, so grid lines, labels and bars agree. The lines
 * are drawn before the bars and therefore lie behind them.
 */
#include "ui/widget/household/trend_bar_chart.h"

#include "design_system/app_theme.h"
#include "ui/widget/household/household_format.h"
#include "ui/components/ui_kit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kivelo {

TrendBarChart::TrendBarChart(QWidget *parent) : QWidget(parent) {
    setMinimumHeight(160);
    // Time runs left to right and the amounts stand on the left in every language.
    setLayoutDirection(Qt::LeftToRight);
}

// The list is a copy, so reversing it leaves the caller's order alone.
void TrendBarChart::setData(QList<Bar> months, QDate shownMonth, bool isExpense) {
    std::reverse(months.begin(), months.end());
    _bars = std::move(months);
    _shown = shownMonth;
    _isExpense = isExpense;
    update();
}

// Compares year and month and ignores the day, so 15 March finds the bar dated 1 March. Without a
// match the result is -1 and all bars are painted faint.
int TrendBarChart::highlightedIndex() const {
    for (int i = 0; i < _bars.size(); ++i) {
        const QDate d = _bars.at(i).month.date();
        if (d.year() == _shown.year() && d.month() == _shown.month()) return i;
    }
    return -1;
}

void TrendBarChart::paintEvent(QPaintEvent *) {
    // Also keeps the slot width below from dividing by zero.
    if (_bars.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = AppTheme::colors();
    QList<double> totals;
    for (const auto &b : _bars) totals.append(b.total);
    const TrendAxis axis = trendAxis(totals);

    const QRect area = rect().adjusted(16, 16, -16, -16);
    const int labelStrip = 50;
    const int bottomStrip = 22;
    // A widget of 400 x 160 leaves an area of 368 x 128 and, after both strips, a plot of 318 x
    // 106.
    const QRect plot(area.left() + labelStrip, area.top(), area.width() - labelStrip, area.height() - bottomStrip);
    // Zero lies on the bottom edge and larger amounts higher up; values outside the axis are held
    // at its ends. With a maximum of 200 and a plot 106 high, 50 ends up 26.5 above the bottom.
    auto yFor = [&](double v) {
        const double clamped = std::clamp(v, 0.0, axis.maximum);
        return plot.bottom() - clamped / axis.maximum * plot.height();
    };

    QFont small;
    small.setPixelSize(10);
    p.setFont(small);
    p.setPen(QPen(c.tertiaryLabel(), 0.5));
    for (double step : axis.steps) {
        const double y = yFor(step);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    p.setPen(c.secondaryLabel());
    for (double value : axis.labels) {
        const double y = yFor(value);
        p.drawText(QRect(area.left(), int(y) - 7, labelStrip - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                   HouseholdFormat::compact(value));
    }

    const QColor accent = _isExpense ? c.orange() : c.green();
    const int highlighted = highlightedIndex();
    // Each month gets an equal share of the width with its bar in the middle: six bars on 318 give
    // slots of 53.
    const double slot = double(plot.width()) / _bars.size();
    QFont monthFont;
    monthFont.setPixelSize(11);
    for (int i = 0; i < _bars.size(); ++i) {
        const double cx = plot.left() + slot * (i + 0.5);
        const double top = yFor(_bars.at(i).total);
        QColor fill = accent;
        if (i != highlighted) fill.setAlphaF(0.4);
        // A bar of half a pixel or less is left out, but its month name is still drawn.
        if (plot.bottom() - top > 0.5) {
            QPainterPath bar;
            const QRectF r(cx - 10, top, 20, plot.bottom() - top);
            // Limits the rounding to the bar's height. On a bar 2 high, a radius of 4 would put
            // the corners below the base line.
            const double radius = std::min(4.0, r.height());
            bar.moveTo(r.left(), r.bottom());
            bar.lineTo(r.left(), r.top() + radius);
            bar.quadTo(r.left(), r.top(), r.left() + radius, r.top());
            bar.lineTo(r.right() - radius, r.top());
            bar.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
            bar.lineTo(r.right(), r.bottom());
            bar.closeSubpath();
            p.fillPath(bar, fill);
        }
        p.setFont(monthFont);
        p.setPen(c.secondaryLabel());
        p.drawText(QRectF(cx - slot / 2, plot.bottom() + 8, slot, 14), Qt::AlignCenter,
                   UiKit::formatDate(_bars.at(i).month, QStringLiteral("MMM")));
    }
}

} // namespace kivelo
