#include "state/calendar/desktop_appointment_data_source.h"

#include "foundation/color_util.h"
#include "model/core/calendar/event_color.h"
#include "reactive/elsewhere.h"
#include "reactive/object_guard.h"

#include <QHashFunctions>
#include <QFuture>
#include <QMetaMethod>
#include <QPromise>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <qcoro/qcorofuture.h>

namespace kivelo {

namespace {

constexpr qint64 kDayMicros = 86'400'000'000LL;

// One occurrence: its event and its start as held. A key of values, not a formatted string: it is
// taken for every event a load brings.
struct Occurrence {
    QString id;
    Timestamp start;
    bool operator==(const Occurrence &) const = default;
};

// Sets of occurrences are kept per day, where one event rarely starts twice: its id suffices.
size_t qHash(const Occurrence &key, size_t seed = 0) { return qHash(key.id, seed); }

Occurrence identity(const Event &event) { return {event.id(), event.startDatetime()}; }

// The local day a value falls on, as the key of the held days.
qint64 dayKey(const Timestamp &at) { return at.toLocal().date().toJulianDay(); }

// The last local day the shown events of the day `key` reach.
qint64 reachOf(const QList<Event> &shown, qint64 key) {
    qint64 reach = key;
    for (const Event &event : shown) {
        if (event.endDatetime()) reach = std::max(reach, dayKey(*event.endDatetime()));
    }
    return reach;
}

QString errorText(const std::exception &e) {
    if (const auto *ours = dynamic_cast<const Exception *>(&e)) return ours->toString();
    return QString::fromUtf8(e.what());
}

} // namespace

// The page's filters, read once for a change and applied to each event it touches.
struct DesktopAppointmentDataSource::Filter {
    QSet<QString> colors; // normalised codes
    QSet<QString> members;
    // Codes are written in several forms ("#00AAD6", "00aad6"): each form met is normalised once.
    mutable QHash<QString, bool> colorHidden;

    Filter(const QStringList &hiddenColors, const QStringList &hiddenMemberIds)
        : members(hiddenMemberIds.begin(), hiddenMemberIds.end()) {
        for (const auto &code : hiddenColors) colors.insert(normalizedColorCode(code));
    }

    bool hidesNothing() const { return colors.isEmpty() && members.isEmpty(); }

    bool shows(const Event &event) const {
        if (!colors.isEmpty()) {
            auto known = colorHidden.constFind(event.color());
            if (known == colorHidden.cend())
                known = colorHidden.insert(event.color(), colors.contains(normalizedColorCode(event.color())));
            if (*known) return false;
        }
        if (members.isEmpty() || event.isHoliday() || event.externalCalendarId() || event.joinedUsers().isEmpty())
            return true;
        return std::any_of(event.joinedUsers().begin(), event.joinedUsers().end(),
                           [&](const User &u) { return !members.contains(u.id()); });
    }

    QList<Event> apply(const QList<Event> &events) const {
        if (hidesNothing()) return events;
        QList<Event> out;
        for (const auto &event : events) {
            if (shows(event)) out.append(event);
        }
        return out;
    }
};

// What a load brought, by the day its occurrences start on, without repeats and filtered.
struct DesktopAppointmentDataSource::PreparedDay {
    QList<Event> loaded;
    QList<Event> shown;
    qint64 reachesTo = 0;
};

std::map<qint64, DesktopAppointmentDataSource::PreparedDay>
DesktopAppointmentDataSource::prepare(const QList<Event> &fresh, const Filter &filter) {
    std::map<qint64, PreparedDay> days;
    QHash<qint64, QSet<Occurrence>> seen;
    for (const Event &event : fresh) {
        const qint64 key = dayKey(event.startDatetime());
        QSet<Occurrence> &known = seen[key];
        const qsizetype before = known.size();
        known.insert(identity(event));
        if (known.size() != before) days[key].loaded.append(event);
    }
    for (auto &[key, day] : days) {
        day.shown = filter.apply(day.loaded);
        day.reachesTo = reachOf(day.shown, key);
    }
    return days;
}

namespace {

// From this many events a load's days are put together on a worker: a busy month brings tens of
// thousands, and sorting them into days would keep the window from painting.
constexpr qsizetype kPrepareElsewhereFrom = 2000;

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
    // Kept apart until the events are sorted into days: appending them to a busy month's events
    // moves every event into a larger list, which held the window for longer than a frame.
    QList<Event> holidays;
    std::optional<QString> failure;
    try {
        // Once the page knows which countries' holidays it shows, they are asked for beside the
        // events rather than after them: the member waits for one round trip instead of two.
        // The hooks reach into the container that owns this source: only while it is alive. The
        // holidays' answer is dropped when the events fail.
        std::optional<QCoro::Task<QList<Event>>> holidaysRead;
        const bool holidaysKnown = !hooks.holidaysKnown || hooks.holidaysKnown();
        if (hooks.holidayEvents && holidaysKnown) holidaysRead.emplace(hooks.holidayEvents(start, end));
        groupId = co_await self->_preferences.loadGroupId();
        fresh = co_await source->fetchCalendarEvents(start, end);
        if (!guard) co_return;
        if (holidaysRead) {
            holidays = co_await std::move(*holidaysRead);
        } else if (hooks.holidayEvents) {
            holidays = co_await hooks.holidayEvents(start, end);
        }
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!guard) co_return;
    // Loads are applied in the order their reads finished, also when one is sorted into days on
    // a worker meanwhile.
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    const QFuture<void> earlier = std::exchange(self->_lastTurn, turn->future());
    auto prepared = std::make_shared<std::map<qint64, PreparedDay>>();
    const Filter filter = self->currentFilter();
    if (!failure) {
        if (fresh.size() + holidays.size() < kPrepareElsewhereFrom) {
            fresh.append(std::move(holidays));
            *prepared = prepare(fresh, filter);
        } else {
            co_await runElsewhere(
                [prepared, filter, fresh = std::move(fresh), holidays = std::move(holidays)]() mutable {
                    fresh.append(std::move(holidays));
                    *prepared = prepare(fresh, filter);
                });
        }
    }
    co_await earlier;
    if (!guard) co_return;
    if (groupId != self->_groupId) {
        // Another household: nothing held belongs to it.
        self->dropAll();
        self->_groupId = groupId;
    }
    // reset() tries this range again, also after a failure.
    self->_lastStart = start;
    self->_lastEnd = end;
    if (failure) {
        // What was held for this range may be out of date: show it no longer, say why.
        self->_lastError = failure;
        self->replaceRange({}, start, end, filter);
        turn->finish();
        emit self->loadFailed(*failure);
        co_return;
    }
    self->_lastError.reset();
    self->replaceRange(std::move(*prepared), start, end, filter);
    turn->finish();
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

DesktopAppointmentDataSource::Filter DesktopAppointmentDataSource::currentFilter() const {
    return Filter(_hooks.hiddenColors ? _hooks.hiddenColors() : QStringList(),
                  _hooks.hiddenMemberIds ? _hooks.hiddenMemberIds() : QStringList());
}

void DesktopAppointmentDataSource::replaceRange(std::map<qint64, PreparedDay> fresh, const Timestamp &start,
                                                const Timestamp &end, const Filter &preparedWith) {
    // The filters may have changed while the load was sorted into days: then its days are
    // filtered again here.
    const Filter filter = currentFilter();
    const bool filteredAlike = filter.colors == preparedWith.colors && filter.members == preparedWith.members;
    const Timestamp from = start.addMicroseconds(-kDayMicros);
    const Timestamp to = end.addMicroseconds(kDayMicros);
    QList<QList<Event>> released;
    std::vector<qint64> touched;
    // The held events inside the window lie on its days; a day more each side for a value held in
    // the other form, whose local day may differ from the instant's order near a clock change.
    const qint64 firstKey = dayKey(from) - 1;
    const qint64 lastKey = dayKey(to) + 1;
    for (auto it = _days.lower_bound(firstKey); it != _days.end() && it->first <= lastKey; ++it) {
        touched.push_back(it->first);
        QList<Event> &loaded = it->second.loaded;
        if (it->first > firstKey + 2 && it->first < lastKey - 2) {
            // A day well inside the window: all of it goes.
            released.append(std::exchange(loaded, {}));
            continue;
        }
        loaded.removeIf([&](const Event &event) {
            const Timestamp &s = event.startDatetime();
            return s > from && s < to;
        });
    }
    // An occurrence always falls on the same day: what a day holds is all a fresh event can repeat.
    std::map<qint64, PreparedDay> ready;
    for (auto &[key, day] : fresh) {
        const auto held = _days.find(key);
        if (held == _days.end() || held->second.loaded.isEmpty()) {
            // Nothing held that day (any more): the day as prepared.
            if (held == _days.end() || key < firstKey || key > lastKey) touched.push_back(key);
            Day &target = _days[key];
            released.append(std::exchange(target.loaded, std::move(day.loaded)));
            if (filteredAlike) ready.emplace(key, std::move(day));
            continue;
        }
        if (key < firstKey || key > lastKey) touched.push_back(key);
        QList<Event> &loaded = held->second.loaded;
        QSet<Occurrence> known;
        known.reserve(loaded.size() + day.loaded.size());
        for (const Event &e : std::as_const(loaded)) known.insert(identity(e));
        for (const Event &e : std::as_const(day.loaded)) {
            const qsizetype before = known.size();
            known.insert(identity(e));
            if (known.size() != before) loaded.append(e);
        }
        released.append(std::move(day.loaded));
        released.append(std::move(day.shown));
    }
    std::sort(touched.begin(), touched.end());
    showDays(touched, filter, std::move(released), std::move(ready));
}

void DesktopAppointmentDataSource::showDays(const std::vector<qint64> &keys, const Filter &filter,
                                            QList<QList<Event>> released, std::map<qint64, PreparedDay> ready) {
    const bool disposed = _hooks.pageDisposed && _hooks.pageDisposed();
    // Only put together for someone listening: the view reads the days themselves.
    const bool announce = isSignalConnected(QMetaMethod::fromSignal(&DesktopAppointmentDataSource::appointmentsRemoved)) ||
                          isSignalConnected(QMetaMethod::fromSignal(&DesktopAppointmentDataSource::appointmentsAdded));
    QList<Event> removed;
    QList<Event> added;
    for (const qint64 key : keys) {
        const auto it = _days.find(key);
        if (it == _days.end()) continue;
        Day &day = it->second;
        if (!disposed) {
            if (announce) removed.append(day.shown);
            const auto prepared = ready.find(key);
            if (prepared != ready.end()) {
                released.append(std::exchange(day.shown, std::move(prepared->second.shown)));
                day.reachesTo = prepared->second.reachesTo;
            } else {
                released.append(std::exchange(day.shown, filter.apply(day.loaded)));
                day.reachesTo = reachOf(day.shown, key);
            }
            day.revision = _nextDayRevision++;
            if (announce) added.append(day.shown);
        }
        if (day.loaded.isEmpty() && day.shown.isEmpty()) _days.erase(it);
    }
    // The replaced lists hold a busy month's events, longer to free than the window may wait.
    if (!released.isEmpty()) releaseElsewhere(std::move(released));
    // Once the page has gone, nothing shown changes and nothing is announced.
    if (disposed) return;
    if (!removed.isEmpty()) emit appointmentsRemoved(removed);
    if (!added.isEmpty()) emit appointmentsAdded(added);
    ++_revision;
    emit changed();
}

void DesktopAppointmentDataSource::changedFilter() {
    std::vector<qint64> keys;
    keys.reserve(_days.size());
    for (const auto &[key, day] : _days) keys.push_back(key);
    showDays(keys, currentFilter());
}

void DesktopAppointmentDataSource::deleteEvent(const QString &id) {
    const bool disposed = _hooks.pageDisposed && _hooks.pageDisposed();
    QList<Event> removed;
    for (auto it = _days.begin(); it != _days.end();) {
        Day &day = it->second;
        const auto matches = [&](const Event &e) { return e.id() == id; };
        day.loaded.removeIf(matches);
        if (!disposed && std::any_of(day.shown.cbegin(), day.shown.cend(), matches)) {
            for (const auto &e : std::as_const(day.shown)) {
                if (e.id() == id) removed.append(e);
            }
            day.shown.removeIf(matches);
            day.reachesTo = reachOf(day.shown, it->first);
            day.revision = _nextDayRevision++;
        }
        if (day.loaded.isEmpty() && day.shown.isEmpty()) {
            it = _days.erase(it);
        } else {
            ++it;
        }
    }
    if (!removed.isEmpty() && !disposed) {
        ++_revision;
        emit appointmentsRemoved(removed);
        emit changed();
    }
}

std::vector<std::pair<qint64, const DesktopAppointmentDataSource::Day *>>
DesktopAppointmentDataSource::daysTouching(const QDate &first, const QDate &last) const {
    std::vector<std::pair<qint64, const Day *>> out;
    if (!first.isValid() || !last.isValid()) return out;
    const qint64 from = first.toJulianDay();
    const qint64 to = last.toJulianDay();
    // The days before the range are only looked at for their reach: one number each.
    for (auto it = _days.cbegin(); it != _days.cend() && it->first <= to; ++it) {
        if (it->second.shown.isEmpty()) continue;
        if (it->first >= from || it->second.reachesTo >= from) out.emplace_back(it->first, &it->second);
    }
    return out;
}

QList<Event> DesktopAppointmentDataSource::shownEvents() const {
    QList<Event> out;
    for (const auto &[key, day] : _days) out.append(day.shown);
    return out;
}

QList<Event> DesktopAppointmentDataSource::loadedEvents() const {
    QList<Event> out;
    for (const auto &[key, day] : _days) out.append(day.loaded);
    return out;
}

QList<Event> DesktopAppointmentDataSource::getEventsForDate(const QDate &day) const {
    QList<Event> candidates;
    for (const auto &[key, held] : daysTouching(day, day)) candidates.append(held->shown);
    return eventsOnDay(candidates, day);
}

QList<Event> DesktopAppointmentDataSource::eventsOnDay(const QList<Event> &events, const QDate &day) {
    QList<Event> out;
    // Compared as household wall-clock times: working out the instant of each event's local time
    // made this the costliest part of every load once many months were held.
    const QDate next = day.addDays(1);
    const Timestamp dayStart = Timestamp::local(day.year(), day.month(), day.day());
    const Timestamp nextStart = Timestamp::local(next.year(), next.month(), next.day());
    for (const auto &event : events) {
        // Starts on or before the day and ends on or after it; the day of the end counts also
        // for an end at exactly 00:00 of it.
        if (appointmentStart(event) < nextStart && appointmentEnd(event) >= dayStart) out.append(event);
    }
    return out;
}

void DesktopAppointmentDataSource::dropAll() {
    std::vector<qint64> keys;
    keys.reserve(_days.size());
    QList<QList<Event>> released;
    for (auto &[key, day] : _days) {
        keys.push_back(key);
        released.append(std::exchange(day.loaded, {}));
    }
    _lastStart.reset();
    _lastEnd.reset();
    showDays(keys, currentFilter(), std::move(released));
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

QList<Event> DesktopAppointmentDataSource::filtered(const QList<Event> &events, const QStringList &hiddenColors,
                                                    const QStringList &hiddenMemberIds) {
    return Filter(hiddenColors, hiddenMemberIds).apply(events);
}

} // namespace kivelo
