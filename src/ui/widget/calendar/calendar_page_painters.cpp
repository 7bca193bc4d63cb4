/*
 * Turns appointments and page settings into paint calls for month cells and event blocks. The
 * colour choices are made by functions that do not touch the painter; the paint functions then
 * apply them, restoring the painter after a cell or a full block. Holidays are recognised through
 * the Event an appointment carries, which CalendarPageViewSource::eventOf reads. HolidayDays keeps
 * its flags from one paint to the next, so its answer can serve as the `holiday` argument of
 * paintMonthCell without a scan for each cell.
 */
#include "ui/widget/calendar/calendar_page_painters.h"

#include "design_system/drawn_text.h"
#include "design_system/own_direction_text.h"
#include "foundation/color_util.h"
#include "ui/widget/calendar/calendar_page_view_source.h"
#include "widgets/calendar/calendar_layout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <QLocale>
#include <QPainter>
#include <QStyle>

namespace kivelo::calendar_page_paint {

namespace {

// Qt counts Monday as 1 and Sunday as 7, so Saturday (6) and up is the weekend; an invalid date
// gives 0 and does not count.
bool isWeekend(const QDate &date) { return date.dayOfWeek() >= Qt::Saturday; }

bool isHolidayAppointment(const CalendarAppointment &a) {
    const Event *event = CalendarPageViewSource::eventOf(a);
    return event && event->isHoliday();
}

} // namespace

// Both forms end as eight digits with alpha first: "#3366cc" becomes "ff3366cc", while "803366cc"
// keeps its alpha of 0x80. Text of another length fails before the number is read.
QColor colorFromHex(const QString &text) {
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    if (hex.size() == 6) hex.prepend(QStringLiteral("ff"));
    if (hex.size() != 8) return {};
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    if (!ok) return {};
    return QColor::fromRgba(argb);
}

QColor dayNumberColor(const CalendarCellDetails &cell, const DesktopCalendarPageState &state, const AppColors &colors) {
    const bool holiday = std::any_of(cell.appointments.begin(), cell.appointments.end(), isHolidayAppointment);
    return dayNumberColor(cell.date, holiday, state, colors);
}

// The order of the tests is the rule: a holiday on a Saturday is red even when Saturdays are blue.
// A weekend day whose own setting is off falls through to the last line and gets the tertiary
// colour.
QColor dayNumberColor(const QDate &date, bool holiday, const DesktopCalendarPageState &state, const AppColors &colors) {
    if (holiday) return colors.red();
    if (date.dayOfWeek() == Qt::Saturday && state.isSaturdayBlue) return colors.blue();
    if (date.dayOfWeek() == Qt::Sunday && state.isSundayRed) return colors.red();
    return isWeekend(date) ? colors.tertiaryLabel() : colors.label();
}

bool HolidayDays::contains(const CalendarView &view, const QDate &date) {
    // The flags belong to one view at one version of its appointments. Another view or version
    // refills them; otherwise the call goes straight to the lookup at the end.
    if (_view != &view || _version != view.appointmentsVersion()) {
        _view = &view;
        _version = view.appointmentsVersion();
        const QList<QDate> shown = view.visibleDates();
        _first = shown.isEmpty() ? QDate() : shown.first();
        _days.assign(size_t(shown.size()), false);
        if (!shown.isEmpty()) {
            const QDate last = shown.last();
            for (const CalendarAppointment &a : view.appointments()) {
                if (!isHolidayAppointment(a)) continue;
                const calendar_layout::DaySpan span = calendar_layout::daySpan(a);
                // Only spans that meet the shown days pass, so the clamped range below is not
                // empty.
                if (!span.first.isValid() || span.last < _first || span.first > last) continue;
                // Cuts the holiday to the shown days: if these start on 1 May, a holiday from 30
                // April to 3 May gives from = max(0, -1) = 0 and to = 2, which marks three days.
                const qint64 from = std::max<qint64>(0, _first.daysTo(span.first));
                const qint64 to = std::min<qint64>(qint64(_days.size()) - 1, _first.daysTo(span.last));
                for (qint64 d = from; d <= to; ++d) _days[size_t(d)] = true;
            }
        }
    }
    // With no days shown _first is invalid, and a distance from it would mean nothing.
    if (!_first.isValid() || !date.isValid()) return false;
    const qint64 at = _first.daysTo(date);
    return at >= 0 && at < qint64(_days.size()) && _days[size_t(at)];
}

void paintMonthCell(QPainter &p, const CalendarCellDetails &cell, bool holiday, const DesktopCalendarPageState &state,
                    const AppColors &colors) {
    p.save();
    p.setPen(QPen(colors.separator(), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cell.bounds);
    const bool rtl = p.layoutDirection() == Qt::RightToLeft;
    // A 24 pixel square, 4 pixels in from the top and the leading edge; right to left that is 28
    // from the right, its own width included.
    const QRectF box(rtl ? cell.bounds.right() - 28 : cell.bounds.left() + 4, cell.bounds.top() + 4, 24, 24);
    QColor number = dayNumberColor(cell.date, holiday, state, colors);
    if (cell.isToday) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.calendarSelection());
        p.drawEllipse(box);
        // Today's number stands on the filled disc, so white replaces even the holiday red.
        number = Qt::white;
    }
    QFont font = p.font();
    font.setPixelSize(12);
    font.setWeight(cell.isToday ? QFont::Bold : QFont::Normal);
    p.setFont(font);
    p.setPen(number);
    DrawnText::draw(p, QRectF(box), Qt::AlignCenter, QLocale().toString(cell.date.day()));
    p.restore();
}

BlockLook blockLook(const Event &event, const DesktopCalendarPageState &state, const AppColors &colors) {
    const EventLabelStyle style = event.allDay() ? state.allDayLabelStyle : state.timeLabelStyle;
    const QColor base = ColorUtil::parseColor(event.color());
    // Empty for an ordinary event, which lets each style below fall back to its own text colour.
    const std::optional<QColor> holidayText =
        event.isHoliday() ? std::optional<QColor>(colorFromHex(state.holidayTextColor)) : std::nullopt;
    BlockLook look;
    switch (style) {
    case EventLabelStyle::normal:
        look.fill = base;
        look.text = holidayText ? *holidayText : (state.isEventColorWhite ? QColor(Qt::white) : QColor(Qt::black));
        break;
    case EventLabelStyle::light: {
        QColor light = base;
        // Scales the colour's own alpha instead of replacing it: an event colour at 0.5 is filled
        // at 0.1. The text keeps the unscaled colour.
        light.setAlphaF(base.alphaF() * 0.2);
        look.fill = light;
        look.text = holidayText ? *holidayText : base;
        break;
    }
    case EventLabelStyle::outline:
        look.fill = colors.background();
        look.border = base;
        look.text = holidayText ? *holidayText : base;
        break;
    case EventLabelStyle::textOnly:
        look.fill = colors.background();
        look.text = holidayText ? *holidayText : base;
        look.radius = 0;
        break;
    }
    return look;
}

void paintAppointment(QPainter &p, const CalendarAppointmentDetails &details, const DesktopCalendarPageState &state,
                      const AppColors &colors) {
    const Event *event = nullptr;
    // Stops at the first appointment that carries an Event; if none does, event ends as null and
    // nothing is drawn.
    for (const CalendarAppointment &a : details.appointments) {
        if ((event = CalendarPageViewSource::eventOf(a))) break;
    }
    if (!event || details.bounds.width() < 1 || details.bounds.height() < 1) return;
    const BlockLook look = blockLook(*event, state, colors);
    if (CalendarView::isSliver(details.bounds)) {
        // No corner and no letter of the title would show.
        const QColor fill = look.fill.isValid() ? look.fill : look.border;
        if (fill.isValid()) CalendarView::paintSliver(p, details.bounds, fill);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(look.border.isValid() ? QPen(look.border, 0.5) : QPen(Qt::NoPen));
    p.setBrush(look.fill.isValid() ? QBrush(look.fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(details.bounds, look.radius, look.radius);
    QFont font = p.font();
    // Rounds to whole pixels but not below 1, as Qt rejects a pixel size of 0: 10.6 becomes 11 and
    // 0.3 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(state.eventFontSize))));
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(look.text);
    const QRectF text = details.bounds.adjusted(2, 0, -2, 0);
    // Measured with the bold font at its final size, so the cut title fits the block's width less
    // 2 pixels on either side.
    const QString elided = QFontMetricsF(font).elidedText(event->title(), Qt::ElideRight, text.width());
    OwnDirectionText::draw(p, QRectF(text), int(Qt::AlignLeading | Qt::AlignVCenter), elided);
    p.restore();
}

} // namespace kivelo::calendar_page_paint
