#pragma once

#include "model/core/calendar/event.h"
#include "widgets/calendar/calendar_view_source.h"

#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace kivelo {

class DesktopAppointmentDataSource;

// Feeds the calendar view from the page's appointment data source: the view asks for the shown
// days, the data source loads by range. Every change of the data source's shown list reaches the
// view as one reset, after the list is complete, so the view never draws a half-replaced list.
// Appointments are built per held day and kept until that day changes: a load rebuilds the days
// of its own range, and a request looks only at the days it touches. When a change brings many
// appointments for the days on show, or the view asks for days holding many that are not built
// yet, they are built on a worker, and the answer for the days on show is put together there
// too; the days keep what they showed until then (nothing, when never built), a reset follows,
// and the load counts as finished only once they are in.
class CalendarPageViewSource : public CalendarViewSource {
    Q_OBJECT

public:
    explicit CalendarPageViewSource(std::shared_ptr<DesktopAppointmentDataSource> events,
                                    QObject *parent = nullptr);
    ~CalendarPageViewSource() override;

    QList<CalendarAppointment> appointments(const QDate &first, const QDate &last) const override;
    void handleLoadMore(const QDate &first, const QDate &last) override;

    // The event an appointment handed out by this source stands for; none for other appointments.
    static std::optional<Event> eventIn(const CalendarAppointment &appointment);
    // The same without a copy, for painting (a busy day's cell looks at hundreds): valid while the
    // appointment is.
    static const Event *eventOf(const CalendarAppointment &appointment);

    DesktopAppointmentDataSource *events() const { return _events.get(); }

private:
    // One held day's shown events as appointments, with the first and last day each is drawn on.
    struct BuiltDay {
        quint64 revision = 0;
        QList<CalendarAppointment> all;
        QList<QDate> firstDays;
        QList<QDate> lastDays;
    };

    struct PendingDay {
        qint64 key;
        quint64 revision;
        QList<Event> shown;
    };

    // The days asked for last, put together on a worker with the days it builds.
    struct Answer {
        QDate first;
        QDate last;
        std::vector<std::pair<qint64, quint64>> days; // key and revision of each day it holds, in order
        QList<CalendarAppointment> appointments;
    };

    static BuiltDay build(const QList<Event> &shown, quint64 revision);
    // Appends the day's appointments drawn on any day from `first` to `last`.
    static void appendTouching(QList<CalendarAppointment> &out, const BuiltDay &day, const QDate &first,
                               const QDate &last);
    // Whether `answer` still holds what the days asked for show now.
    bool answerIsCurrent(const Answer &answer) const;
    // After a change of the data source: lets go of what was built for days that changed or went
    // and builds the days on show again, here or on a worker.
    void eventsChanged();
    // Marks the days as being built and builds them on a worker; a reset follows.
    void buildLater(std::vector<PendingDay> days) const;
    static QCoro::Task<void> buildElsewhere(CalendarPageViewSource *self, std::vector<PendingDay> days,
                                            std::vector<std::pair<qint64, BuiltDay>> held, Answer answer,
                                            quint64 generation);
    // Finished once no appointments are being built on a worker.
    QFuture<void> appointmentsBuilt() const;

    friend QCoro::Task<void> loadRangeOf(CalendarPageViewSource *, DesktopAppointmentDataSource *, Timestamp,
                                         Timestamp);

    std::shared_ptr<DesktopAppointmentDataSource> _events;
    mutable QHash<qint64, BuiltDay> _built; // by the data source's day key
    // The days the view asked for last.
    mutable QDate _askedFirst;
    mutable QDate _askedLast;
    // The last answer, handed out again while neither the days asked for nor what is built for
    // them changed (the view asks again when its load finishes).
    quint64 _changes = 0;
    mutable quint64 _answerChanges = ~quint64(0);
    mutable QList<CalendarAppointment> _answer;
    // Days being built on a worker: until then they show what was built for them before.
    mutable QSet<qint64> _stale;
    // The answer for the days asked for is put together on a worker (they were not asked before
    // and hold many appointments): until then they show none.
    mutable bool _answerOnItsWay = false;
    mutable quint64 _buildGeneration = 0;
    mutable std::shared_ptr<QPromise<void>> _building;
};

} // namespace kivelo
