/*
 * Reads and writes the group calendar in the backend: events with members, alerts and recurrence
 * rules, plus holidays, colour labels and group members. Range and single-event reads first ask a
 * backend function and, when that fails, fall back to the stored table rows, reshaped by
 * eventRowFromTable(). Either way the events are given local times. Writes are separate requests
 * without a common transaction, so their order decides what a failure in between leaves behind.
 * Most supporting reads log a failure and return an empty result, while event writes let it reach
 * the caller.
 */
#include "data/calendar_data_source.h"
#include "data/create_once.h"
#include "data/listed_rows.h"

#include "data/table_access.h"
#include "data/json_values.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_array_scan.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/local_time_batch.h"
#include "foundation/core/readable_rows.h"
#include "foundation/core/record_format_exception.h"
#include "model/core/calendar/calendar_time.h"
#include "supabase/supabase_client.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>


namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcCalendar, "kivelo.data.calendar")

const QString kEvents = u"events"_s;
const QString kEventUsers = u"event_users"_s;
const QString kAlerts = u"event_alerts"_s;
const QString kRules = u"event_recurrences"_s;
const QString kExceptions = u"event_exceptions"_s;
const QString kColors = u"event_colors"_s;
const QString kHolidays = u"holidays"_s;
const QString kUsers = u"users"_s;
// The range read as the backend's expanding function gives it (one whole event per occurrence).
const QString kExpandedRange = u"get_recurring_events_v5"_s;

// 24 × 60 × 60 × 1,000,000 = 86,400,000,000 microseconds: a day of fixed length, subtracted from a
// UTC instant, where no clock change can shorten or lengthen it.
constexpr qint64 kMicrosPerDay = 86'400'000'000LL;

// Request bodies are built outside the coroutines: the compiler mishandles brace-initialiser lists
// inside coroutine bodies.
QJsonObject rangeArguments(const QString &groupId, const Timestamp &start, const Timestamp &end,
                           const std::optional<QString> &memberId, int offsetHours) {
    QJsonObject o;
    o.insert(u"input_group_id"_s, groupId);
    o.insert(u"input_start_date"_s, calendar_time::utcText(start));
    o.insert(u"input_end_date"_s, calendar_time::utcText(end));
    o.insert(u"input_user_id"_s, memberId ? QJsonValue(*memberId) : QJsonValue(QJsonValue::Null));
    o.insert(u"input_timezone_offset"_s, offsetHours);
    return o;
}

QJsonObject eventArguments(const QString &eventId, const Timestamp &selectedDate, int offsetHours) {
    QJsonObject o;
    o.insert(u"input_event_id"_s, eventId);
    o.insert(u"input_selected_date"_s, calendar_time::utcText(selectedDate));
    // The single-event function takes the offset as an interval text, whereas the range read above
    // sends a plain number of hours; the two forms are not interchangeable.
    o.insert(u"input_utc_offset"_s, calendar_time::offsetIntervalText(offsetHours));
    return o;
}

// Deleting here means stamping the row, not removing it: the table reads of events, alerts, labels
// and members ask for rows whose `deleted_at` is null, so a stamped row drops out of them.
QJsonObject deletedNow() {
    // An instant like every other: a wall-clock text would be stored shifted by the zone offset.
    QJsonObject o;
    o.insert(u"deleted_at"_s, calendar_time::utcText(Timestamp::nowUtc()));
    return o;
}

QJsonObject exceptionRow(const QString &eventId, const Timestamp &occurrenceStart) {
    QJsonObject o;
    o.insert(u"event_id"_s, eventId);
    o.insert(u"exception_datetime"_s, calendar_time::utcText(occurrenceStart));
    return o;
}

QJsonObject ruleEndPatch(const Timestamp &lastDay) {
    QJsonObject o;
    o.insert(u"recurrence_end_date"_s, calendar_time::utcText(lastDay));
    return o;
}

QJsonObject sortOrderPatch(int position) {
    QJsonObject o;
    o.insert(u"sort_order"_s, position);
    return o;
}

// The event row as stored on create: instants as UTC text.
QJsonObject eventRow(const CreateEvent &event) { return event.toJson().toJsonObject(); }

// On update the creator and the creation time are the row's own and stay as they are.
QJsonObject eventPatch(const CreateEvent &event) {
    QJsonObject o = event.toJson().toJsonObject();
    o.remove(u"created_at"_s);
    o.remove(u"created_user_id"_s);
    o.remove(u"id"_s);
    return o;
}

QJsonArray memberRows(const QList<EventUser> &users) {
    QJsonArray rows;
    for (const auto &user : users) rows.append(user.toJson().toJsonObject());
    return rows;
}

QJsonArray alertRows(const QList<EventAlert> &alerts) {
    QJsonArray rows;
    for (const auto &alert : alerts) {
        QJsonObject row = alert.toJson().toJsonObject();
        for (const QString &key : {u"created_at"_s, u"updated_at"_s, u"deleted_at"_s}) {
            // A null or absent time gives an empty text here and is left as it is. A text that
            // does not parse also stays unchanged, so it goes to the backend as written rather
            // than being dropped.
            const QString text = row.value(key).toString();
            if (!text.isEmpty()) {
                if (const auto t = Timestamp::tryParse(text)) row.insert(key, calendar_time::utcText(*t));
            }
        }
        rows.append(row);
    }
    return rows;
}

QJsonObject ruleRow(const EventRecurrence &rule) { return CalendarDataSource::recurrenceRow(rule); }

QStringList idsOf(const QJsonArray &rows) {
    QStringList ids;
    for (const auto &row : rows) ids.append(row.toObject().value(u"id"_s).toString());
    return ids;
}

QJsonObject colorRow(const EventColor &color) { return color.toJson().toJsonObject(); }


QCoro::Task<QList<Event>> calendarRangeViaExpandedRows(SupabaseClient *client, const QJsonObject &args) {
    // The parser gets the raw bytes of the answer, so that repeated rows can be recognised before
    // JSON objects are built for them. Errors are not caught here; runFetchEvents() takes them as
    // the sign to fall back.
    QList<Event> events = co_await client->rpc(kExpandedRange, args).bodyAs(&CalendarDataSource::eventsFromRpcBody);
    co_return events;
}

} // namespace

CalendarDataSource::CalendarDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

SupabaseClient *CalendarDataSource::client() const { return dataSourceClient(_client); }

QList<Event> CalendarDataSource::eventsFromRpcRows(const QJsonArray &rows) {
    // The rows of one series repeat the same event, members included, with other times: a row
    // equal to the last one read of its event apart from its times takes that one's fields (which
    // share their texts and lists) and reads only its own times.
    struct LastRow {
        QJsonObject row;
        Event::Fields fields;
    };
    QHash<QString, LastRow> lastOfEvent;
    const auto sameApartFromTimes = [](const QJsonObject &a, const QJsonObject &b) {
        if (a.size() != b.size()) return false;
        for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
            const QString key = it.key();
            if (key == u"start_datetime"_s || key == u"end_datetime"_s || key == u"is_original_occurrence"_s) {
                continue;
            }
            const auto other = b.constFind(key);
            if (other == b.constEnd() || QJsonValue(other.value()) != QJsonValue(it.value())) return false;
        }
        return true;
    };
    const auto readRow = [&](const QJsonObject &row) {
        const QString id = row.value(u"id"_s).toString();
        // A row without an id cannot be tied to an earlier one, so it skips the lookup and is not
        // remembered either.
        const auto last = id.isEmpty() ? lastOfEvent.constEnd() : lastOfEvent.constFind(id);
        if (last != lastOfEvent.constEnd() && sameApartFromTimes(last->row, row)) {
            try {
                const JsonReader reader(row);
                Event::Fields f = last->fields;
                f.startDatetime = reader.timestamp(u"start_datetime"_s);
                f.endDatetime = reader.timestampOrNull(u"end_datetime"_s);
                f.isOriginalOccurrence = reader.boolean(u"is_original_occurrence"_s, false);
                return Event(std::move(f));
            } catch (const RecordFormatException &e) {
                throw RecordFormatException(e.key(), e.problem() + u" (reading Event)"_s);
            }
        }
        Event event = Event::fromJson(row);
        // Only a fully read row replaces the remembered one. With rows A, A, B, A under one id,
        // where B has another title, the first A is read in full, the second borrows from it, B is
        // read in full and takes its place, and the last A is read in full again. The events come
        // out the same, only the saving is lost.
        if (!id.isEmpty()) lastOfEvent.insert(id, LastRow{row, event.fields()});
        return event;
    };
    QStringList problems;
    QList<Event> events = readableRows(rows, readRow, &problems);
    return inLocalTimes(std::move(events), problems);
}

// Works on the bytes of the answer. The scan finds where each element and its four watched values
// lie; a row written byte for byte like the last fully read row of its event, apart from the three
// time values, copies that row's fields and parses just its own times. A daily event over 30 days,
// with its rows written alike, goes through the JSON parser once and is copied 29 times. Rows that
// do not fit the shortcut are read in full.
QList<Event> CalendarDataSource::eventsFromRpcBody(const QByteArray &body) {
    // These values index `counts` and `values` of a scanned element, so their order must match the
    // order of the keys passed to the scan below.
    enum Watched { kId, kStart, kEnd, kOriginal };
    const auto elements = JsonArrayScan::scan(
        body, {QByteArrayView("id"), QByteArrayView("start_datetime"), QByteArrayView("end_datetime"),
               QByteArrayView("is_original_occurrence")});
    // Not an array of values: read whole, which fails as the plain read does.
    if (!elements) return eventsFromRpcRows(PostgrestQuery::rowsOfBody(body));
    // A view into `body`, not a copy. Nothing made from it may outlive this call; the hash of
    // remembered rows below uses such views as its keys.
    const auto text = [&](const JsonArrayScan::Span &span) {
        return QByteArrayView(body.constData() + span.from, span.size());
    };
    // Rows taken apart by their keys: each of the four once, no key written with an escape.
    const auto sharable = [](const JsonArrayScan::Element &e) {
        // A key that is missing has no value to cut out, and one written twice would leave open
        // which value counts, so either case sends the row to the full read.
        return e.isObject && e.plainKeys && e.counts[kId] == 1 && e.counts[kStart] == 1 && e.counts[kEnd] == 1 &&
               e.counts[kOriginal] == 1;
    };
    // The times' places in a row, in the order they are written.
    const auto timesOf = [](const JsonArrayScan::Element &e) {
        // JSON fixes no order of keys, but the comparison walks each row from left to right and
        // needs the spans in ascending position.
        std::array<JsonArrayScan::Span, 3> spans{e.values[kStart], e.values[kEnd], e.values[kOriginal]};
        std::sort(spans.begin(), spans.end(), [](const auto &a, const auto &b) { return a.from < b.from; });
        return spans;
    };
    // Whether two rows are written alike apart from their times' values.
    const auto sameApartFromTimes = [&](const JsonArrayScan::Element &a, const JsonArrayScan::Element &b) {
        // Three values cut a row into four stretches: from its start to the first value, two
        // between the values, and from the last value to its end. Each stretch is compared with
        // its counterpart. They contain the key names, so two rows that write the times in a
        // different order do not match. The positions advance separately in each row, because the
        // values may differ in length: `null` takes 4 bytes and a quoted time far more.
        const auto ta = timesOf(a);
        const auto tb = timesOf(b);
        qsizetype fromA = a.text.from;
        qsizetype fromB = b.text.from;
        for (int i = 0; i <= 3; ++i) {
            const qsizetype toA = i < 3 ? ta[i].from : a.text.to;
            const qsizetype toB = i < 3 ? tb[i].from : b.text.to;
            if (text({fromA, toA}) != text({fromB, toB})) return false;
            if (i < 3) {
                fromA = ta[i].to;
                fromB = tb[i].to;
            }
        }
        return true;
    };
    // A plain string value without escapes, as the text it holds.
    const auto plainString = [&](const JsonArrayScan::Span &span) -> std::optional<QString> {
        const QByteArrayView v = text(span);
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::nullopt;
        for (const char c : v.sliced(1, v.size() - 2)) {
            // Only bytes from 0x20 to 0x7e pass. Bytes above that are refused whether `char` is
            // signed or not: as negative numbers they are below 0x20, as positive ones above 0x7e.
            // What is left is plain ASCII, for which fromLatin1() gives the exact text without any
            // unescaping.
            if (c == '"' || c == '\\' || c < 0x20 || c > 0x7e) return std::nullopt;
        }
        return QString::fromLatin1(v.sliced(1, v.size() - 2));
    };
    // The row's own times on the fields of the row it repeats; none when one of them is not one
    // this shortcut reads (the row is then read whole, which says what is wrong with it).
    const auto withOwnTimes = [&](const JsonArrayScan::Element &e, Event::Fields f) -> std::optional<Event> {
        // `f` is a copy, so the remembered fields stay as they were for the next row. The start is
        // required; `null` is accepted for the end, meaning none, and counts as false for the
        // original-occurrence mark.
        const auto start = plainString(e.values[kStart]);
        const auto startAt = start ? Timestamp::tryParse(*start) : std::nullopt;
        if (!startAt) return std::nullopt;
        std::optional<Timestamp> endAt;
        if (text(e.values[kEnd]) != QByteArrayView("null")) {
            const auto end = plainString(e.values[kEnd]);
            endAt = end ? Timestamp::tryParse(*end) : std::nullopt;
            if (!endAt) return std::nullopt;
        }
        const QByteArrayView original = text(e.values[kOriginal]);
        if (original != QByteArrayView("true") && original != QByteArrayView("false") &&
            original != QByteArrayView("null")) {
            return std::nullopt;
        }
        f.startDatetime = *startAt;
        f.endDatetime = endAt;
        f.isOriginalOccurrence = original == QByteArrayView("true");
        return Event(std::move(f));
    };
    // The reference row is kept as an index into `elements`, whose spans the comparison needs,
    // next to the fields already read from it.
    struct LastRow {
        qsizetype element;
        Event::Fields fields;
    };
    // By the id as written.
    QHash<QByteArrayView, LastRow> lastOfEvent;
    QList<Event> events;
    events.reserve(elements->size());
    QStringList problems;
    for (qsizetype i = 0; i < elements->size(); ++i) {
        const JsonArrayScan::Element &element = elements->at(i);
        const bool canShare = sharable(element);
        if (canShare) {
            const auto last = lastOfEvent.constFind(text(element.values[kId]));
            if (last != lastOfEvent.cend() && sameApartFromTimes(elements->at(last->element), element)) {
                if (auto event = withOwnTimes(element, last->fields)) {
                    events.append(std::move(*event));
                    continue;
                }
            }
        }
        QJsonParseError error{};
        // The brackets turn the element into an array of one, so a bare value such as 5 or null
        // also parses and reaches the object check below, where it costs this row only and not the
        // whole answer.
        const QByteArray one = '[' + text(element.text).toByteArray() + ']';
        const QJsonDocument parsed = QJsonDocument::fromJson(one, &error);
        // Not a value: the whole answer is read, which fails as the plain read does.
        if (error.error != QJsonParseError::NoError) return eventsFromRpcRows(PostgrestQuery::rowsOfBody(body));
        const QJsonValue row = parsed.array().first();
        const QString at = u"[%1]"_s.arg(i);
        try {
            if (!row.isObject()) throw RecordFormatException(at, JsonReader::mismatch("object", row));
            Event event = Event::fromJson(row.toObject());
            // Only a row that can be cut apart at its times may serve as reference, since
            // sameApartFromTimes() relies on the three spans. Index and fields are replaced
            // together, so they describe the same row.
            if (canShare) lastOfEvent.insert(text(element.values[kId]), LastRow{i, event.fields()});
            events.append(std::move(event));
        } catch (const RecordFormatException &e) {
            // The problem text must say which row it concerns. For row 3 the object check above
            // already uses the key `[3]`, which is kept; an error from Event::fromJson() that
            // names only a field gets the position added around it.
            const RecordFormatException named = e.key().startsWith(at) ? e : e.nestedIn(at);
            problems.append(named.key() + u": "_s + named.problem());
        }
    }
    return inLocalTimes(std::move(events), problems);
}

QList<Event> CalendarDataSource::inLocalTimes(QList<Event> events, const QStringList &problems) {
    // An event this client cannot read (stored by another member's client, e.g. a date beyond what
    // a timestamp holds) is left out and reported; the rest of the range still shows.
    for (const QString &problem : problems) qCWarning(lcCalendar) << "left out an unreadable event row:" << problem;
    // One batch serves the whole list, and both list readers come through here, so their events
    // leave with local times whichever path they took.
    LocalTimeBatch localTimes;
    for (auto &event : events) event = std::move(event).withLocalTimes(localTimes);
    return events;
}

// Turns a stored event row with its embedded tables into the shape that Event::fromJson() reads.
// It works on a copy, and keys not handled below pass through unchanged. Embedded tables that the
// query did not select stay absent instead of becoming empty lists, except for the members, which
// are set every time.
QJsonObject CalendarDataSource::eventRowFromTable(const QJsonObject &row) {
    QJsonObject out = row;
    QJsonArray users;
    // The embed gives link rows around the users: `[{"user": {"id": "u1"}}, {"user": null}]`
    // becomes `[{"id": "u1"}]`, as a link without its user is dropped.
    for (const auto &entry : row.value(u"joined_users"_s).toArray()) {
        const QJsonValue user = entry.toObject().value(u"user"_s);
        if (user.isObject()) users.append(user);
    }
    out.insert(u"joined_users"_s, users);
    if (row.contains(u"event_alerts"_s)) {
        QJsonArray alerts;
        for (const auto &alert : row.value(u"event_alerts"_s).toArray()) {
            // An alert is kept only when its `deleted_at` is present and null: isNull() is false
            // for an absent key, which Qt reports as undefined. The notes below accept both.
            if (alert.toObject().value(u"deleted_at"_s).isNull()) alerts.append(alert);
        }
        out.insert(u"event_alerts"_s, alerts);
    }
    if (row.contains(u"notes"_s)) {
        // The linked notes through the link rows; a link without its note and a deleted note are
        // left out (the notes table need not have the column).
        QJsonArray notes;
        for (const auto &entry : row.value(u"notes"_s).toArray()) {
            const QJsonValue note = entry.toObject().value(u"note"_s);
            const QJsonValue deletedAt = note.toObject().value(u"deleted_at"_s);
            if (note.isObject() && (deletedAt.isNull() || deletedAt.isUndefined())) notes.append(note);
        }
        out.insert(u"notes"_s, notes);
    }
    if (row.contains(u"event_recurrences"_s)) {
        const QJsonArray rules = row.value(u"event_recurrences"_s).toArray();
        if (rules.isEmpty()) {
            out.insert(u"recurrence_info"_s, QJsonValue(QJsonValue::Null));
        } else {
            // `recurrence_info` holds a single object, so only the first rule row is used.
            const QJsonObject first = rules.first().toObject();
            QJsonObject rule;
            for (const QString &key : {u"event_id"_s, u"recurrence_type"_s, u"interval_count"_s, u"monthly_by_day"_s,
                                      u"yearly_month"_s, u"yearly_day"_s, u"recurrence_end_date"_s,
                                      u"weekly_days"_s, u"monthly_week_number"_s, u"monthly_weekday"_s}) {
                // Each listed key is written even when the stored row lacks it, as null, so the
                // reader finds the same set of keys every time. Columns outside the list, such as
                // the rule row's own id, are left behind.
                rule.insert(key, first.value(key).isUndefined() ? QJsonValue(QJsonValue::Null) : first.value(key));
            }
            if (rule.value(u"monthly_by_day"_s).isNull()) rule.insert(u"monthly_by_day"_s, false);
            out.insert(u"recurrence_info"_s, rule);
            out.insert(u"is_recurring_event"_s, true);
        }
        out.remove(u"event_recurrences"_s);
    }
    return out;
}

QJsonObject CalendarDataSource::recurrenceRow(const EventRecurrence &rule) { return rule.toJson().toJsonObject(); }

// --- events -------------------------------------------------------------------------------------

QCoro::Task<QList<Event>> CalendarDataSource::fetchCalendarEvents(Timestamp start, Timestamp end) {
    // Like its siblings, this is a plain function that gives a coroutine a copy of the object. A
    // member coroutine would hold just the `this` pointer across its suspensions; the copy lives
    // in the coroutine's frame, so the data source may be gone before the answer arrives. A client
    // given to the constructor is held as a pointer and must still outlive the task.
    return runFetchEvents(*this, start, end);
}

QCoro::Task<QList<Event>> CalendarDataSource::runFetchEvents(CalendarDataSource self, Timestamp start,
                                                             Timestamp end) {
    const auto groupId = co_await self._preferences.loadGroupId();
    // Without a saved group there is nothing to ask for, which counts as an empty calendar and not
    // as an error.
    if (!groupId) co_return QList<Event>{};
    const auto memberId = co_await self._preferences.loadUserId();
    const int offset = calendar_time::wholeHourOffset(start);
    SupabaseClient *client = self.client();
    const QJsonObject args = rangeArguments(*groupId, start, end, memberId, offset);
    // A handler may not contain co_await, so the fallback runs after the try block. The optional
    // tells the cases apart: an empty list is a valid answer and is returned, while no list at all
    // means the read failed.
    std::optional<QList<Event>> events;
    try {
        events = co_await calendarRangeViaExpandedRows(client, args);
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] expanding read failed, reading stored rows:" << e.what();
    }
    if (events) co_return *events;
    co_return co_await runFetchStoredEvents(self, *groupId, start, end);
}

QCoro::Task<QList<Event>> CalendarDataSource::runFetchStoredEvents(CalendarDataSource self, QString groupId,
                                                                   Timestamp start, Timestamp end) {
    // The same instants and the same local times as the expanding read; only repetitions are
    // missing. Another member's private rows are not readable at all.
    const QJsonArray rows = co_await self.client()
                                ->from(kEvents)
                                .select(u"*,joined_users:event_users(user:users(*))"_s)
                                .eq(u"group_id"_s, groupId)
                                .gte(u"start_datetime"_s, calendar_time::utcText(start))
                                .lte(u"start_datetime"_s, calendar_time::utcText(end))
                                .isNull(u"deleted_at"_s)
                                .order(u"start_datetime"_s, SortOrder::ascending)
                                .rows();
    QJsonArray shaped;
    // A row that is not an object goes through as it is, so that the reader below deals with it
    // like other unreadable rows instead of it vanishing here.
    for (const auto &row : rows) shaped.append(row.isObject() ? QJsonValue(eventRowFromTable(row.toObject())) : row);
    co_return eventsFromRpcRows(shaped);
}

QCoro::Task<std::optional<Event>> CalendarDataSource::fetchEvent(QString eventId, Timestamp selectedDate) {
    return runFetchEvent(*this, std::move(eventId), selectedDate);
}

QCoro::Task<std::optional<Event>> CalendarDataSource::runFetchEvent(CalendarDataSource self, QString eventId,
                                                                    Timestamp selectedDate) {
    const int offset = calendar_time::wholeHourOffset(selectedDate);
    // Set in the handler and acted on after it, since co_await is not allowed there. An empty
    // `event` alone would not do as a sign: a null answer also leaves it empty, and that is a
    // valid result which must not start the fallback.
    bool failed = false;
    std::optional<Event> event;
    try {
        const PostgrestResponse response =
            co_await self.client()->rpc(u"get_event_by_id_v6"_s, eventArguments(eventId, selectedDate, offset)).execute();
        const QJsonValue data = response.data;
        if (data.isObject()) {
            event = Event::fromJson(data.toObject()).withLocalTimes();
        } else if (!data.isNull() && !data.isUndefined()) {
            // Any other kind of value is treated as a failed read: the throw lands in the handler
            // below and leads to the stored row.
            throw RecordFormatException(QString(), JsonReader::mismatch("object", data) + u" (reading Event)"_s);
        }
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] event read failed, reading the stored row:" << e.what();
        failed = true;
    }
    if (!failed) co_return event;
    co_return co_await runFetchStoredEvent(self, eventId);
}

QCoro::Task<std::optional<Event>> CalendarDataSource::fetchStoredEvent(QString eventId) {
    return runFetchStoredEvent(*this, std::move(eventId));
}

QCoro::Task<std::optional<Event>> CalendarDataSource::runFetchStoredEvent(CalendarDataSource self, QString eventId) {
    std::optional<Event> event;
    try {
        const QJsonArray rows =
            co_await self.client()
                ->from(kEvents)
                .select(u"*,joined_users:event_users(user:users(*)),event_alerts(*),event_recurrences(*),"
                        u"notes:event_notes(note:notes(*))"_s)
                .eq(u"id"_s, eventId)
                .isNull(u"deleted_at"_s)
                .rows();
        // Anything but exactly one object gives nothing. The same empty result stands for a failed
        // read, which is only logged, so callers cannot tell a missing event from an unreachable
        // backend.
        if (rows.size() == 1 && rows.first().isObject()) {
            event = Event::fromJson(eventRowFromTable(rows.first().toObject())).withLocalTimes();
        }
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] stored event read failed:" << e.what();
    }
    co_return event;
}

// --- the rest -----------------------------------------------------------------------------------

QCoro::Task<QList<Holiday>> CalendarDataSource::fetchHolidays(Timestamp start, Timestamp end,
                                                              QStringList countryCodes) {
    return runFetchHolidays(*this, start, end, std::move(countryCodes));
}

QCoro::Task<QList<Holiday>> CalendarDataSource::runFetchHolidays(CalendarDataSource self, Timestamp start,
                                                                 Timestamp end, QStringList countryCodes) {
    // No countries means no holidays, without a request. Unlike the neighbouring reads this one
    // has no handler, so its failures reach the caller.
    if (countryCodes.isEmpty()) co_return QList<Holiday>{};
    // Holidays are whole days: the range's local days, as dates.
    const QJsonArray rows = co_await self.client()
                                ->from(kHolidays)
                                .select(u"*"_s)
                                .gte(u"start_date"_s, calendar_time::dateText(start.toLocal().date()))
                                .lte(u"end_date"_s, calendar_time::dateText(end.toLocal().date()))
                                .inList(u"country"_s, countryCodes)
                                .order(u"start_date"_s, SortOrder::ascending)
                                .rows();
    co_return listedRows(rows, &Holiday::fromJson, "Holiday");
}

QCoro::Task<std::optional<EventRecurrence>> CalendarDataSource::fetchEventRecurrence(QString eventId) {
    return runFetchRule(*this, std::move(eventId));
}

QCoro::Task<std::optional<EventRecurrence>> CalendarDataSource::runFetchRule(CalendarDataSource self,
                                                                             QString eventId) {
    std::optional<EventRecurrence> rule;
    try {
        const auto row = co_await self.client()->from(kRules).select(u"*"_s).eq(u"event_id"_s, eventId).maybeSingle();
        if (row) rule = EventRecurrence::fromRuleRow(*row);
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] rule read failed:" << e.what();
    }
    co_return rule;
}

QCoro::Task<QList<EventAlert>> CalendarDataSource::fetchEventAlerts(QString eventId) {
    return runFetchAlerts(*this, std::move(eventId));
}

QCoro::Task<QList<EventAlert>> CalendarDataSource::runFetchAlerts(CalendarDataSource self, QString eventId) {
    // Filled only when the read succeeds. An empty list may therefore mean no alerts or a failed
    // read, and only the log tells which.
    QList<EventAlert> alerts;
    try {
        const QJsonArray rows = co_await self.client()
                                    ->from(kAlerts)
                                    .select(u"*"_s)
                                    .eq(u"event_id"_s, eventId)
                                    .isNull(u"deleted_at"_s)
                                    .rows();
        alerts = listedRows(rows, &EventAlert::fromJson, "EventAlert");
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] alert read failed:" << e.what();
    }
    co_return alerts;
}

QCoro::Task<QList<EventColor>> CalendarDataSource::fetchEventColors() { return runFetchColors(*this); }

QCoro::Task<QList<EventColor>> CalendarDataSource::runFetchColors(CalendarDataSource self) {
    // Read outside the try block, so an error from the preferences would reach the caller, while a
    // failure of the backend ends in the log. The same split holds for the label lookup and the
    // member read below.
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<EventColor>{};
    QList<EventColor> colors;
    try {
        const QJsonArray rows = co_await self.client()
                                    ->from(kColors)
                                    .select(u"*"_s)
                                    .eq(u"group_id"_s, *groupId)
                                    .isNull(u"deleted_at"_s)
                                    .order(u"sort_order"_s, SortOrder::ascending)
                                    .rows();
        colors = listedRows(rows, &EventColor::fromJson, "EventColor");
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] label read failed:" << e.what();
    }
    co_return colors;
}

QCoro::Task<std::optional<EventColor>> CalendarDataSource::fetchEventColorByColorCode(QString colorCode) {
    return runFetchColorByCode(*this, std::move(colorCode));
}

QCoro::Task<std::optional<EventColor>> CalendarDataSource::runFetchColorByCode(CalendarDataSource self,
                                                                               QString colorCode) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return std::nullopt;
    // The code is compared as written: "#8BC34A" does not find a label stored as "8bc34a".
    std::optional<EventColor> color;
    try {
        const QJsonArray rows = co_await self.client()
                                    ->from(kColors)
                                    .select(u"*"_s)
                                    .eq(u"group_id"_s, *groupId)
                                    .eq(u"color"_s, colorCode)
                                    .isNull(u"deleted_at"_s)
                                    .rows();
        // Needs exactly one match: two live labels of the group with the same colour code give
        // nothing, rather than an arbitrary one of them.
        if (rows.size() == 1 && rows.first().isObject()) color = EventColor::fromJson(rows.first().toObject());
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] label lookup failed:" << e.what();
    }
    co_return color;
}

QCoro::Task<QList<User>> CalendarDataSource::fetchGroupMembers() { return runFetchMembers(*this); }

QCoro::Task<QList<User>> CalendarDataSource::runFetchMembers(CalendarDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<User>{};
    QList<User> members;
    try {
        const QJsonArray rows = co_await self.client()
                                    ->from(kUsers)
                                    .select(u"*, avatar:avatar_id (*)"_s)
                                    .eq(u"group_id"_s, *groupId)
                                    .isNull(u"deleted_at"_s)
                                    .order(u"created_at"_s, SortOrder::ascending)
                                    .rows();
        members = listedRows(rows, &User::fromJson, "User");
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] member read failed:" << e.what();
    }
    co_return members;
}

// --- event writes -------------------------------------------------------------------------------

QCoro::Task<void> CalendarDataSource::createFullEvent(CreateEvent event, QList<EventAlert> alerts,
                                                      QList<EventUser> users,
                                                      std::optional<EventRecurrence> recurrence) {
    return runCreate(*this, std::move(event), std::move(alerts), std::move(users), std::move(recurrence));
}

QCoro::Task<void> CalendarDataSource::runCreate(CalendarDataSource self, CreateEvent event, QList<EventAlert> alerts,
                                                QList<EventUser> users, std::optional<EventRecurrence> recurrence) {
    SupabaseClient *client = self.client();
    // Keyed by the ids the form keeps: sending the same create again after a later step failed or
    // an answer was lost stores each row once.
    co_await insertOnce(client, kEvents, eventRow(event));
    // Members, alerts and rule refer to the event by its id, so they follow it. A member row is
    // identified by the pair of event and user, which is why that pair is passed as the key here.
    if (!users.isEmpty()) co_await insertOnce(client, kEventUsers, memberRows(users), u"event_id,user_id"_s);
    if (!alerts.isEmpty()) co_await insertOnce(client, kAlerts, alertRows(alerts));
    if (recurrence) {
        // The rule does not go through insertOnce() like the others, so older rules of the event
        // are removed first: repeating the create after a lost answer ends with one rule, not two.
        co_await client->from(kRules).delete_().eq(u"event_id"_s, event.id()).execute();
        co_await client->from(kRules).insert(ruleRow(*recurrence)).execute();
    }
}

QCoro::Task<void> CalendarDataSource::updateFullEvent(CreateEvent event, QList<EventAlert> alerts,
                                                      QList<EventUser> users,
                                                      std::optional<EventRecurrence> recurrence) {
    return runUpdate(*this, std::move(event), std::move(alerts), std::move(users), std::move(recurrence));
}

QCoro::Task<void> CalendarDataSource::runUpdate(CalendarDataSource self, CreateEvent event, QList<EventAlert> alerts,
                                                QList<EventUser> users, std::optional<EventRecurrence> recurrence) {
    SupabaseClient *client = self.client();
    const QString id = event.id();
    // Comes first because it throws when the event row cannot be reached; members, alerts and rule
    // are then left untouched.
    co_await patchOne(self, kEvents, id, eventPatch(event));

    // Members: add the new ones, then remove those no longer listed.
    QStringList memberIds;
    for (const auto &user : users) memberIds.append(user.userId());
    if (!users.isEmpty()) {
        // Adding before removing means that a failure in between leaves too many members rather
        // than too few. With A and B stored and B and C listed, the upsert gives A, B and C, and
        // the delete of everyone not in (B, C) then leaves B and C.
        co_await client->from(kEventUsers).upsert(memberRows(users), u"event_id,user_id"_s, true).execute();
        co_await client->from(kEventUsers)
            .delete_()
            .eq(u"event_id"_s, id)
            .not_(PostgrestFilter::inList(u"user_id"_s, textArray(memberIds)))
            .execute();
    } else {
        // An empty list is an instruction, not a missing value: it removes all members of the
        // event. The same holds for the alerts and, when no rule is passed, for the rule.
        co_await client->from(kEventUsers).delete_().eq(u"event_id"_s, id).execute();
    }

    // Alerts: store the new rows, then remove the others.
    QStringList alertIds;
    for (const auto &alert : alerts) alertIds.append(alert.id());
    if (!alerts.isEmpty()) {
        co_await client->from(kAlerts).upsert(alertRows(alerts)).execute();
        co_await client->from(kAlerts)
            .delete_()
            .eq(u"event_id"_s, id)
            .not_(PostgrestFilter::inList(u"id"_s, textArray(alertIds)))
            .execute();
    } else {
        co_await client->from(kAlerts).delete_().eq(u"event_id"_s, id).execute();
    }

    // Rule: store the new one, then remove the older rows.
    if (recurrence) {
        // The insert asks for the id of the new row, which sets it apart from the event's older
        // rules. The delete spares that id, so a failure between the two steps does not leave the
        // event without a rule.
        const QJsonArray stored = co_await client->from(kRules).insert(ruleRow(*recurrence)).select(u"id"_s).rows();
        co_await client->from(kRules)
            .delete_()
            .eq(u"event_id"_s, id)
            .not_(PostgrestFilter::inList(u"id"_s, textArray(idsOf(stored))))
            .execute();
    } else {
        co_await client->from(kRules).delete_().eq(u"event_id"_s, id).execute();
    }
}

QCoro::Task<void> CalendarDataSource::deleteEvent(QString eventId, std::optional<EventRecurrence> recurrenceInfo,
                                                  bool isOriginalOccurrence, std::optional<RecurrenceDeleteMode> mode,
                                                  Timestamp occurrenceStart) {
    return runDelete(*this, std::move(eventId), std::move(recurrenceInfo), isOriginalOccurrence, mode,
                     occurrenceStart);
}

QCoro::Task<void> CalendarDataSource::runDelete(CalendarDataSource self, QString eventId,
                                                std::optional<EventRecurrence> recurrenceInfo,
                                                bool isOriginalOccurrence, std::optional<RecurrenceDeleteMode> mode,
                                                Timestamp occurrenceStart) {
    SupabaseClient *client = self.client();
    // Only a scoped delete needs the rule. When the lookup finds none either, there is no series
    // to split, and the call goes on to the end of the method, which deletes the event as a whole.
    if (mode && *mode != RecurrenceDeleteMode::allEvents && !recurrenceInfo) {
        // A scoped delete without the rule at hand: look it up rather than delete the whole series.
        const auto row = co_await client->from(kRules).select(u"*"_s).eq(u"event_id"_s, eventId).limit(1).rows();
        if (!row.isEmpty()) recurrenceInfo = EventRecurrence::fromRuleRow(row.first().toObject());
    }
    if (recurrenceInfo && mode) {
        // One occurrence is taken out by an exception row; the event and its rule stay as they are
        // for the others.
        if (*mode == RecurrenceDeleteMode::thisEventOnly) {
            co_await client->from(kExceptions).insert(exceptionRow(eventId, occurrenceStart)).execute();
            co_return;
        }
        // For a daily series from 1 March, deleting from the occurrence of 10 March 09:00 UTC
        // onwards sets the rule's end to 9 March 09:00 UTC, so 1 to 9 March remain. From the
        // original occurrence no earlier day would remain, so that case falls through to deleting
        // the whole event.
        if (*mode == RecurrenceDeleteMode::thisAndFutureEvents && !isOriginalOccurrence) {
            // The rule's end is the last day on which it repeats: the day before this occurrence.
            co_await patchOne(self, kRules, eventId,
                              ruleEndPatch(occurrenceStart.toUtc().addMicroseconds(-kMicrosPerDay)));
            co_return;
        }
    }
    // Reached with no mode, with all events chosen, for an event without a rule, and for
    // this-and-future from the original occurrence. The stamp goes on the event row alone, not on
    // its members, alerts or rule.
    co_await patchOne(self, kEvents, eventId, deletedNow());
}

// An update that must reach its row: one the caller may not see (or that is gone) changes
// nothing without any error from the backend, so that case is an error here.
QCoro::Task<void> CalendarDataSource::patchOne(CalendarDataSource self, QString table, QString id, QJsonObject patch) {
    // Rules are addressed by the event they belong to, so callers pass the event's id for that
    // table and the row's own id for the others.
    const QString key = table == kRules ? u"event_id"_s : u"id"_s;
    // Selecting the key makes the backend return the rows it changed, which is how a filter that
    // matched nothing is noticed.
    const QJsonArray rows = co_await self.client()->from(table).update(patch).eq(key, id).select(key).rows();
    if (rows.isEmpty()) throw Exception(u"%1 %2 was not found"_s.arg(table, id));
}

// --- labels -------------------------------------------------------------------------------------

QCoro::Task<std::optional<EventColor>> CalendarDataSource::createEventColor(EventColor eventColor) {
    return runCreateColor(*this, std::move(eventColor));
}

QCoro::Task<std::optional<EventColor>> CalendarDataSource::runCreateColor(CalendarDataSource self,
                                                                          EventColor eventColor) {
    std::optional<EventColor> stored;
    try {
        const QJsonObject row = co_await insertOnceReturning(self.client(), kColors, colorRow(eventColor));
        // Read from the returned row, not from the label passed in. An answer that cannot be read
        // also ends in the handler and gives nothing, even though the insert itself went through.
        stored = EventColor::fromJson(row);
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] label create failed:" << e.what();
    }
    co_return stored;
}

QCoro::Task<bool> CalendarDataSource::updateEventColor(EventColor eventColor) {
    return runUpdateColor(*this, std::move(eventColor));
}

QCoro::Task<bool> CalendarDataSource::runUpdateColor(CalendarDataSource self, EventColor eventColor) {
    bool ok = true;
    try {
        // patchOne() throws when no row was changed, so a label that is gone or not visible gives
        // false just like a failed request.
        co_await patchOne(self, kColors, eventColor.id(), colorRow(eventColor));
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] label update failed:" << e.what();
        ok = false;
    }
    co_return ok;
}

QCoro::Task<bool> CalendarDataSource::deleteEventColor(QString id) { return runDeleteColor(*this, std::move(id)); }

QCoro::Task<bool> CalendarDataSource::runDeleteColor(CalendarDataSource self, QString id) {
    bool ok = true;
    try {
        // Stamps the label instead of removing it; events that use it are not changed here.
        co_await patchOne(self, kColors, id, deletedNow());
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] label delete failed:" << e.what();
        ok = false;
    }
    co_return ok;
}

QCoro::Task<bool> CalendarDataSource::updateEventColorSortOrder(QStringList ids) {
    return runReorderColors(*this, std::move(ids));
}

QCoro::Task<bool> CalendarDataSource::runReorderColors(CalendarDataSource self, QStringList ids) {
    bool ok = true;
    try {
        // The position in the list becomes the sort order, counted from 0, with one request per
        // label. When the third of five fails, the first two already have positions 0 and 1, the
        // rest keep their old ones, and the result is false. An empty list sends nothing and gives
        // true.
        for (int i = 0; i < ids.size(); ++i) co_await patchOne(self, kColors, ids.at(i), sortOrderPatch(i));
    } catch (const std::exception &e) {
        qCWarning(lcCalendar) << "[CalendarDataSource] label reorder stopped:" << e.what();
        ok = false;
    }
    co_return ok;
}

} // namespace kivelo
