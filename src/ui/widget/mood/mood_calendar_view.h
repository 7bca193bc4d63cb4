#pragma once

#include "model/core/account/user.h"
#include "reactive/reactive.h"

#include <QHash>
#include <QWidget>

class QLabel;

namespace kivelo {

class AvatarImage;
class CalendarController;
class CalendarView;
class MoodCalendarDataSource;

// The group's moods of the selected month as a timeline: one row per member, each mood drawn as
// its picture on its day (each member's latest of the month ringed). A mood opens its detail; an
// empty day opens the form for the signed-in member on that day.
class MoodCalendarView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinRowHeight = 48;
    static constexpr int kMaxRowHeight = 80;
    // Rows shown at once and their height for `count` members in `height` pixels of rows.
    static int rowCount(int members) { return std::clamp(members, 1, 10); }
    static int rowHeight(int members, int height) { return std::clamp(height / rowCount(members), kMinRowHeight, kMaxRowHeight); }

    MoodCalendarView(ProviderContainer &container, QWidget *parent = nullptr);

    CalendarView *calendar() const { return _calendar; }
    // "Failed to load" above the timeline while the month or the members could not be read and
    // nothing read before stands in for them.
    QLabel *failureLine() const { return _failure; }
    MoodCalendarDataSource *source() const { return _source; }
    // The avatar that a member's row header draws (none for an id of no loaded member).
    AvatarImage *avatarOf(const QString &memberId) const { return _avatars.value(memberId); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void updateRowHeight();
    void updateAvatars(const QList<User> &members);

    WidgetRef _ref;
    CalendarController *_controller;
    CalendarView *_calendar;
    MoodCalendarDataSource *_source;
    QLabel *_failure;
    // One hidden avatar per member: it fetches and caches the picture; the row header paints it.
    QHash<QString, AvatarImage *> _avatars;
};

} // namespace kivelo
