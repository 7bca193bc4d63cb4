#include "ui/widget/calendar/calendar_page_view_source.h"

#include "reactive/elsewhere.h"
#include "reactive/launch.h"
#include "reactive/object_guard.h"
#include "state/calendar/desktop_appointment_data_source.h"
#include "widgets/calendar/calendar_layout.h"

#include <QHash>

#include <qcoro/qcorofuture.h>

#include <algorithm>

#include <utility>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

using EventPtr = std::shared_ptr<const Event>;

// From this many appointments for the days on show they are built on a worker: a busy month's
// would keep the window from painting for longer than a frame or two.
constexpr qsizetype kBuildElsewhereFrom = 2000;

// From this many appointments on the days asked for, the answer for days not asked before is put
// together on a worker even when all of them are built: copying a busy month's appointments into
// one list held the window for 5 to 20 ms of a month step, before the view laid them out. The view
// shows the new days without appointments until then (its loading ring turns, as the range is read
// again anyway) and lays them out on a worker when they come.
constexpr qsizetype kAnswerElsewhereFrom = 4000;

} // namespace

// Holds neither object: the data source's hooks reach into the container that owns it, so it
// must not outlive that container for a load in flight (its own load ends when it goes).
QCoro::Task<void> loadRangeOf(CalendarPageViewSource *self, DesktopAppointmentDataSource *events, Timestamp start,
                              Timestamp end) {
    ObjectGuard guard(self);
    co_await events->handleLoadMore(start, end);
    // Finished once what the view shows is whole: a round started meanwhile is waited for too.
    while (guard && self->_building) co_await self->appointmentsBuilt();
    if (guard) emit self->loadFinished();
}

CalendarPageViewSource::CalendarPageViewSource(std::shared_ptr<DesktopAppointmentDataSource> events, QObject *parent)
    : CalendarViewSource(parent), _events(std::move(events)) {
    // `changed` comes once the shown list is whole again (after its removal and addition).
    connect(_events.get(), &DesktopAppointmentDataSource::changed, this, &CalendarPageViewSource::eventsChanged);
}

CalendarPageViewSource::~CalendarPageViewSource() {
    // What was built for a busy household's months takes a while to free: leaving the page does
    // not wait for it on the window's thread.
    if (!_built.isEmpty()) releaseElsewhere(std::exchange(_built, {}));
    if (!_answer.isEmpty()) releaseElsewhere(std::exchange(_answer, {}));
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

void CalendarPageViewSource::eventsChanged() {
    ++_changes;
    const DesktopAppointmentDataSource::Days &days = _events->days();
    std::vector<PendingDay> pending;
    qsizetype count = 0;
    if (_askedFirst.isValid()) {
        for (const auto &[key, day] : _events->daysTouching(_askedFirst, _askedLast)) {
            const auto built = _built.constFind(key);
            if (built != _built.cend() && built->revision == day->revision) continue;
            pending.push_back({key, day->revision, day->shown});
            count += day->shown.size();
        }
    }
    const bool elsewhere = count >= kBuildElsewhereFrom;
    QList<BuiltDay> gone;
    for (auto it = _built.begin(); it != _built.end();) {
        const auto held = days.find(it.key());
        const bool kept = held != days.end() && (held->second.revision == it->revision ||
                                                 (elsewhere && std::any_of(pending.begin(), pending.end(),
                                                                           [&](const PendingDay &p) {
                                                                               return p.key == it.key();
                                                                           })));
        if (kept) {
            ++it;
        } else {
            gone.append(std::move(*it));
            it = _built.erase(it);
        }
    }
    // A busy month's appointments take a while to free: not on the window's thread.
    if (!gone.isEmpty()) releaseElsewhere(std::move(gone));
    if (!elsewhere) {
        // Built when the view asks, which it does now.
        _stale.clear();
        emit resetted();
        return;
    }
    buildLater(std::move(pending));
}

void CalendarPageViewSource::buildLater(std::vector<PendingDay> days) const {
    for (const PendingDay &day : days) _stale.insert(day.key);
    if (!_building) {
        _building = std::make_shared<QPromise<void>>();
        _building->start();
    }
    // The answer for the days asked for is put together on the worker too: copying a busy month's
    // appointments into one list (fresh memory, thousands of records) held the window as long as
    // building them. It takes what is built already for the days not built in this round.
    Answer answer;
    answer.first = _askedFirst;
    answer.last = _askedLast;
    std::vector<std::pair<qint64, BuiltDay>> held;
    if (_askedFirst.isValid()) {
        for (const auto &[key, day] : _events->daysTouching(_askedFirst, _askedLast)) {
            answer.days.emplace_back(key, day->revision);
            const bool pending =
                std::any_of(days.begin(), days.end(), [key = key](const PendingDay &p) { return p.key == key; });
            const auto built = _built.constFind(key);
            if (!pending && built != _built.cend() && built->revision == day->revision) held.emplace_back(key, *built);
        }
    }
    auto *self = const_cast<CalendarPageViewSource *>(this);
    launch(buildElsewhere(self, std::move(days), std::move(held), std::move(answer), ++_buildGeneration),
           u"CalendarPageViewSource"_s);
}

QCoro::Task<void> CalendarPageViewSource::buildElsewhere(CalendarPageViewSource *self, std::vector<PendingDay> days,
                                                         std::vector<std::pair<qint64, BuiltDay>> held, Answer answer,
                                                         quint64 generation) {
    ObjectGuard guard(self);
    auto built = std::make_shared<std::vector<std::pair<qint64, BuiltDay>>>();
    auto answered = std::make_shared<std::optional<Answer>>(std::move(answer));
    co_await runElsewhere([built, answered, days = std::move(days), held = std::move(held)] {
        for (const PendingDay &day : days) built->emplace_back(day.key, build(day.shown, day.revision));
        Answer &out = **answered;
        const auto find = [&](qint64 key, quint64 revision) -> const BuiltDay * {
            using Days = std::vector<std::pair<qint64, BuiltDay>>;
            for (const Days *list : {static_cast<const Days *>(built.get()), &held}) {
                for (const auto &[k, day] : *list) {
                    if (k == key && day.revision == revision) return &day;
                }
            }
            return nullptr;
        };
        qsizetype count = 0;
        for (const auto &[key, revision] : out.days) {
            const BuiltDay *day = find(key, revision);
            // A day an earlier round still builds: the view asks again after the reset.
            if (!day) {
                answered->reset();
                return;
            }
            count += day->all.size();
        }
        out.appointments.reserve(count);
        for (const auto &[key, revision] : out.days) appendTouching(out.appointments, *find(key, revision), out.first, out.last);
    });
    if (!guard) co_return;
    ++self->_changes;
    const DesktopAppointmentDataSource::Days &current = self->_events->days();
    QList<BuiltDay> replaced;
    for (auto &[key, day] : *built) {
        const auto now = current.find(key);
        // A day that changed again meanwhile is built by the later round.
        if (now == current.end() || now->second.revision != day.revision) continue;
        const auto at = self->_built.find(key);
        if (at == self->_built.end()) {
            self->_built.insert(key, std::move(day));
        } else {
            replaced.append(std::exchange(*at, std::move(day)));
        }
        if (generation == self->_buildGeneration) self->_stale.remove(key);
    }
    // What was replaced or left over takes a while to free: not on the window's thread.
    if (!replaced.isEmpty()) releaseElsewhere(std::move(replaced));
    releaseElsewhere(std::move(built));
    if (generation != self->_buildGeneration) {
        releaseElsewhere(std::move(answered));
        co_return;
    }
    self->_stale.clear();
    self->_answerOnItsWay = false;
    if (*answered && self->answerIsCurrent(**answered)) {
        releaseElsewhere(std::exchange(self->_answer, std::move((*answered)->appointments)));
        self->_answerChanges = self->_changes;
    }
    releaseElsewhere(std::move(answered));
    if (auto building = std::exchange(self->_building, nullptr)) building->finish();
    emit self->resetted();
}

bool CalendarPageViewSource::answerIsCurrent(const Answer &answer) const {
    if (answer.first != _askedFirst || answer.last != _askedLast) return false;
    const auto touching = _events->daysTouching(_askedFirst, _askedLast);
    if (touching.size() != answer.days.size()) return false;
    for (size_t i = 0; i < touching.size(); ++i) {
        const auto &[key, day] = touching[i];
        if (key != answer.days[i].first || day->revision != answer.days[i].second) return false;
        const auto built = _built.constFind(key);
        if (built == _built.cend() || built->revision != day->revision) return false;
    }
    return true;
}

void CalendarPageViewSource::appendTouching(QList<CalendarAppointment> &out, const BuiltDay &day, const QDate &first,
                                            const QDate &last) {
    for (qsizetype i = 0; i < day.all.size(); ++i) {
        if (day.firstDays[i].isValid() && day.firstDays[i] <= last && day.lastDays[i] >= first) out.append(day.all[i]);
    }
}

QFuture<void> CalendarPageViewSource::appointmentsBuilt() const {
    return _building ? _building->future() : QFuture<void>();
}

QList<CalendarAppointment> CalendarPageViewSource::appointments(const QDate &first, const QDate &last) const {
    if (first == _askedFirst && last == _askedLast && _answerChanges == _changes) return _answer;
    const bool otherDays = first != _askedFirst || last != _askedLast;
    // These days' answer is being put together on a worker: a reset follows.
    if (!otherDays && _answerOnItsWay) return {};
    _answerOnItsWay = false;
    _askedFirst = first;
    _askedLast = last;
    const auto touching = _events->daysTouching(first, last);
    // Days asked for with nothing built yet (a page opened on months held before, or a busy month
    // shown again): when they hold many events they are built on a worker, and the view gets them
    // with the reset that follows; building them here kept the window from painting. A month
    // built already is shown at once.
    std::vector<PendingDay> missing;
    qsizetype missingCount = 0;
    qsizetype capacity = 0;
    for (const auto &[key, day] : touching) {
        const auto built = _built.constFind(key);
        if (built != _built.cend() && built->revision == day->revision) {
            capacity += built->all.size();
        } else if (!_stale.contains(key)) {
            missing.push_back({key, day->revision, day->shown});
            missingCount += day->shown.size();
        }
    }
    if (missingCount >= kBuildElsewhereFrom) {
        buildLater(std::move(missing));
    } else if (otherDays && capacity + missingCount >= kAnswerElsewhereFrom) {
        _answerOnItsWay = true;
        buildLater(std::move(missing));
        releaseElsewhere(std::exchange(_answer, {}));
        _answerChanges = _changes;
        return {};
    } else {
        capacity += missingCount;
    }
    QList<CalendarAppointment> result;
    result.reserve(capacity);
    for (const auto &[key, day] : touching) {
        auto built = _built.find(key);
        if (built == _built.end() || built->revision != day->revision) {
            if (_stale.contains(key)) {
                // Being built on a worker: what it showed before, if anything, until then.
                if (built == _built.end()) continue;
            } else {
                built = _built.insert(key, build(day->shown, day->revision));
            }
        }
        appendTouching(result, *built, first, last);
    }
    _answer = result;
    _answerChanges = _changes;
    return result;
}

void CalendarPageViewSource::handleLoadMore(const QDate &first, const QDate &last) {
    const Timestamp start = Timestamp::local(first.year(), first.month(), first.day());
    const QDate after = last.addDays(1);
    // Up to the last shown day's end.
    const Timestamp end = Timestamp::local(after.year(), after.month(), after.day()).addMicroseconds(-1);
    launch(loadRangeOf(this, _events.get(), start, end), u"CalendarPageViewSource"_s);
}

const Event *CalendarPageViewSource::eventOf(const CalendarAppointment &appointment) {
    if (appointment.payload.metaType() != QMetaType::fromType<EventPtr>()) return nullptr;
    return static_cast<const EventPtr *>(appointment.payload.constData())->get();
}

std::optional<Event> CalendarPageViewSource::eventIn(const CalendarAppointment &appointment) {
    if (!appointment.payload.canConvert<EventPtr>()) return std::nullopt;
    const EventPtr event = appointment.payload.value<EventPtr>();
    if (!event) return std::nullopt;
    return *event;
}

} // namespace kivelo
