/*
 * Holds the state of the calendar event form, fills it for a new or an existing event, and saves
 * it. One of the init methods runs first; the update and toggle methods then change a copy of the
 * state and set it, and runSave turns a snapshot into the event with its alerts, users and
 * recurrence. The coroutines take the notifier as self and test a guard after waiting, because the
 * form may have been closed by then. The free functions turn alerts, recurrence rules and colours
 * into display text.
 */
#include "state/calendar/add_event_notifier.h"

#include "foundation/core/uuid.h"
#include "model/core/calendar/event_color.h"

#include <algorithm>

namespace kivelo {

namespace {

constexpr qint64 kHourMicros = 3'600'000'000LL;

const QString kWeekdays[] = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                             QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土")};

// Adding 7 before the second remainder brings negative indexes into range: -1 gives 6 (土), and 7
// gives 0 (日).
QString weekday(int index) { return kWeekdays[((index % 7) + 7) % 7]; }

// Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0 and leaves the other
// days as they are, matching kWeekdays.
int weekdayIndex(const QDate &date) { return date.dayOfWeek() % 7; } // Sunday 0

Timestamp atTime(const QDate &day, int hour, int minute) {
    return Timestamp::local(day.year(), day.month(), day.day(), hour, minute);
}

// Only an absent text gives none; a text of spaces alone becomes an empty string.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    return text->trimmed();
}

} // namespace

const QList<QPair<QString, int>> &timedAlertOptions() {
    static const QList<QPair<QString, int>> options = {
        {QStringLiteral("atStart"), 0},           {QStringLiteral("tenMinutesBefore"), 10},
        {QStringLiteral("oneHourBefore"), 60},    {QStringLiteral("oneDayBefore"), 1440},
        {QStringLiteral("twoDaysBefore"), 2880},  {QStringLiteral("threeDaysBefore"), 4320},
        {QStringLiteral("oneWeekBefore"), 10080},
    };
    return options;
}

const QList<QPair<QString, int>> &allDayAlertOptions() {
    static const QList<QPair<QString, int>> options = {
        {QStringLiteral("onTheDay"), 0},         {QStringLiteral("oneDayBefore"), 1440},
        {QStringLiteral("twoDaysBefore"), 2880}, {QStringLiteral("threeDaysBefore"), 4320},
        {QStringLiteral("oneWeekBefore"), 10080},
    };
    return options;
}

QString getLocalizedAlertTime(const QString &name) {
    static const QHash<QString, QString> texts = {
        {QStringLiteral("atStart"), QStringLiteral("開始時")},
        {QStringLiteral("onTheDay"), QStringLiteral("当日")},
        {QStringLiteral("tenMinutesBefore"), QStringLiteral("10分前")},
        {QStringLiteral("oneHourBefore"), QStringLiteral("1時間前")},
        {QStringLiteral("oneDayBefore"), QStringLiteral("1日前")},
        {QStringLiteral("twoDaysBefore"), QStringLiteral("2日前")},
        {QStringLiteral("threeDaysBefore"), QStringLiteral("3日前")},
        {QStringLiteral("oneWeekBefore"), QStringLiteral("1週間前")},
    };
    // A name without an entry is returned unchanged.
    return texts.value(name, name);
}

// The same number can read differently by mode: 0 is 開始時 for a timed event and 当日 for an all-day
// one. A value outside the chosen list falls back to plain minutes, so 60 gives 1時間前 when timed
// but 60分前 when all-day.
QString getAlertTimeText(int minutes, bool isAllDay) {
    for (const auto &[name, value] : isAllDay ? allDayAlertOptions() : timedAlertOptions()) {
        if (value == minutes) return getLocalizedAlertTime(name);
    }
    return QString::number(minutes) + QStringLiteral("分前");
}

// The date fills in what the rule leaves open, such as the weekday of a weekly rule without days.
// A missing interval counts as 1.
QString getRecurrenceDescription(const std::optional<EventRecurrence> &rule, const QDate &date) {
    if (!rule) return QStringLiteral("繰り返しなし");
    const int interval = rule->intervalCount().value_or(1);
    const QString n = QString::number(interval);
    const bool every = interval == 1;
    switch (rule->recurrenceType()) {
    case EventRecurrenceType::daily: return every ? QStringLiteral("毎日") : n + QStringLiteral("日ごと");
    case EventRecurrenceType::weekly: {
        const QList<int> days = rule->weeklyDays().value_or(QList<int>());
        if (!days.isEmpty()) {
            QStringList names;
            // The days use the same numbering as weekdayIndex: interval 2 with days 1 and 3 gives
            // 2週間ごと 月、水.
            for (const int d : days) names.append(weekday(d));
            const QString s = names.join(QStringLiteral("、"));
            return every ? QStringLiteral("毎週 ") + s : n + QStringLiteral("週間ごと ") + s;
        }
        const QString w = weekday(weekdayIndex(date)) + QStringLiteral("曜日");
        return every ? QStringLiteral("毎週") + w : n + QStringLiteral("週間ごと ") + w;
    }
    case EventRecurrenceType::monthly: {
        if (rule->monthlyByDay()) {
            // Counts which occurrence of its weekday the date is within the month: days 1 to 7
            // give 1, day 8 gives 2, and day 15 gives (15 - 1) / 7 + 1 = 3.
            return QStringLiteral("毎月第") + QString::number((date.day() - 1) / 7 + 1) + QLatin1Char(' ') +
                   weekday(weekdayIndex(date)) + QStringLiteral("曜日");
        }
        const QString d = QString::number(date.day()) + QStringLiteral("日");
        return every ? QStringLiteral("毎月") + d : n + QStringLiteral("ヶ月ごと ") + d;
    }
    case EventRecurrenceType::yearly: {
        // The rule's own month and day go first, each replaced separately by the date's when
        // absent.
        const QString md = QString::number(rule->yearlyMonth().value_or(date.month())) + QStringLiteral("月") +
                           QString::number(rule->yearlyDay().value_or(date.day())) + QStringLiteral("日");
        return every ? QStringLiteral("毎年") + md : n + QStringLiteral("年ごと ") + md;
    }
    }
    return QStringLiteral("繰り返しなし");
}

// Gives none for a code that is not one of the built-in colours.
std::optional<QString> defaultColorLabel(const QString &code) {
    if (const auto type = eventColorTypeForCode(code)) return label(*type);
    return std::nullopt;
}

// All changes made in one callback arrive as a single new state. The callback must work on its
// argument only: a setState inside it would be overwritten by this copy.
void AddEventNotifier::update(const std::function<void(AddEventState &)> &change) {
    AddEventState next = state();
    change(next);
    setState(std::move(next));
}

// Keeps the end from falling before the start. With 10:00 to 11:00, a start of 10:30 leaves the
// end alone, while a start of 14:00 moves it to 15:00. An all-day event ends at 23:59 on the
// start's day instead. Equal times are left as they are.
AddEventState AddEventNotifier::withStart(AddEventState s, const Timestamp &start) {
    if (s.endDateTime && *s.endDateTime < start) {
        s.endDateTime = s.isAllDay ? atTime(start.toLocal().date(), 23, 59) : start.addMicroseconds(kHourMicros);
    }
    s.startDateTime = start;
    return s;
}

// The mirror of withStart: with 10:00 to 11:00, an end of 09:00 moves the start to 08:00, or to
// midnight of the end's day for an all-day event.
AddEventState AddEventNotifier::withEnd(AddEventState s, const Timestamp &end) {
    if (s.startDateTime && *s.startDateTime > end) {
        s.startDateTime = s.isAllDay ? atTime(end.toLocal().date(), 0, 0) : end.addMicroseconds(-kHourMicros);
    }
    s.endDateTime = end;
    return s;
}

QCoro::Task<void> AddEventNotifier::initForCreate(std::optional<Timestamp> moment) {
    const QDateTime at = moment.value_or(Timestamp::now()).toLocal().toDateTime();
    AddEventState s;
    // Minutes are dropped, so 14:37 gives an event from 14:00 to 15:00.
    s.startDateTime = atTime(at.date(), at.time().hour(), 0);
    s.endDateTime = s.startDateTime->addMicroseconds(kHourMicros);
    s.selectedColor = kDefaultEventColor;
    setState(s);
    // runSave takes the new event's id from _newEvent and makes this same call after a successful
    // create, so a form opened afresh is marked off from the one before it.
    _newEvent.stored();
    return joinMyself(this);
}

QCoro::Task<void> AddEventNotifier::joinMyself(AddEventNotifier *self) {
    ObjectGuard guard(self);
    const auto memberId = co_await PreferencesService().loadUserId();
    // The guard is tested before self is touched, as self may be gone after the wait. A member
    // already on the list leaves it unchanged; otherwise the list is replaced, not extended.
    if (!guard || !self->mounted() || !memberId || self->state().joinedUserIds.contains(*memberId)) co_return;
    self->update([&](auto &s) { s.joinedUserIds = QStringList{*memberId}; });
}

QCoro::Task<void> AddEventNotifier::initForEdit(Event event) { return runInitForEdit(this, std::move(event)); }

QCoro::Task<void> AddEventNotifier::runInitForEdit(AddEventNotifier *self, Event event) {
    ObjectGuard guard(self);
    self->update([](auto &s) { s.isLoading = true; });
    // The form is shown while its details load; what the member types meanwhile is kept.
    const AddEventState asked = self->state();
    auto source = self->ref().read(calendarDataSourceProvider);
    try {
        const QList<EventAlert> alerts = co_await source->fetchEventAlerts(event.id());
        const auto rule = co_await source->fetchEventRecurrence(event.id());
        const auto row = co_await source->fetchEventColorByColorCode(event.color());
        std::optional<Event> series;
        // Only a later occurrence of a repeating event needs the stored series, whose start
        // runSave uses to move the whole series.
        if (rule && !event.isOriginalOccurrence()) series = co_await source->fetchStoredEvent(event.id());
        if (!guard || !self->mounted()) co_return;
        const AddEventState &typed = self->state();
        AddEventState s;
        s.editingEventId = event.id();
        // A field that differs from the snapshot was edited during the load and wins over the
        // stored value. Title, memo and location are treated this way; the other fields filled
        // here come from the loaded data.
        s.inputTitle = typed.inputTitle != asked.inputTitle ? typed.inputTitle : std::optional(event.title());
        s.isAllDay = event.allDay();
        s.startDateTime = event.startDatetime().toLocal();
        if (event.endDatetime()) s.endDateTime = event.endDatetime()->toLocal();
        s.selectedColor = event.color();
        // A label stored for the colour takes precedence over the built-in one.
        s.colorLabel = row && row->label() ? row->label() : defaultColorLabel(event.color());
        for (const auto &user : event.joinedUsers()) s.joinedUserIds.append(user.id());
        for (const auto &alert : alerts) s.selectedAlertTimes.append(alert.alertTime());
        s.inputMemo = typed.inputMemo != asked.inputMemo ? typed.inputMemo : event.description();
        s.isPrivate = event.isPrivate();
        s.location = typed.location != asked.location ? typed.location : event.location();
        s.setRecurrence = rule;
        s.createdUserId = event.createdUserId();
        // Both starts are set together or not at all; runSave shifts the series only when it finds
        // both.
        if (series && series->startDatetime() != event.startDatetime()) {
            s.occurrenceStart = event.startDatetime().toLocal();
            s.seriesStart = series->startDatetime().toLocal();
        }
        self->setState(s);
    } catch (const std::exception &) {
        // Only the loading mark is cleared, so whatever was typed stays in the form.
        if (guard && self->mounted()) self->update([](auto &s) { s.isLoading = false; });
    }
}

void AddEventNotifier::updateTitle(const QString &title) {
    update([&](auto &s) { s.inputTitle = title; });
}
void AddEventNotifier::updateMemo(const std::optional<QString> &memo) {
    update([&](auto &s) { s.inputMemo = memo; });
}
void AddEventNotifier::updateLocation(const std::optional<QString> &location) {
    update([&](auto &s) { s.location = location; });
}
void AddEventNotifier::updateIsAllDay(bool isAllDay) {
    update([&](auto &s) {
        s.isAllDay = isAllDay;
        // The choices differ by mode (10 and 60 minutes exist only for timed events), so a
        // selection does not carry over.
        s.selectedAlertTimes.clear();
    });
}
void AddEventNotifier::updateStartDateTime(const Timestamp &start) { setState(withStart(state(), start)); }
void AddEventNotifier::updateEndDateTime(const Timestamp &end) { setState(withEnd(state(), end)); }

QCoro::Task<void> AddEventNotifier::updateSelectedColor(QString code) { return runUpdateColor(this, std::move(code)); }

QCoro::Task<void> AddEventNotifier::runUpdateColor(AddEventNotifier *self, QString code) {
    ObjectGuard guard(self);
    // The colour is set before the read, so the form shows the pick at once and the label follows.
    self->update([&](auto &s) { s.selectedColor = code; });
    auto source = self->ref().read(calendarDataSourceProvider);
    const auto row = co_await source->fetchEventColorByColorCode(code);
    // A later pick wins: the label of an earlier read is not applied to another colour.
    if (!guard || !self->mounted() || self->state().selectedColor != code) co_return;
    self->update([&](auto &s) { s.colorLabel = row && row->label() ? row->label() : defaultColorLabel(code); });
}

void AddEventNotifier::toggleJoinedUser(const QString &memberId) {
    update([&](auto &s) {
        if (s.joinedUserIds.contains(memberId)) {
            s.joinedUserIds.removeAll(memberId);
        } else {
            s.joinedUserIds.append(memberId);
            // Adding a member makes the event shared; removing one does not make it private again.
            s.isPrivate = false;
        }
    });
}

QCoro::Task<void> AddEventNotifier::togglePrivate() {
    update([](auto &s) { s.isPrivate = !s.isPrivate; });
    // The flag has already changed when the task is returned. Turning it on also waits for the
    // member's id to be read; turning it off returns a task with nothing left to do.
    if (state().isPrivate) return joinMyself(this);
    return []() -> QCoro::Task<void> { co_return; }();
}

void AddEventNotifier::toggleAlertTime(int minutes) {
    update([&](auto &s) {
        if (s.selectedAlertTimes.contains(minutes)) {
            s.selectedAlertTimes.removeAll(minutes);
        } else {
            s.selectedAlertTimes.append(minutes);
        }
        // Keeps the times ascending whatever the order of the picks: choosing 1440 and then 10
        // gives 10, 1440, and getAlertText lists them that way.
        std::sort(s.selectedAlertTimes.begin(), s.selectedAlertTimes.end());
    });
}

QString alertListText(const QList<int> &minutes, bool isAllDay) {
    if (minutes.isEmpty()) return QStringLiteral("通知なし");
    QStringList texts;
    for (const int value : minutes) texts.append(getAlertTimeText(value, isAllDay));
    return texts.join(QStringLiteral("、"));
}

QString AddEventNotifier::getAlertText() const { return alertListText(state().selectedAlertTimes, state().isAllDay); }

void AddEventNotifier::updateRecurrence(const std::optional<EventRecurrence> &rule) {
    update([&](auto &s) { s.setRecurrence = rule; });
}

QCoro::Task<bool> AddEventNotifier::createEvent() { return runSave(this, false); }
QCoro::Task<bool> AddEventNotifier::updateEvent() { return runSave(this, true); }

// Creates or updates the event and reports success as a bool; a std::exception from the reads or
// the write also ends as false. Incomplete input is turned down before the loading mark is set, so
// nothing has to be undone.
QCoro::Task<bool> AddEventNotifier::runSave(AddEventNotifier *self, bool isUpdate) {
    ObjectGuard guard(self);
    // A copy, so edits made while the save waits do not get into a half-built event.
    const AddEventState s = self->state();
    if (!s.startDateTime || !s.endDateTime || !s.inputTitle || s.inputTitle->trimmed().isEmpty()) co_return false;
    if (isUpdate && !s.editingEventId) co_return false;
    self->update([](auto &st) { st.isLoading = true; });
    auto source = self->ref().read(calendarDataSourceProvider);
    bool saved = false;
    try {
        const PreferencesService prefs;
        const auto groupId = co_await prefs.loadGroupId();
        std::optional<QString> memberId = s.createdUserId;
        if (!isUpdate) memberId = co_await prefs.loadUserId();
        // Both cases need a group. Only a create needs the member's id, as an update uses the
        // creator loaded with the event.
        if (groupId && (isUpdate || memberId)) {
            const QString id = isUpdate ? *s.editingEventId : self->_newEvent.id();
            const Timestamp now = Timestamp::nowUtc();
            CreateEvent::Fields f;
            f.id = id;
            f.title = s.inputTitle->trimmed();
            f.description = trimmedOrNone(s.inputMemo);
            f.startDatetime = s.startDateTime->toUtc();
            f.endDatetime = s.endDateTime->toUtc();
            // The form shows one occurrence, but the series start is what gets stored, so the
            // change is applied to that. If the series began on the 1st at 10:00 and the
            // occurrence of the 15th moves from 10:00 to 11:30, moved is 90 minutes and the series
            // starts on the 1st at 11:30. Storing the form's own start would make the series begin
            // on the 15th.
            if (isUpdate && s.setRecurrence && s.occurrenceStart && s.seriesStart) {
                const qint64 moved = s.startDateTime->microsecondsSinceEpoch() - s.occurrenceStart->microsecondsSinceEpoch();
                const qint64 length = s.endDateTime->microsecondsSinceEpoch() - s.startDateTime->microsecondsSinceEpoch();
                f.startDatetime = s.seriesStart->addMicroseconds(moved).toUtc();
                // The length comes from the form: an occurrence ending at 12:30 lasts 60 minutes,
                // so the series' first event ends on the 1st at 12:30.
                f.endDatetime = f.startDatetime.addMicroseconds(length);
            }
            f.allDay = s.isAllDay;
            f.color = s.selectedColor.value_or(kDefaultEventColor);
            f.createdAt = now;
            f.updatedAt = now;
            f.groupId = *groupId;
            f.createdUserId = memberId.value_or(QString());
            f.isPrivate = s.isPrivate;
            f.location = trimmedOrNone(s.location);
            QList<EventUser> users;
            for (const auto &userId : s.joinedUserIds) users.append(EventUser({.eventId = id, .userId = userId}));
            QList<EventAlert> alerts;
            for (const int minutes : s.selectedAlertTimes) {
                EventAlert::Fields a;
                // One alert per time: its id follows from the event and the time, the same in
                // every attempt.
                a.id = isUpdate ? Uuid::v4() : linkRowId({id, QString::number(minutes)});
                a.eventId = id;
                a.alertTime = minutes;
                a.createdAt = now;
                a.updatedAt = now;
                alerts.append(EventAlert(a));
            }
            std::optional<EventRecurrence> rule;
            if (s.setRecurrence) {
                EventRecurrence::Fields r = s.setRecurrence->fields();
                // The rule may come from the form, so its event id is always replaced with the one
                // being saved.
                r.eventId = id;
                rule = EventRecurrence(r);
            }
            // The update keeps the row's own creator and creation time (the data source leaves them out).
            const CreateEvent event(f);
            if (isUpdate) {
                co_await source->updateFullEvent(event, alerts, users, rule);
            } else {
                co_await source->createFullEvent(event, alerts, users, rule);
            }
            saved = true;
            // Reached only when the create did not throw; after a failure the id is kept for the
            // next attempt. The guard matters because the form can close during the write, and the
            // result is then still true.
            if (!isUpdate && guard) self->_newEvent.stored();
        }
    } catch (const std::exception &) {
        saved = false;
    }
    // Runs after success and failure alike, so the form does not stay in its loading state.
    if (guard && self->mounted()) self->update([](auto &st) { st.isLoading = false; });
    co_return saved;
}

} // namespace kivelo
