#pragma once

#include "data/calendar_data_source.h"
#include "data/preferences_service.h"
#include "model/core/calendar/event.h"

#include <QColor>
#include <QDate>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kivelo {

// What the calendar view shows, independent of any widget: the group's events of every range
// visited so far (holidays included), filtered by the page's hidden colours and members, without
// duplicate occurrences. The view reads the shown events by day (`daysTouching`) and each
// appointment's values with the static helpers below; a page adapts this to its view's own
// appointment interface.
//
// A load replaces what was held for its range widened by a day on each side and keeps the other
// ranges. A load for another group than the one held first drops everything held, and a failed
// load drops what was held for its range (so nothing stale is shown as current) and reports the
// failure through loadFailed / lastError until the next successful load.
//
// Events are held by the local day their occurrence starts on, so a load, its filtering and its
// de-duplication touch only the days of its own range, however many months were visited before:
// an occurrence (an event id and a start) always falls on the same day, so the same occurrence
// from two loads meets itself there. An event reaching over several days is held on its first
// day and found from the later ones through the day's reach. A change announces the shown
// events of the days it touched as removed and added again (appointmentsRemoved/Added), then
// `changed`; each changed day gets a new revision, so a reader can keep what it built for the
// others.
class DesktopAppointmentDataSource : public QObject {
    Q_OBJECT

public:
    // What the page's settings give: hidden colours and members, the holidays of the chosen
    // countries as events, and whether the page has gone (then nothing is shown or announced).
    struct PageHooks {
        std::function<QStringList()> hiddenColors;
        std::function<QStringList()> hiddenMemberIds;
        std::function<QCoro::Task<QList<Event>>(Timestamp, Timestamp)> holidayEvents;
        // Whether the page already knows which holidays it shows (its settings are read); until
        // then they are asked for after the events. Unset: known.
        std::function<bool()> holidaysKnown;
        std::function<bool()> pageDisposed;
    };

    DesktopAppointmentDataSource(std::shared_ptr<CalendarDataSource> source, PageHooks hooks,
                                 PreferencesService preferences = {}, QObject *parent = nullptr);

    QCoro::Task<void> loadData(Timestamp start, Timestamp end);
    // The view's request for more: loads, then always announces an (empty) addition so its
    // loading indicator ends.
    QCoro::Task<void> handleLoadMore(Timestamp start, Timestamp end);
    // Loads the last loaded range again; nothing before the first load.
    QCoro::Task<void> reset();
    void changedFilter();
    // Drops every occurrence of the event (already deleted in the backend by the caller).
    void deleteEvent(const QString &id);
    // The shown events that fall on the local day of `date`, in shown order. An end at exactly
    // midnight (after the start) ends the day before.
    QList<Event> getEventsForDate(const QDate &day) const;

    // The events held for one local day: those whose occurrence starts on it.
    struct Day {
        QList<Event> loaded; // as loaded, holidays included
        QList<Event> shown;  // `loaded` without what the filters hide
        // The last local day a shown event of this day reaches (the day itself at least).
        qint64 reachesTo = 0;
        // Moves whenever `shown` changes; never the same for two days nor twice for one.
        quint64 revision = 0;
    };
    using Days = std::map<qint64, Day>; // by the Julian day number

    // The held days with a shown event on any day from `first` to `last`, in day order: the days
    // themselves and earlier days whose events reach into them.
    std::vector<std::pair<qint64, const Day *>> daysTouching(const QDate &first, const QDate &last) const;
    const Days &days() const { return _days; }
    // The whole lists, day by day: they are put together for each call.
    QList<Event> shownEvents() const;
    QList<Event> loadedEvents() const;
    const std::optional<QString> &lastError() const { return _lastError; }
    // Counts every change of the shown list or the error.
    quint64 revision() const { return _revision; }

    // The per-appointment values for the view.
    static Timestamp appointmentStart(const Event &event);
    static Timestamp appointmentEnd(const Event &event);
    // The title with U+FEFF between each two user-perceived characters.
    static QString appointmentSubject(const QString &title);
    // The event's colour code; opaque green for an empty or unreadable code.
    static QColor appointmentColor(const Event &event);
    static QStringList appointmentResourceIds(const Event &event);

    // The list steps, public for the table tests.
    static QList<Event> filtered(const QList<Event> &events, const QStringList &hiddenColors,
                                 const QStringList &hiddenMemberIds);
    static QList<Event> eventsOnDay(const QList<Event> &events, const QDate &day);

signals:
    void appointmentsRemoved(const QList<kivelo::Event> &events);
    void appointmentsAdded(const QList<kivelo::Event> &events);
    void loadFailed(const QString &message);
    void changed();

private:
    struct Filter;
    struct PreparedDay;

    static std::map<qint64, PreparedDay> prepare(const QList<Event> &fresh, const Filter &filter);
    static QCoro::Task<void> runLoad(DesktopAppointmentDataSource *self, Timestamp start, Timestamp end);
    Filter currentFilter() const;
    // `fresh` (filtered with `preparedWith`) put in place of what was held between start and end,
    // each widened by a day.
    void replaceRange(std::map<qint64, PreparedDay> fresh, const Timestamp &start, const Timestamp &end,
                      const Filter &preparedWith);
    // Shows the days whose keys are given again from what they hold, drops the emptied ones and
    // announces the change.
    // `released`: lists given up on the way, let go off the window's thread; `ready`: days whose
    // shown list was already worked out.
    void showDays(const std::vector<qint64> &keys, const Filter &filter, QList<QList<Event>> released = {},
                  std::map<qint64, PreparedDay> ready = {});
    void dropAll();

    std::shared_ptr<CalendarDataSource> _source;
    PageHooks _hooks;
    PreferencesService _preferences;
    Days _days;
    quint64 _nextDayRevision = 1;
    // Finished once the last load that finished reading has been applied.
    QFuture<void> _lastTurn;
    std::optional<Timestamp> _lastStart;
    std::optional<Timestamp> _lastEnd;
    std::optional<QString> _groupId;
    std::optional<QString> _lastError;
    quint64 _revision = 0;
};

} // namespace kivelo
