#include "ui/widget/calendar/calendar_page_view_source.h"

#include "reactive/launch.h"
#include "reactive/object_guard.h"
#include "state/calendar/desktop_appointment_data_source.h"
#include "widgets/calendar/calendar_layout.h"

#include <QHash>
#include <QThreadPool>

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
    connect(_events.get(), &DesktopAppointmentDataSource::changed, this, [this] {
        dropChangedDays();
        emit resetted();
    });
}

CalendarPageViewSource::BuiltDay CalendarPageViewSource::build(const QList<Event> &shown, quint64 revision) {
    BuiltDay out;
    out.revision = revision;
    out.all.reserve(shown.size());
    out.firstDays.reserve(shown.size());
    out.lastDays.reserve(shown.size());
    for (const Event &event : shown) {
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
        out.firstDays.append(span.first);
        out.lastDays.append(span.last);
        out.all.append(std::move(a));
    }
    return out;
}

void CalendarPageViewSource::dropChangedDays() {
    const DesktopAppointmentDataSource::Days &days = _events->days();
    QList<BuiltDay> gone;
    for (auto it = _built.begin(); it != _built.end();) {
        const auto held = days.find(it.key());
        if (held == days.end() || held->second.revision != it->revision) {
            gone.append(std::move(*it));
            it = _built.erase(it);
        } else {
            ++it;
        }
    }
    // A busy month's appointments take a while to free: not on the window's thread.
    if (!gone.isEmpty()) QThreadPool::globalInstance()->start([gone = std::move(gone)]() mutable { gone.clear(); });
}

QList<CalendarAppointment> CalendarPageViewSource::appointments(const QDate &first, const QDate &last) const {
    QList<CalendarAppointment> result;
    for (const auto &[key, day] : _events->daysTouching(first, last)) {
        auto built = _built.find(key);
        if (built == _built.end() || built->revision != day->revision) built = _built.insert(key, build(day->shown, day->revision));
        for (qsizetype i = 0; i < built->all.size(); ++i) {
            if (built->firstDays[i].isValid() && built->firstDays[i] <= last && built->lastDays[i] >= first)
                result.append(built->all[i]);
        }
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
