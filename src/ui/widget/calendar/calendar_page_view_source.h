#pragma once

#include "model/core/calendar/event.h"
#include "widgets/calendar/calendar_view_source.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace kivelo {

class DesktopAppointmentDataSource;

// Feeds the calendar view from the page's appointment data source: the view asks for the shown
// days, the data source loads by range. Every change of the data source's shown list reaches the
// view as one reset, after the list is complete, so the view never draws a half-replaced list.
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
    void rebuild() const;

    std::shared_ptr<DesktopAppointmentDataSource> _events;
    // The shown list turned into appointments, rebuilt when the data source's revision moves.
    mutable quint64 _builtRevision = ~quint64(0);
    mutable QList<CalendarAppointment> _all;
    mutable QList<QDate> _firstDays;
    mutable QList<QDate> _lastDays;
};

} // namespace kivelo
