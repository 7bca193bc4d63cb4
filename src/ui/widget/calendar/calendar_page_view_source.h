#pragma once

#include "model/core/calendar/event.h"
#include "widgets/calendar/calendar_view_source.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

namespace kivelo {

class DesktopAppointmentDataSource;

// Feeds the calendar view from the page's appointment data source: the view asks for the shown
// days, the data source loads by range. Every change of the data source's shown list reaches the
// view as one reset, after the list is complete, so the view never draws a half-replaced list.
// Appointments are built per held day and kept until that day changes: a load rebuilds the days
// of its own range, and a request looks only at the days it touches.
class CalendarPageViewSource : public CalendarViewSource {
    Q_OBJECT

public:
    explicit CalendarPageViewSource(std::shared_ptr<DesktopAppointmentDataSource> events,
                                    QObject *parent = nullptr);

    QList<CalendarAppointment> appointments(const QDate &first, const QDate &last) const override;
    void handleLoadMore(const QDate &first, const QDate &last) override;

    // The event an appointment handed out by this source stands for; none for other appointments.
    static std::optional<Event> eventIn(const CalendarAppointment &appointment);

    DesktopAppointmentDataSource *events() const { return _events.get(); }

private:
    // One held day's shown events as appointments, with the first and last day each is drawn on.
    struct BuiltDay {
        quint64 revision = 0;
        QList<CalendarAppointment> all;
        QList<QDate> firstDays;
        QList<QDate> lastDays;
    };

    static BuiltDay build(const QList<Event> &shown, quint64 revision);
    // Lets go of what was built for days that changed or went.
    void dropChangedDays();

    std::shared_ptr<DesktopAppointmentDataSource> _events;
    mutable QHash<qint64, BuiltDay> _built; // by the data source's day key
};

} // namespace kivelo
