#pragma once

#include "design_system/app_colors.h"
#include "model/core/calendar/event.h"
#include "state/calendar/calendar_settings.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/calendar/calendar_view.h"

#include <QColor>
#include <QString>

#include <vector>

class QPainter;

namespace kivelo {

// How the calendar page draws the view's month cells and event blocks, following the page's
// settings (day colours, label styles, font size, text colours).
namespace calendar_page_paint {

// Six hex digits (opaque) or eight (alpha first), each with or without "#"; unreadable text
// gives an invalid colour.
QColor colorFromHex(const QString &text);

// The day number's colour of a month cell that is not today: holiday red first, then Saturday
// blue and Sunday red as the settings allow; else tertiary text at weekends, primary text.
QColor dayNumberColor(const CalendarCellDetails &cell, const DesktopCalendarPageState &state, const AppColors &colors);
QColor dayNumberColor(const QDate &date, bool holiday, const DesktopCalendarPageState &state, const AppColors &colors);
// `holiday`: a holiday touches the cell's day.
void paintMonthCell(QPainter &p, const CalendarCellDetails &cell, bool holiday, const DesktopCalendarPageState &state,
                    const AppColors &colors);

// The shown days a holiday of the view's appointments touches, worked out again only when the
// view's appointments change: looking through a busy month's appointments for every cell on
// every paint held the window.
class HolidayDays {
public:
    bool contains(const CalendarView &view, const QDate &date);

private:
    int _version = -1;
    const CalendarView *_view = nullptr;
    QDate _first;
    std::vector<bool> _days; // by the day's distance from _first
};

struct BlockLook {
    QColor fill;   // invalid: no fill
    QColor border; // invalid: no border
    QColor text;
    double radius = 2;
};
// The look of an event block by its label style (all-day or timed), its colour and, for a
// holiday, the holiday text colour.
BlockLook blockLook(const Event &event, const DesktopCalendarPageState &state, const AppColors &colors);
void paintAppointment(QPainter &p, const CalendarAppointmentDetails &details, const DesktopCalendarPageState &state,
                      const AppColors &colors);

} // namespace calendar_page_paint

} // namespace kivelo
