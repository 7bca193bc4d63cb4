#pragma once

#include "model/core/account/user.h"
#include "model/core/chore/chore.h"
#include "model/core/chore/chore_schedule.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;

namespace kivelo {

// The rules the chore screens share, as plain functions so they can be checked without a screen.
namespace ChoreView {

// A category colour text: the first "#" dropped, "FF" put in front, read as hexadecimal; the low 32
// bits are alpha, red, green, blue. Six digits give an opaque colour, eight keep their own alpha;
// none, empty or anything not hexadecimal give none.
std::optional<QColor> parseColor(const std::optional<QString> &text);

// The task tab's order of today's chores: open before done, then by time (no hour counts as 99,
// no minute as 0), so untimed chores follow the timed ones of their group.
int timeRank(const Chore &chore);
QList<Chore> sortedToday(QList<Chore> chores);
// The pending chores due before `today` (their order kept).
QList<Chore> overdue(const QList<Chore> &pending, const QDate &today);

struct Summary {
    int done = 0;
    int total = 0;
    int points = 0;
};
Summary summarize(const QList<Chore> &today);

// Who the completion dialog starts with: everyone shown for a chore assigned to all, the assignees
// (collaborative) for two or more, the one assignee, else the first shown member.
struct Selection {
    QStringList memberIds;
    bool collaborative = false;
};
Selection preselect(const Chore &chore, const QList<User> &shownMembers);
// A tap on a member tile and the collaborative switch.
Selection tapMember(Selection selection, const QString &memberId);
Selection setCollaborative(Selection selection, bool on);
// Each doer's share: the points split evenly (rounded down) in collaborative mode with at least one
// doer, otherwise all of them.
int sharePoints(int points, const Selection &selection);

// The duty tab's recurrence text of a schedule.
QString recurrenceLabel(const ChoreSchedule &schedule);
// The duty tab's relative week text ("This Week", "2 weeks ago", …).
QString relativeWeekLabel(int offset);
// The Monday of the week `offset` weeks from the one holding `today`.
QDate weekStart(const QDate &today, int offset);
// "M/d - M/d" of a week from its Monday.
QString weekRange(const QDate &monday);

// The by-person view: chores by assignee id (a chore with several assignees in each list), and the
// chores without assignees.
struct ByPerson {
    QHash<QString, QList<Chore>> byMember;
    QList<Chore> unassigned;
};
ByPerson groupByPerson(const QList<Chore> &chores);

// The by-chore view: groups by schedule id in order of first appearance, and the chores without one.
struct ScheduleGroup {
    QString scheduleId;
    QList<Chore> chores;
};
struct ByChore {
    QList<ScheduleGroup> groups;
    QList<Chore> others;
};
ByChore groupBySchedule(const QList<Chore> &chores);

// The by-date view: seven buckets, Monday first, by the due date's weekday.
QList<QList<Chore>> groupByWeekday(const QList<Chore> &chores);

// The number of done chores.
int doneCount(const QList<Chore> &chores);
// The points of the done chores.
int donePoints(const QList<Chore> &chores);

// The short ("Mon") and full ("Monday") localized name of weekday 1 (Monday) to 7; empty outside.
QString shortDayName(int weekday);
QString fullDayName(int weekday);

// Keeps a label's text at the leading edge whatever script it is in (a Latin title in a right-to-left
// page still starts next to its mark), vertically centred.
void alignLeading(QLabel *label);

// A member's name, or "?" without one.
QString memberName(const std::optional<User> &member);

} // namespace ChoreView

} // namespace kivelo
