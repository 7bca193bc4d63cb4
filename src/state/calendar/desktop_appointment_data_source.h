#pragma once

#include "data/calendar_data_source.h"
#include "data/preferences_service.h"
#include "model/core/calendar/event.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kivelo {

// What the calendar view shows, independent of any widget: the group's events of every range
// visited so far (holidays included), filtered by the page's hidden colours and members, without
// duplicate occurrences. The view hears of changes through appointmentsRemoved/appointmentsAdded
// (every change replaces the whole shown list) and reads each appointment's values with the
// static helpers below; a page adapts this to its view's own appointment interface.
//
// A load replaces what was held for its range widened by a day on each side and keeps the other
// ranges. A load for another group than the one held first drops everything held, and a failed
// load drops what was held for its range (so nothing stale is shown as current) and reports the
// failure through loadFailed / lastError until the next successful load.
class DesktopAppointmentDataSource : public QObject {
    Q_OBJECT

public:
    // What the page's settings give: hidden colours and members, the holidays of the chosen
    // countries as events, and whether the page has gone (then nothing is shown or announced).
    struct PageHooks {
        std::function<QStringList()> hiddenColors;
        std::function<QStringList()> hiddenMemberIds;
        std::function<QCoro::Task<QList<Event>>(Timestamp, Timestamp)> holidayEvents;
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

    const QList<Event> &shownEvents() const { return _shown; }
    const QList<Event> &loadedEvents() const { return _loaded; }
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
    static QList<Event> deduplicated(const QList<Event> &events);
    static QList<Event> filtered(const QList<Event> &events, const QStringList &hiddenColors,
                                 const QStringList &hiddenMemberIds);
    static QList<Event> eventsOnDay(const QList<Event> &events, const QDate &day);
    // `held` with what lies in the range's window replaced by `fresh`.
    static QList<Event> merged(const QList<Event> &held, const QList<Event> &fresh, const Timestamp &start,
                               const Timestamp &end);

signals:
    void appointmentsRemoved(const QList<kivelo::Event> &events);
    void appointmentsAdded(const QList<kivelo::Event> &events);
    void loadFailed(const QString &message);
    void changed();

private:
    static QCoro::Task<void> runLoad(DesktopAppointmentDataSource *self, Timestamp start, Timestamp end);
    void updateAppointments(const QList<Event> &events);
    void dropAll();

    std::shared_ptr<CalendarDataSource> _source;
    PageHooks _hooks;
    PreferencesService _preferences;
    QList<Event> _loaded;
    QList<Event> _shown;
    std::optional<Timestamp> _lastStart;
    std::optional<Timestamp> _lastEnd;
    std::optional<QString> _groupId;
    std::optional<QString> _lastError;
    quint64 _revision = 0;
};

} // namespace kivelo
