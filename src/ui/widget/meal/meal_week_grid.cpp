/*
 * Paints a week of plans and turns clicks into a day and slot. setWeek only stores its data and
 * asks for a repaint; painting then filters the plans for each cell and requests the pictures it
 * needs. A picture that arrives later triggers another repaint through the cache signals. cellRect
 * is the single source of cell geometry for both painting and hit testing, so the two cannot drift
 * apart.
 */
#include "ui/widget/meal/meal_week_grid.h"

#include "ui/components/fitted_text.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "widgets/network_image_cache.h"
#include "foundation/core/app_clock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QUrl>

namespace kivelo {

namespace {

// Both the painting and the click search loop over this list: a slot missing here would be neither
// drawn nor clickable. The row itself comes from slotRow, not from the order here.
constexpr MealSlot kWeekSlots[] = {MealSlot::breakfast, MealSlot::lunch, MealSlot::dinner};

int slotRow(MealSlot slot) {
    switch (slot) {
    case MealSlot::breakfast: return 0;
    case MealSlot::lunch: return 1;
    case MealSlot::dinner: return 2;
    }
    return 0;
}

// Signed URLs change on every signing; the picture is the same while its path is.
QString pictureKey(const QString &url) {
    const QUrl u(url);
    // The query, where a signature sits, is left out. RecipeCard::pictureKey builds the same
    // string, so a change to one must be made in the other or the same picture would go by two
    // keys. The constructor's handlers rely on the prefix.
    return QStringLiteral("meal:") + u.host() + u.path();
}

QLocale textLocale() { return toQLocale(LocaleSettings::instance().currentLocale()); }

} // namespace

MealWeekGrid::MealWeekGrid(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mealWeekGrid"));
    setMouseTracking(true);
    auto &cache = NetworkImageCache::instance();
    connect(&cache, &NetworkImageCache::imageReady, this, [this](const QString &key) {
        // A repaint follows for any meal picture, even one this grid does not show; Qt merges
        // repeated update() calls, so a burst of arrivals stays cheap.
        if (key.startsWith(QStringLiteral("meal:"))) update();
    });
    connect(&cache, &NetworkImageCache::imageFailed, this, [this](const QString &key) {
        if (key.startsWith(QStringLiteral("meal:"))) update();
    });
}

QString MealWeekGrid::slotLabel(MealSlot slot) {
    switch (slot) {
    case MealSlot::breakfast: return QStringLiteral("朝食");
    case MealSlot::lunch: return QStringLiteral("昼食");
    case MealSlot::dinner: return QStringLiteral("夕食");
    }
    return {};
}

// `monday` has to be a Monday, because weekday names and weekend colours go by column and not by
// date. `pictures` maps a recipe id to its URL; a recipe without an entry is drawn as text alone.
void MealWeekGrid::setWeek(QDate monday, QList<MealPlanWithRecipe> plans, QHash<QString, QString> pictures) {
    _monday = monday;
    _plans = std::move(plans);
    _pictures = std::move(pictures);
    update();
}

QList<MealPlanWithRecipe> MealWeekGrid::plansAt(QDate day, MealSlot slot) const {
    QList<MealPlanWithRecipe> out;
    for (const auto &plan : _plans) {
        // Only the calendar day is compared, and the list order is kept: the first match is the
        // plan whose title the cell shows.
        if (plan.mealPlan().slot() == slot && plan.mealPlan().date().date() == day) out.append(plan);
    }
    return out;
}

// The height is fixed at 56 + 3 * (52 + 6) + 6 = 236, so only the columns stretch.
QSize MealWeekGrid::sizeHint() const { return {400, kHeaderHeight + 3 * (kCellHeight + kRowGap) + kRowGap}; }
QSize MealWeekGrid::minimumSizeHint() const { return {kLabelColumn + 7 * 30, sizeHint().height()}; }

QRect MealWeekGrid::cellRect(int dayIndex, MealSlot slot) const {
    const int inner = width() - kLabelColumn - 8;
    // Multiplying before dividing spreads the leftover pixels over the columns. At width 400 the
    // inner width is 352: day 0 runs from 40 to 90, day 3 from 190 to 241, one pixel wider, and
    // day 6 ends exactly at 392.
    const int x0 = kLabelColumn + (inner * dayIndex) / 7;
    const int x1 = kLabelColumn + (inner * (dayIndex + 1)) / 7;
    const int y = kHeaderHeight + slotRow(slot) * (kCellHeight + kRowGap);
    const QRect logical(x0 + 2, y, x1 - x0 - 4, kCellHeight);
    // Mirrored for right-to-left layouts here, so callers get the final position and must not
    // mirror it again.
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

QImage MealWeekGrid::pictureFor(const QString &url) {
    // Called while painting. A null image means there is nothing to draw yet, and the
    // constructor's handlers repaint once the load ends.
    return NetworkImageCache::instance().request(pictureKey(url), QUrl(url));
}

void MealWeekGrid::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &c = AppTheme::colors();
    const QLocale locale = textLocale();
    const QDate today = AppClock::today();
    for (int i = 0; i < 7; ++i) {
        const QDate day = _monday.addDays(i);
        const QRect column = cellRect(i, MealSlot::breakfast);
        // Column 5 is Saturday and column 6 is Sunday.
        const QColor dayColor = i == 5 ? c.blue() : i == 6 ? c.red() : c.secondaryLabel();
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(dayColor);
        // 1 January 2024 was a Monday, so day 1 + i yields Monday to Sunday in order, whatever
        // week is shown.
        p.drawText(QRect(column.x(), 4, column.width(), 16), Qt::AlignCenter,
                   locale.toString(QDate(2024, 1, 1 + i), QStringLiteral("ddd")));
        const QRect badge(column.center().x() - 14, 22, 28, 28);
        const bool isToday = day == today;
        if (isToday) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.primary());
            p.drawEllipse(badge);
        }
        f.setPixelSize(14);
        f.setWeight(isToday ? QFont::Bold : QFont::Medium);
        p.setFont(f);
        p.setPen(isToday ? c.onAccent() : (i == 5 ? c.blue() : i == 6 ? c.red() : c.label()));
        p.drawText(badge, Qt::AlignCenter, QString::number(day.day()));
    }
    for (const MealSlot slot : kWeekSlots) {
        const QRect first = cellRect(0, slot);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        p.setPen(c.secondaryLabel());
        // In a right-to-left layout the outer call moves the label column to the right edge, where
        // cellRect leaves its room. Mirroring is horizontal, so the row's y stays that of its
        // cells.
        const QRect label = QStyle::visualRect(layoutDirection(), rect(),
                                               QRect(0, QStyle::visualRect(layoutDirection(), rect(), first).y(),
                                                     kLabelColumn, kCellHeight));
        p.drawText(label, Qt::AlignCenter, slotLabel(slot));
        for (int i = 0; i < 7; ++i) paintCell(p, cellRect(i, slot), _monday.addDays(i), slot);
    }
}

void MealWeekGrid::paintCell(QPainter &p, const QRect &cell, QDate day, MealSlot slot) {
    const AppColors &c = AppTheme::colors();
    const QList<MealPlanWithRecipe> plans = plansAt(day, slot);
    // Today is not past. Only empty cells are dimmed for past days; filled ones look the same on
    // any day.
    const bool past = day < AppClock::today();
    QPainterPath frame;
    frame.addRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The early return also guarantees that plans.first() below has an element.
    if (plans.isEmpty()) {
        p.setPen(QPen(withAlpha(c.fill(), 0.5), 1));
        p.setBrush(withAlpha(c.groupedBackground(), past ? 0.5 : 1.0));
        p.drawPath(frame);
        MaterialIcon::paint(p, QRectF(cell.center().x() - 9, cell.center().y() - 9, 18, 18), QStringLiteral("add"),
                            withAlpha(c.secondaryLabel(), past ? 0.3 : 0.5));
        return;
    }
    p.setPen(QPen(withAlpha(c.primary(), 0.3), 1));
    p.setBrush(withAlpha(c.primary(), 0.1));
    p.drawPath(frame);
    const MealPlanWithRecipe &first = plans.first();
    const QString title = first.recipe() ? first.recipe()->title() : first.mealPlan().memo().value_or(QString());
    const auto recipeId = first.mealPlan().recipeId();
    // The picture is looked up by the plan's recipe id, apart from the title, which falls back
    // from the recipe to the memo to nothing.
    const QString url = recipeId ? _pictures.value(*recipeId) : QString();
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    // Up to two lines inside the cell, broken between words only (Japanese between characters): a
    // word wider than the cell ends its line with an ellipsis rather than being split across two
    // lines, which read as two other words. Drawn unbroken and centred on one line, such a word
    // spilled over both edges of the cell.
    const QString shown = FittedText::wrap(title.left(200), f, QRectF(0, 0, cell.width() - 8, 0), 2,
                                           FittedText::Breaks::betweenWordsOnly)
                              .shown;
    QRect badgeArea;
    if (!url.isEmpty()) {
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 7, 7);
        p.setClipPath(clip);
        const QImage image = pictureFor(url);
        if (!image.isNull()) {
            // A 400 x 300 picture in a 46 x 52 cell becomes 69 x 52, and the clip hides the 23 px
            // that stick out.
            const QSize scaled = image.size().scaled(cell.size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(cell.center().x() - scaled.width() / 2, cell.center().y() - scaled.height() / 2,
                               scaled.width(), scaled.height());
            p.drawImage(target, image);
        } else {
            p.fillRect(cell, withAlpha(c.fill(), 0.3));
            // No image and no load under way means there is none to wait for, so the icon stands
            // in; during a load the fill stays alone.
            if (!NetworkImageCache::instance().isLoading(pictureKey(url))) {
                MaterialIcon::paint(p, QRectF(cell.center().x() - 10, cell.top() + 4, 20, 20),
                                    QStringLiteral("restaurant"), c.secondaryLabel());
            }
        }
        // The shade starts 30 % down the cell and reaches about 70 % black (178 of 255) at the
        // bottom, behind the white title.
        QLinearGradient shade(0, cell.top() + cell.height() * 0.3, 0, cell.bottom());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 178));
        p.fillRect(cell, shade);
        p.restore();
        p.setPen(Qt::white);
        p.drawText(cell.adjusted(4, 3, -4, -3), Qt::AlignHCenter | Qt::AlignBottom, shown);
        // The title sits at the bottom of a picture, so the badge goes to the top; without a
        // picture it goes to the bottom corner.
        badgeArea = QRect(cell.right() - 2 - 24, cell.top() + 2, 24, 16);
    } else {
        p.setPen(c.label());
        p.drawText(cell.adjusted(4, 4, -4, -4), Qt::AlignCenter, shown);
        badgeArea = QRect(cell.right() - 2 - 24, cell.bottom() - 2 - 16, 24, 16);
    }
    if (plans.size() >= 2) {
        badgeArea = QStyle::visualRect(layoutDirection(), cell, badgeArea);
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary());
        p.drawRoundedRect(badgeArea, 6, 6);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(Qt::white);
        // The first plan is already shown, so three plans give "+2".
        p.drawText(badgeArea, Qt::AlignCenter, QStringLiteral("+") + QString::number(plans.size() - 1));
    }
}

void MealWeekGrid::mouseReleaseEvent(QMouseEvent *event) {
    // Without a valid week there is no day to report. A release on the header, the labels or a gap
    // between cells matches no cell and emits nothing.
    if (event->button() != Qt::LeftButton || !_monday.isValid()) return;
    for (const MealSlot slot : kWeekSlots) {
        for (int i = 0; i < 7; ++i) {
            if (cellRect(i, slot).contains(event->position().toPoint())) {
                emit cellClicked(_monday.addDays(i), slot);
                return;
            }
        }
    }
}

} // namespace kivelo
