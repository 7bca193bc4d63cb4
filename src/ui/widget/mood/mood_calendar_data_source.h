#pragma once

#include "model/core/account/user.h"
#include "model/core/mood/daily_mood.h"
#include "widgets/calendar/calendar_view_source.h"

#include <QHash>
#include <QList>

namespace kivelo {

// Feeds the member timeline: one row per member of the group and each shown mood as an
// appointment in its author's row, on its local day. A mood ends at 23:59 of its day (before its
// start when it was recorded in that last minute; the view draws it from its start). The page hands it the month's moods as the mood values hold them, so a write
// anywhere shows here as in the other views.
class MoodCalendarDataSource : public CalendarViewSource {
    Q_OBJECT

public:
    using CalendarViewSource::CalendarViewSource;

    // One resource (timeline row) per member, in the members' order; the view is reset.
    void setMemberResources(const QList<User> &members);
    // The moods to show (already filtered by the privacy rule); the view is reset.
    void setMoods(const QList<DailyMood> &moods);

    const QList<User> &members() const { return _members; }
    const QList<DailyMood> &moods() const { return _moods; }
    // The shown mood with this id, or null.
    const DailyMood *moodById(const QString &id) const;
    // Of a cell's appointments (one member's day), the mood the day shows (mood_rules::facePerDay),
    // or null when none of them is a shown mood.
    const DailyMood *dayFace(const QList<CalendarAppointment> &cell) const;
    // Each member's latest shown mood.
    const QHash<QString, DailyMood> &getLatestMoodsPerUser() const { return _latest; }

    static CalendarAppointment appointmentOf(const DailyMood &mood);

    QList<CalendarAppointment> appointments(const QDate &first, const QDate &last) const override;
    QList<CalendarResource> resources() const override;
    void handleLoadMore(const QDate &first, const QDate &last) override;

private:
    QList<User> _members;
    QList<DailyMood> _moods;
    QHash<QString, DailyMood> _latest;
    QHash<QString, qsizetype> _index;
    QList<CalendarAppointment> _appointments; // one per mood, in the moods' order
};

} // namespace kivelo
