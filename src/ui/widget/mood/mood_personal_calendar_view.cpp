/*
 * Shows one member's moods as a month grid and opens a dialog when a day is tapped. The grid's
 * month and the shared selected month follow each other, each side writing only when the year or
 * month differs. New moods or another member lead to render(), which refills the day map and the
 * latest id that the cell painter reads; activateDay() looks a tapped day up in the same map.
 */
#include "ui/widget/mood/mood_personal_calendar_view.h"

#include "design_system/drawn_text.h"
#include "i18n/locale_settings.h"
#include "design_system/app_theme.h"
#include "i18n/text_binding.h"
#include "state/mood/mood_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/mood/mood_detail_dialog.h"
#include "ui/widget/mood/mood_form_dialog.h"
#include "ui/widget/mood/mood_icon.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/progress_ring.h"
#include "foundation/core/household_zone.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

MoodPersonalCalendarView::MoodPersonalCalendarView(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this), _controller(new CalendarController(this)) {
    setObjectName(u"moodPersonalCalendar"_s);
    _controller->setView(CalendarViewKind::month);
    // Set before the grid exists and before its month signal is connected, so this first
    // positioning cannot write back to the provider.
    _controller->setDisplayDate(_ref.read(selectedMoodMonthProvider).date());
    _calendar = new CalendarView(_controller, this);
    _calendar->setObjectName(u"moodMonthGrid"_s);
    CalendarViewSettings settings;
    settings.transparentSelection = true;
    settings.firstDayOfWeek = Qt::Sunday;
    _calendar->setSettings(settings);
    // Reads the members as they are at each repaint, which is why render() needs only an update()
    // to show new moods.
    _calendar->setCellPainter([this](QPainter &p, const CalendarCellDetails &cell) {
        if (!cell.inDisplayedMonth) return; // days of other months stay blank
        const AppColors colors = AppTheme::colors();
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = cell.bounds.adjusted(2, 2, -2, -2);
        if (cell.isToday) {
            p.setPen(QPen(colors.accent(), 2));
            p.setBrush(Qt::NoBrush);
            // The 2 px pen is centred on the path, so a further inset of 1 px keeps the whole
            // frame inside the box.
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 8, 8);
        }
        QFont font = p.font();
        font.setPixelSize(11);
        font.setWeight(cell.isToday ? QFont::Bold : QFont::Normal);
        p.setFont(font);
        p.setPen(cell.isToday ? colors.accent() : colors.secondaryLabel());
        const QRectF number(box.left(), box.top() + 4, box.width(), 14);
        DrawnText::draw(p, QRectF(number), Qt::AlignHCenter | Qt::AlignTop, QLocale().toString(cell.date.day()));
        const QRectF rest(box.left(), number.bottom() + 2, box.width(), box.bottom() - number.bottom() - 2);
        // The badge is a square of at most 40 px, centred in the room below the day number. A 60 x
        // 70 cell leaves 56 x 46, so the side is 40; a 40 x 50 cell leaves 36 x 26, so it is 26.
        const double side = std::min({40.0, rest.width(), rest.height()});
        const QRectF badge(rest.center().x() - side / 2, rest.center().y() - side / 2, side, side);
        const auto mood = _days.constFind(cell.date);
        if (mood != _days.cend()) {
            // Both sizes shrink with the badge and are cut to whole pixels: 32 and 28 at a side of
            // 40, 20 and 18 at 26.
            MoodIcon::paintBadge(p, badge, mood->moodType(), mood->id() == _latestId, int(side * 32 / 40),
                                 int(side * 28 / 40));
        } else {
            // The theme's fill colour of inputs and placeholders (`tertiaryFill`), not the
            // stronger `fill`.
            p.setPen(Qt::NoPen);
            p.setBrush(colors.tertiaryFill());
            p.drawEllipse(badge);
        }
    });
    connect(_calendar, &CalendarView::tapped, this, [this](const CalendarTap &tap) {
        if (tap.element == CalendarTap::Element::cell) activateDay(tap.date);
    });
    connect(_calendar, &CalendarView::displayedMonthChanged, this, [this](const QDate &middle) {
        const QDate shown = _ref.read(selectedMoodMonthProvider).date();
        // Stops the echo: when the month came from the provider, the grid reports the month
        // already held there and nothing is set again.
        if (middle.isValid() && (middle.year() != shown.year() || middle.month() != shown.month())) {
            _ref.set(selectedMoodMonthProvider, HouseholdZone::at(middle));
        }
    });

    _error = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::red, this);
    _error->setAlignment(Qt::AlignCenter);
    TextBinding::bind(_error, [this] { _error->setText(t().error().loadFailed()); });
    auto *loading = new QWidget(this);
    auto *ring = new ProgressRing(28, 3, AppColorSlot::accent, loading);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    _loading = loading;
    _stack = new QStackedLayout(this);
    _stack->addWidget(_calendar);
    _stack->addWidget(_error);
    _stack->addWidget(_loading);

    _ref.watch(selectedMoodMonthProvider, [this](const QDateTime &month) {
        const QDate shown = _controller->displayDate();
        if (shown.year() != month.date().year() || shown.month() != month.date().month()) {
            _controller->setDisplayDate(month.date());
        }
    });
    _ref.watch(filteredMoodsProvider, [this] { render(); });
    _ref.watch(selectedMoodUserIdProvider, [this] { render(); });
    _ref.watch(myMemberIdProvider, [this] { render(); });
    render();
}

// True only when both ids are known and equal. `me` is null without a value and may point to an
// empty optional, so both are checked before the double dereference.
bool MoodPersonalCalendarView::isOwnCalendar() const {
    const auto *me = _ref.read(myMemberIdProvider).valueOrNull();
    const auto &selected = _ref.read(selectedMoodUserIdProvider);
    return me && *me && selected && **me == *selected;
}

// Days outside the displayed month are ignored, matching the cells the painter leaves blank. An
// existing mood opens in any member's calendar; the form needs one's own and a date from
// firstDay() to lastDay(), both included.
void MoodPersonalCalendarView::activateDay(const QDate &date) {
    const QDate shown = _controller->displayDate();
    if (!date.isValid() || date.month() != shown.month() || date.year() != shown.year()) return;
    const auto mood = _days.constFind(date);
    if (mood != _days.cend()) {
        showMoodDetailDialog(_ref.container(), window(), *mood);
    } else if (isOwnCalendar() && date >= MoodFormDialog::firstDay() && date <= MoodFormDialog::lastDay()) {
        showMoodFormDialog(_ref.container(), window(), std::nullopt, HouseholdZone::at(date));
    }
}

void MoodPersonalCalendarView::render() {
    const AsyncValue<QList<DailyMood>> &value = _ref.read(filteredMoodsProvider);
    const QList<DailyMood> *list = value.valueOrNull();
    // Without a list the day map and latest id keep their former values; the next list replaces
    // them.
    if (!list) {
        _stack->setCurrentWidget(value.hasError() ? static_cast<QWidget *>(_error) : _loading);
        return;
    }
    const auto &selected = _ref.read(selectedMoodUserIdProvider);
    QList<DailyMood> own;
    for (const DailyMood &mood : *list) {
        if (selected && mood.userId() == *selected) own.append(mood);
    }
    _days = mood_rules::facePerDay(own);
    const QList<DailyMood> sorted = mood_rules::newestFirst(own);
    // Taken from the same filtered moods as the day map, so another member's newer mood cannot
    // take the mark.
    _latestId = sorted.isEmpty() ? QString() : sorted.first().id();
    _stack->setCurrentWidget(_calendar);
    _calendar->update();
}

} // namespace kivelo
