#include "ui/widget/calendar/calendar_page_view_source.h"

#include "reactive/launch.h"
#include "reactive/object_guard.h"
#include "state/calendar/desktop_appointment_data_source.h"
#include "widgets/calendar/calendar_layout.h"

#include <QHash>

#include <utility>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

using EventPtr = std::shared_ptr<const Event>;

// Holds neither object: the data source's hooks reach into the container that owns it, so it
// must not outlive that container for a load in flight (its own load ends when it goes).
QCoro::Task<void> loadRange(CalendarPageViewSource *self, DesktopAppointmentDataSource *events, Timestamp start,
                            Timestamp end) {
    ObjectGuard guard(self);
    co_await events->handleLoadMore(start, end);
    if (guard) emit self->loadFinished();
}

} // namespace

CalendarPageViewSource::CalendarPageViewSource(std::shared_ptr<DesktopAppointmentDataSource> events, QObject *parent)
    : CalendarViewSource(parent), _events(std::move(events)) {
    // `changed` comes once the shown list is whole again (after its removal and addition).
    connect(_events.get(), &DesktopAppointmentDataSource::changed, this, [this] { emit resetted(); });
}

void CalendarPageViewSource::rebuild() const {
    if (_builtRevision == _events->revision()) return;
    _builtRevision = _events->revision();
    const QList<Event> &shown = _events->shownEvents();
    // A load replaces one range and keeps the others as they were: an occurrence held unchanged
    // keeps the appointment built for it, so a step costs what the new range brings, not every
    // month held so far.
    QHash<std::pair<QString, qint64>, qsizetype> before;
    before.reserve(_all.size());
    for (qsizetype i = 0; i < _all.size(); ++i) {
        if (const EventPtr event = _all[i].payload.value<EventPtr>())
            before.insert({event->id(), event->startDatetime().microsecondsSinceEpoch()}, i);
    }
    const QList<CalendarAppointment> previous = std::exchange(_all, {});
    const QList<QDate> previousFirst = std::exchange(_firstDays, {});
    const QList<QDate> previousLast = std::exchange(_lastDays, {});
    _all.reserve(shown.size());
    _firstDays.reserve(shown.size());
    _lastDays.reserve(shown.size());
    for (const Event &event : shown) {
        const auto kept = before.constFind({event.id(), event.startDatetime().microsecondsSinceEpoch()});
        if (kept != before.cend()) {
            const EventPtr held = previous[*kept].payload.value<EventPtr>();
            if (held && *held == event) {
                _all.append(previous[*kept]);
                _firstDays.append(previousFirst[*kept]);
                _lastDays.append(previousLast[*kept]);
                continue;
            }
        }
        CalendarAppointment a;
        a.id = event.id();
        a.subject = event.title();
        a.start = DesktopAppointmentDataSource::appointmentStart(event).toDateTime();
        a.end = DesktopAppointmentDataSource::appointmentEnd(event).toDateTime();
        a.allDay = event.allDay();
        a.color = DesktopAppointmentDataSource::appointmentColor(event);
        a.resourceIds = DesktopAppointmentDataSource::appointmentResourceIds(event);
        a.payload = QVariant::fromValue(std::make_shared<const Event>(event));
        const calendar_layout::DaySpan span = calendar_layout::daySpan(a);
        _firstDays.append(span.first);
        _lastDays.append(span.last);
        _all.append(std::move(a));
    }
}

QList<CalendarAppointment> CalendarPageViewSource::appointments(const QDate &first, const QDate &last) const {
    rebuild();
    QList<CalendarAppointment> result;
    for (qsizetype i = 0; i < _all.size(); ++i) {
        if (_firstDays[i].isValid() && _firstDays[i] <= last && _lastDays[i] >= first) result.append(_all[i]);
    }
    return result;
}

void CalendarPageViewSource::handleLoadMore(const QDate &first, const QDate &last) {
    const Timestamp start = Timestamp::local(first.year(), first.month(), first.day());
    const QDate after = last.addDays(1);
    // Up to the last shown day's end.
    const Timestamp end = Timestamp::local(after.year(), after.month(), after.day()).addMicroseconds(-1);
    launch(loadRange(this, _events.get(), start, end), u"CalendarPageViewSource"_s);
}

std::optional<Event> CalendarPageViewSource::eventIn(const CalendarAppointment &appointment) {
    if (!appointment.payload.canConvert<EventPtr>()) return std::nullopt;
    const EventPtr event = appointment.payload.value<EventPtr>();
    if (!event) return std::nullopt;
    return *event;
}

} // namespace kivelo
