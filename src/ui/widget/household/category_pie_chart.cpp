/*
 * Shows one month's categories as a painted ring with a total in its hole and a clickable legend
 * underneath. setInput stores the figures, and legendRows works out the rows from them, the fold
 * flag and the current width on every call. Painting, height, clicks and hover all take their rows
 * from that one method, so a row reacts exactly where it is drawn. _hover is an index into that
 * list, with -1 for none. Changes that can alter the number or height of rows call updateGeometry
 * as well as update.
 */
#include "ui/widget/household/category_pie_chart.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "ui/widget/household/household_format.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace kivelo {

namespace {

// The ring's outer radius is kHole + kRing = 125, so its 250 pixels leave 15 free above and below
// in this box.
constexpr int kBoxHeight = 280;
constexpr double kHole = 70.0;
constexpr double kRing = 55.0;
constexpr int kLegendTop = kBoxHeight + 16;
constexpr int kGroupHeight = 36;

// Qt lightness runs from 0 to 255, so the split is at the middle.
bool isDark() { return AppTheme::colors().background().lightness() < 128; }

// Sizes are in pixels, not points, because the rows and text boxes have fixed pixel heights.
QFont pixelFont(int pixelSize, int weight) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace

CategoryPieChart::CategoryPieChart(std::function<void(const CategoryChartData &)> onCategoryTap, QWidget *parent)
    : QWidget(parent), _onTap(std::move(onCategoryTap)) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // highlight a row.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The layout must ask for the height again, since other entries or budgets change the rows; a
// repaint alone would keep the old height.
void CategoryPieChart::setInput(Input input) {
    _input = std::move(input);
    updateGeometry();
    update();
}

// A budget adds a second text line, hence 56 instead of 40. A budget of 0 still counts, as only
// its presence is tested; for incomes it is ignored.
int CategoryPieChart::rowHeight(const CategoryChartData &entry) const {
    return entry.budget && _input.isExpense ? 56 : 40;
}

// Rows are stacked from kLegendTop downwards. Two categories without budget sit at 296 and 336,
// and a group line after them at 380, which includes its gap of 4. A negative total gives no rows
// at all.
QList<CategoryPieChart::LegendRow> CategoryPieChart::legendRows() const {
    QList<LegendRow> rows;
    int y = kLegendTop;
    // Before the widget has a width, the one used by sizeHint stands in.
    const int w = width() > 0 ? width() : 400;
    // Each call moves y on, so the order of the calls is the order on screen.
    auto add = [&](LegendRow::Kind kind, const CategoryChartData &entry, int h) {
        LegendRow row;
        row.kind = kind;
        row.entry = entry;
        row.rect = QRect(16, y, w - 32, h);
        rows.append(row);
        y += h;
    };
    if (_input.total > 0) {
        QList<CategoryChartData> main;
        QList<CategoryChartData> zeros;
        for (const auto &e : _input.entries) {
            // Spending comes from entries but the zeros below come from allEntries; a negative
            // amount gets no row in this branch.
            if (e.amount > 0) main.append(e);
        }
        for (const auto &e : _input.allEntries) {
            if (e.amount == 0) zeros.append(e);
        }
        // A stable sort leaves categories with equal amounts in their input order.
        std::stable_sort(main.begin(), main.end(), [](const auto &a, const auto &b) { return a.amount > b.amount; });
        for (const auto &e : main) add(LegendRow::Kind::main, e, rowHeight(e));
        if (!zeros.isEmpty()) {
            y += 4;
            // The group line carries an empty entry, so its kind must be checked before its entry
            // is used.
            add(LegendRow::Kind::group, CategoryChartData(), kGroupHeight);
            if (_expanded) {
                std::stable_sort(zeros.begin(), zeros.end(), [](const auto &a, const auto &b) {
                    // A category without a colour index sorts as if it had 0.
                    return a.colorIndex.value_or(0) < b.colorIndex.value_or(0);
                });
                for (const auto &e : zeros) add(LegendRow::Kind::zero, e, rowHeight(e));
            }
        }
    } else if (_input.total == 0) {
        for (const auto &e : _input.allEntries) add(LegendRow::Kind::allZero, e, rowHeight(e));
    }
    return rows;
}

QSize CategoryPieChart::sizeHint() const { return QSize(400, heightForWidth(400)); }

// The width is ignored because names are elided, not wrapped. QRect::bottom() is the last pixel
// inside the row, hence the + 1: a single row of 40 from 296 gives 336 + 16 = 352.
int CategoryPieChart::heightForWidth(int) const {
    const auto rows = legendRows();
    return (rows.isEmpty() ? kLegendTop : rows.last().rect.bottom() + 1) + 16;
}

void CategoryPieChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = AppTheme::colors();
    const bool dark = isDark();

    // The ring.
    const QPointF centre(width() / 2.0, kBoxHeight / 2.0);
    QList<double> amounts;
    for (const auto &e : _input.entries) amounts.append(e.amount);
    QList<RingSection> sections = ringSections(amounts, _input.total);
    // With nothing to share out, the ring is built from allEntries. The source list chosen below
    // has to follow the same condition, because entryIndex points into the list given to
    // ringSections.
    if (!(_input.total > 0)) {
        QList<double> all;
        for (const auto &e : _input.allEntries) all.append(e.amount);
        sections = ringSections(all, 0.0);
    }
    double sum = 0.0;
    // Angles are measured against the sections' own sum, not the input total, so the ring closes
    // even when the two differ.
    for (const auto &s : sections) sum += s.value;
    const QList<CategoryChartData> &source = _input.total > 0 ? _input.entries : _input.allEntries;
    // Qt counts angles anticlockwise from three o'clock: 90 is the top, and negative spans run
    // clockwise.
    double angle = 90.0; // from the top, clockwise
    const QRectF outer(centre.x() - kHole - kRing, centre.y() - kHole - kRing, 2 * (kHole + kRing),
                       2 * (kHole + kRing));
    const QRectF inner(centre.x() - kHole, centre.y() - kHole, 2 * kHole, 2 * kHole);
    for (const auto &s : sections) {
        const double span = sum > 0 ? s.value / sum * 360.0 : 0.0;
        // A negative index belongs to no category and is painted grey; it must not reach
        // source.at().
        QColor fill = s.entryIndex < 0 ? withAlpha(QColor(0x9E, 0x9E, 0x9E), 0.2)
                                       : CategoryColorPalette::color(source.at(s.entryIndex).colorIndex, dark);
        if (s.faint && s.entryIndex >= 0) fill = withAlpha(fill, 0.3);
        QPainterPath path;
        path.arcMoveTo(outer, angle);
        path.arcTo(outer, angle, -span);
        // The inner arc runs backwards so that the outline closes without crossing itself. A
        // quarter starting at the top goes from 90 to 0 outside and from 0 back to 90 inside.
        path.arcTo(inner, angle - span, span);
        path.closeSubpath();
        p.fillPath(path, fill);
        // A gap of 1 between neighbours: a line in the background colour along each edge.
        if (sections.size() > 1) {
            p.setPen(QPen(c.background(), 1.0));
            const double rad = qDegreesToRadians(angle);
            // The sine is subtracted because y grows downwards on screen.
            p.drawLine(QPointF(centre.x() + kHole * std::cos(rad), centre.y() - kHole * std::sin(rad)),
                       QPointF(centre.x() + (kHole + kRing) * std::cos(rad),
                               centre.y() - (kHole + kRing) * std::sin(rad)));
        }
        if (!s.title.isEmpty()) {
            const double mid = qDegreesToRadians(angle - span / 2.0);
            const double r = kHole + kRing * 0.55;
            const QPointF at(centre.x() + r * std::cos(mid), centre.y() - r * std::sin(mid));
            p.setFont(pixelFont(12, QFont::Bold));
            p.setPen(CategoryColorPalette::getContrastingTextColor(fill));
            p.drawText(QRectF(at.x() - 30, at.y() - 10, 60, 20), Qt::AlignCenter, s.title);
        }
        angle -= span;
    }

    // The middle.
    const Translations &tr = t();
    // There are two lines, or four with a budget; the loop below picks colour and font by their
    // index.
    QStringList lines{_input.isExpense ? tr.household().expense().totalExpenseLabel()
                                       : tr.household().income().totalIncomeLabel(),
                      HouseholdFormat::chartYen(_input.total)};
    const bool withBudget = _input.isExpense && _input.totalBudget;
    double remaining = 0.0;
    if (withBudget) {
        // This is negative once the budget is exceeded: 30000 with 34000 spent gives -4000, shown
        // in red. Exactly 0 is still green.
        remaining = *_input.totalBudget - _input.total;
        lines << tr.household().budget().budgetAmount(
                     HouseholdFormat::chartYen(*_input.totalBudget))
              << tr.household().budget().remainingAmount(
                     HouseholdFormat::chartYen(remaining));
    }
    // One height per possible line, so a fifth line needs a fifth value. Two lines take 44 and
    // start at y 118, four take 76 and start at 102, both centred on 140.
    const int heights[] = {16, 28, 16, 16};
    int total = 0;
    for (int i = 0; i < lines.size(); ++i) total += heights[i];
    int y = int(centre.y()) - total / 2;
    for (int i = 0; i < lines.size(); ++i) {
        QColor colour = c.secondaryLabel();
        QFont f = pixelFont(12, QFont::Normal);
        if (i == 1) {
            colour = c.label();
            f = pixelFont(22, QFont::Bold);
        } else if (i == 3) {
            colour = remaining >= 0 ? c.green() : c.red();
            f = pixelFont(12, QFont::DemiBold);
        }
        p.setFont(f);
        p.setPen(colour);
        p.drawText(QRect(int(centre.x() - kHole), y, int(2 * kHole), heights[i]), Qt::AlignCenter, lines.at(i));
        y += heights[i];
    }

    // The legend.
    const auto rows = legendRows();
    for (int i = 0; i < rows.size(); ++i) {
        const LegendRow &row = rows.at(i);
        const QRect r = row.rect;
        if (i == _hover) {
            QPainterPath hover;
            hover.addRoundedRect(r, 8, 8);
            p.fillPath(hover, c.secondaryFill());
        }
        // Positions are written for left-to-right and mirrored by visualRect. The row itself has
        // equal margins on both sides, so it stays put when mirrored and the mouse handlers can
        // test it directly.
        const QRect line = QStyle::visualRect(layoutDirection(), rect(), r.adjusted(8, 0, -8, 0));
        if (row.kind == LegendRow::Kind::group) {
            // The expand-more icon while folded, expand-less while open, then the text.
            const QRect icon = QStyle::visualRect(layoutDirection(), rect(),
                                                  QRect(r.left() + 8, r.top() + (r.height() - 20) / 2, 20, 20));
            MaterialIcon::paint(p, icon, _expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                c.label());
            p.setPen(c.label());
            p.setFont(pixelFont(13, QFont::Normal));
            // The 24 is the icon's 20 plus a gap of 4, taken off the side where reading starts.
            p.drawText(line.adjusted(layoutDirection() == Qt::RightToLeft ? 0 : 24, 0,
                                     layoutDirection() == Qt::RightToLeft ? -24 : 0, 0),
                       Qt::AlignVCenter | Qt::AlignLeading, tr.household().category().zeroCategory());
            continue;
        }
        // Rows without spending get a pale square and a fixed share text, so no share is computed
        // from a total of 0.
        const bool faint = row.kind != LegendRow::Kind::main;
        QColor square = CategoryColorPalette::color(row.entry.colorIndex, dark);
        if (faint) square = withAlpha(square, 0.3);
        const int firstLineY = r.top() + 8;
        const QRect squareRect = QStyle::visualRect(layoutDirection(), rect(),
                                                    QRect(r.left() + 8, firstLineY + 4, 16, 16));
        QPainterPath sq;
        sq.addRoundedRect(squareRect, 4, 4);
        p.fillPath(sq, square);
        const bool chevron = row.kind != LegendRow::Kind::allZero;
        const QRect textRect = QStyle::visualRect(
            layoutDirection(), rect(), QRect(r.left() + 32, firstLineY, r.width() - 32 - (chevron ? 28 : 8), 24));
        const QString shareText =
            faint ? QStringLiteral("(0.0%)")
                  : QStringLiteral("(%1%)").arg(HouseholdFormat::share(row.entry.amount, _input.total), 0, 'f', 1);
        const QString amount = HouseholdFormat::chartYen(row.entry.amount);
        p.setFont(pixelFont(11, QFont::Normal));
        // fontMetrics follows the painter's current font, so each text is measured right after
        // setting the font it is later drawn in.
        const int shareWidth = p.fontMetrics().horizontalAdvance(shareText) + 4;
        p.setFont(pixelFont(13, QFont::DemiBold));
        const int amountWidth = p.fontMetrics().horizontalAdvance(amount) + 8;
        const QColor nameColour = row.kind == LegendRow::Kind::zero ? c.secondaryLabel() : c.label();
        p.setPen(nameColour);
        p.setFont(pixelFont(13, QFont::Normal));
        // The name gets what amount and share leave over. In a widget 400 wide a main row has 308
        // for text; with 60 and 45 taken, 203 remain.
        const QString name = p.fontMetrics().elidedText(row.entry.emoji + QStringLiteral(" ") + row.entry.categoryName,
                                                        Qt::ElideRight,
                                                        std::max(20, textRect.width() - amountWidth - shareWidth));
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading, name);
        p.setFont(pixelFont(11, QFont::Normal));
        p.setPen(c.secondaryLabel());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignTrailing, shareText);
        p.setFont(pixelFont(13, QFont::DemiBold));
        p.setPen(nameColour);
        // The amount shares the trailing edge with the percentage, so its box is shortened there
        // by the percentage's width.
        const QRect amountRect = textRect.adjusted(layoutDirection() == Qt::RightToLeft ? shareWidth : 0, 0,
                                                   layoutDirection() == Qt::RightToLeft ? 0 : -shareWidth, 0);
        p.drawText(amountRect, Qt::AlignVCenter | Qt::AlignTrailing, amount);
        if (row.entry.budget && _input.isExpense) {
            p.setFont(pixelFont(11, QFont::Normal));
            p.setPen(c.secondaryLabel());
            // Moved down by 22, this line covers 30 to 54 within the row's 56.
            p.drawText(textRect.translated(0, 22), Qt::AlignVCenter | Qt::AlignLeading,
                       tr.household().budget().remainingAndBudget(
                           {HouseholdFormat::chartYen(*row.entry.budget - row.entry.amount),
                            HouseholdFormat::chartYen(*row.entry.budget)}));
        }
        if (chevron) {
            p.setPen(c.secondaryLabel());
            p.setFont(pixelFont(16, QFont::Normal));
            const QRect chev = QStyle::visualRect(layoutDirection(), rect(),
                                                  QRect(r.right() - 24, firstLineY, 20, 24));
            p.drawText(chev, Qt::AlignCenter,
                       layoutDirection() == Qt::RightToLeft ? QStringLiteral("‹") : QStringLiteral("›"));
        }
    }
}

// Only the place of release counts, not where the press began. The rows are a local copy, so the
// entry passed on stays valid even if the handler calls setInput.
void CategoryPieChart::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    const auto rows = legendRows();
    for (const auto &row : rows) {
        if (!row.rect.contains(event->position().toPoint())) continue;
        if (row.kind == LegendRow::Kind::group) {
            _expanded = !_expanded;
            updateGeometry();
            update();
        } else if (_onTap) {
            _onTap(row.entry);
        }
        return;
    }
}

void CategoryPieChart::mouseMoveEvent(QMouseEvent *event) {
    const auto rows = legendRows();
    int hover = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).rect.contains(event->position().toPoint())) hover = i;
    }
    setCursor(hover >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repainting only on a change keeps movement within one row from redrawing the whole chart.
    if (hover != _hover) {
        _hover = hover;
        update();
    }
}

// No move events arrive once the pointer is outside, so the highlight has to be dropped here.
void CategoryPieChart::leaveEvent(QEvent *) {
    _hover = -1;
    update();
}

} // namespace kivelo
