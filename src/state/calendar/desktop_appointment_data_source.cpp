#include "state/calendar/desktop_appointment_data_source.h"

#include "foundation/color_util.h"
#include "model/core/calendar/event_color.h"
#include "reactive/object_guard.h"

#include <QHashFunctions>
#include <QSet>
#include <QTextBoundaryFinder>

namespace kivelo {

namespace {

constexpr qint64 kDayMicros = 86'400'000'000LL;

// One occurrence: its event and its start. A key of values, not a formatted string: it is taken for
// every held event on every load.
struct Occurrence {
    QString id;
    qint64 startMicros;
    bool startUtc;
    bool operator==(const Occurrence &) const = default;
};

size_t qHash(const Occurrence &key, size_t seed = 0) { return qHashMulti(seed, key.id, key.startMicros, key.startUtc); }

Occurrence identity(const Event &event) {
    const Timestamp &start = event.startDatetime();
    return {event.id(), start.microsecondsSinceEpoch(), start.isUtc()};
}

QString errorText(const std::exception &e) {
    if (const auto *ours = dynamic_cast<const Exception *>(&e)) return ours->toString();
    return QString::fromUtf8(e.what());
}

} // namespace

DesktopAppointmentDataSource::DesktopAppointmentDataSource(std::shared_ptr<CalendarDataSource> source, PageHooks hooks,
                                                           PreferencesService preferences, QObject *parent)
    : QObject(parent), _source(std::move(source)), _hooks(std::move(hooks)), _preferences(preferences) {}

QCoro::Task<void> DesktopAppointmentDataSource::loadData(Timestamp start, Timestamp end) {
    return runLoad(this, start, end);
}

QCoro::Task<void> DesktopAppointmentDataSource::runLoad(DesktopAppointmentDataSource *self, Timestamp start,
                                                        Timestamp end) {
    ObjectGuard guard(self);
    std::shared_ptr<CalendarDataSource> source = self->_source;
    PageHooks hooks = self->_hooks;
    std::optional<QString> groupId;
    QList<Event> fresh;
    std::optional<QString> failure;
    try {
        groupId = co_await self->_preferences.loadGroupId();
        fresh = co_await source->fetchCalendarEvents(start, end);
        // The hooks reach into the container that owns this source: not once it has gone.
        if (!guard) co_return;
        if (hooks.holidayEvents) fresh.append(co_await hooks.holidayEvents(start, end));
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!guard) co_return;
    if (groupId != self->_groupId) {
        // Another household: nothing held belongs to it.
        self->dropAll();
        self->_groupId = groupId;
    }
    if (failure) {
        // What was held for this range may be out of date: show it no longer, say why.
        self->_loaded = merged(self->_loaded, {}, start, end);
        self->_lastError = failure;
        // reset() tries this range again.
        self->_lastStart = start;
        self->_lastEnd = end;
        self->updateAppointments(filtered(self->_loaded, hooks.hiddenColors ? hooks.hiddenColors() : QStringList(),
                                          hooks.hiddenMemberIds ? hooks.hiddenMemberIds() : QStringList()));
        emit self->loadFailed(*failure);
        co_return;
    }
    self->_lastError.reset();
    self->_loaded = merged(self->_loaded, fresh, start, end);
    self->updateAppointments(filtered(self->_loaded, hooks.hiddenColors ? hooks.hiddenColors() : QStringList(),
                                      hooks.hiddenMemberIds ? hooks.hiddenMemberIds() : QStringList()));
    self->_lastStart = start;
    self->_lastEnd = end;
}

QCoro::Task<void> DesktopAppointmentDataSource::handleLoadMore(Timestamp start, Timestamp end) {
    ObjectGuard guard(this);
    co_await loadData(start, end);
    if (guard) emit appointmentsAdded({});
}

QCoro::Task<void> DesktopAppointmentDataSource::reset() {
    if (!_lastStart || !_lastEnd) return []() -> QCoro::Task<void> { co_return; }();
    return loadData(*_lastStart, *_lastEnd);
}

void DesktopAppointmentDataSource::changedFilter() {
    updateAppointments(filtered(_loaded, _hooks.hiddenColors ? _hooks.hiddenColors() : QStringList(),
                                _hooks.hiddenMemberIds ? _hooks.hiddenMemberIds() : QStringList()));
}

void DesktopAppointmentDataSource::deleteEvent(const QString &id) {
    _loaded.removeIf([&](const Event &e) { return e.id() == id; });
    QList<Event> removed;
    for (const auto &e : std::as_const(_shown)) {
        if (e.id() == id) removed.append(e);
    }
    _shown.removeIf([&](const Event &e) { return e.id() == id; });
    if (!removed.isEmpty() && !(_hooks.pageDisposed && _hooks.pageDisposed())) {
        ++_revision;
        emit appointmentsRemoved(removed);
        emit changed();
    }
}

QList<Event> DesktopAppointmentDataSource::getEventsForDate(const QDate &day) const { return eventsOnDay(_shown, day); }

QList<Event> DesktopAppointmentDataSource::eventsOnDay(const QList<Event> &events, const QDate &day) {
    QList<Event> out;
    // Compared as household wall-clock microseconds: building a zoned QDateTime per event made
    // this the costliest part of every load once many months were held.
    const QDate next = day.addDays(1);
    const qint64 dayStart = Timestamp::local(day.year(), day.month(), day.day()).microsecondsSinceEpoch();
    const qint64 nextStart = Timestamp::local(next.year(), next.month(), next.day()).microsecondsSinceEpoch();
    for (const auto &event : events) {
        const qint64 start = appointmentStart(event).microsecondsSinceEpoch();
        const qint64 end = appointmentEnd(event).microsecondsSinceEpoch();
        // Starts on or before the day and ends on or after it; the day of the end counts also
        // for an end at exactly 00:00 of it.
        if (start < nextStart && end >= dayStart) out.append(event);
    }
    return out;
}

void DesktopAppointmentDataSource::updateAppointments(const QList<Event> &events) {
    if (_hooks.pageDisposed && _hooks.pageDisposed()) return;
    const QList<Event> next = deduplicated(events);
    const QList<Event> old = _shown;
    _shown.clear();
    if (!old.isEmpty()) emit appointmentsRemoved(old);
    _shown = next;
    if (!next.isEmpty()) emit appointmentsAdded(next);
    ++_revision;
    emit changed();
}

void DesktopAppointmentDataSource::dropAll() {
    _loaded.clear();
    _lastStart.reset();
    _lastEnd.reset();
    updateAppointments({});
}

Timestamp DesktopAppointmentDataSource::appointmentStart(const Event &event) { return event.startDatetime().toLocal(); }

Timestamp DesktopAppointmentDataSource::appointmentEnd(const Event &event) {
    return event.endDatetime() ? event.endDatetime()->toLocal() : event.startDatetime().toLocal();
}

QString DesktopAppointmentDataSource::appointmentSubject(const QString &title) {
    if (title.isEmpty()) return title;
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype to = finder.position();
        parts.append(title.mid(from, to - from));
        from = to;
    }
    return parts.join(QChar(0xFEFF));
}

QColor DesktopAppointmentDataSource::appointmentColor(const Event &event) { return ColorUtil::parseColor(event.color()); }

QStringList DesktopAppointmentDataSource::appointmentResourceIds(const Event &event) {
    QStringList ids;
    for (const auto &user : event.joinedUsers()) ids.append(user.id());
    return ids;
}

QList<Event> DesktopAppointmentDataSource::deduplicated(const QList<Event> &events) {
    QSet<Occurrence> seen;
    seen.reserve(events.size());
    QList<Event> out;
    out.reserve(events.size());
    for (const auto &event : events) {
        const qsizetype before = seen.size();
        seen.insert(identity(event));
        if (seen.size() != before) out.append(event);
    }
    return out;
}

QList<Event> DesktopAppointmentDataSource::filtered(const QList<Event> &events, const QStringList &hiddenColors,
                                                    const QStringList &hiddenMemberIds) {
    if (hiddenColors.isEmpty() && hiddenMemberIds.isEmpty()) return events;
    // Codes are written in several forms ("#00AAD6", "00aad6"): compare them normalised.
    QSet<QString> colors;
    for (const auto &code : hiddenColors) colors.insert(normalizedColorCode(code));
    const QSet<QString> members(hiddenMemberIds.begin(), hiddenMemberIds.end());
    QList<Event> out;
    for (const auto &event : events) {
        if (colors.contains(normalizedColorCode(event.color()))) continue;
        if (!event.isHoliday() && !event.externalCalendarId() && !event.joinedUsers().isEmpty()) {
            const bool someoneShown = std::any_of(event.joinedUsers().begin(), event.joinedUsers().end(),
                                                  [&](const User &u) { return !members.contains(u.id()); });
            if (!someoneShown) continue;
        }
        out.append(event);
    }
    return out;
}

QList<Event> DesktopAppointmentDataSource::merged(const QList<Event> &held, const QList<Event> &fresh,
                                                  const Timestamp &start, const Timestamp &end) {
    const Timestamp from = start.addMicroseconds(-kDayMicros);
    const Timestamp to = end.addMicroseconds(kDayMicros);
    QList<Event> out;
    out.reserve(held.size() + fresh.size());
    for (const auto &event : held) {
        const Timestamp &s = event.startDatetime();
        if (!(s > from && s < to)) out.append(event);
    }
    out.append(fresh);
    return deduplicated(out);
}

} // namespace kivelo
