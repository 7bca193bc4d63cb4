/*
 * Turns chores, schedules and members into what the chore screens show: orderings, groups, sums,
 * labels and the choice of doers. The functions keep no state between calls and hand back new
 * values; alignLeading is the one that changes its argument. For completing a chore, preselect
 * makes a Selection, tapMember and setCollaborative return changed copies of it, and sharePoints
 * reads the result. Rules about days go through dueDay. Localized texts are looked up during the
 * call, so a label made before a language change has to be asked for again.
 */
#include "ui/widget/chore/chore_view_logic.h"

#include "i18n/locale_settings.h"

#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cctype>

namespace kivelo::ChoreView {

using namespace Qt::StringLiterals;

namespace {

// Converted to local time before the date is taken, so overdue and groupByWeekday count by the
// user's calendar: 23:00 UTC on a Monday is already Tuesday at UTC+2.
QDate dueDay(const Chore &chore) { return chore.dueDate().toLocal().date(); }

} // namespace

std::optional<QColor> parseColor(const std::optional<QString> &text) {
    if (!text || text->isEmpty()) return std::nullopt;
    QString digits = *text;
    const qsizetype hash = digits.indexOf(u'#');
    if (hash >= 0) digits.remove(hash, 1);
    // "#3366CC" becomes FF3366CC, which is opaque. An eight-digit "803366CC" becomes FF803366CC,
    // and the 32-bit mask below cuts the added FF off again, leaving alpha 80.
    digits.prepend(u"FF"_s);
    // Only hexadecimal digits: a sign or blank would otherwise be read as part of the number.
    if (digits.size() > 18) return std::nullopt;
    for (const QChar ch : digits) {
        if (!isxdigit(ch.toLatin1()) || ch.unicode() > 0x7f) return std::nullopt;
    }
    // Sixteen hexadecimal digits fill 64 bits, so more than fourteen digits after the prefix
    // overflow; ok is then false and the text gives no colour.
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok) return std::nullopt;
    const auto argb = static_cast<quint32>(value & 0xFFFFFFFFull);
    return QColor::fromRgba(argb);
}

// Minutes since midnight: 08:30 gives 510. Without an hour the rank is at least 99 * 60 = 5940,
// far above the 1439 of 23:59.
int timeRank(const Chore &chore) { return chore.scheduledHour().value_or(99) * 60 + chore.scheduledMinute().value_or(0); }

QList<Chore> sortedToday(QList<Chore> chores) {
    // Stable, so chores with the same done state and rank, such as several untimed ones, stay in
    // the order they came in.
    std::stable_sort(chores.begin(), chores.end(), [](const Chore &a, const Chore &b) {
        const bool aDone = a.status() == ChoreStatus::done;
        const bool bDone = b.status() == ChoreStatus::done;
        // True when b is the done one, which puts the open chore first; the time decides only
        // between two chores on the same side.
        if (aDone != bDone) return bDone;
        return timeRank(a) < timeRank(b);
    });
    return chores;
}

QList<Chore> overdue(const QList<Chore> &pending, const QDate &today) {
    QList<Chore> out;
    for (const Chore &chore : pending) {
        // The status is tested here too, so a list that also holds finished chores gives the same
        // result. The comparison is strict: a chore due today is not overdue.
        if (chore.status() == ChoreStatus::pending && dueDay(chore) < today) out.append(chore);
    }
    return out;
}

Summary summarize(const QList<Chore> &today) {
    Summary s;
    // The total takes in chores of every status, while done and points grow just for the finished
    // ones.
    s.total = static_cast<int>(today.size());
    for (const Chore &chore : today) {
        if (chore.status() != ChoreStatus::done) continue;
        ++s.done;
        s.points += chore.points();
    }
    return s;
}

Selection preselect(const Chore &chore, const QList<User> &shownMembers) {
    Selection s;
    // Tested first, so a chore assigned to all ignores its own assignee list and takes the members
    // shown.
    if (chore.assignedToAll()) {
        for (const User &member : shownMembers) s.memberIds.append(member.id());
        s.collaborative = true;
    } else if (chore.assignees().size() >= 2) {
        for (const ChoreAssignee &assignee : chore.assignees()) s.memberIds.append(assignee.userId());
        s.collaborative = true;
    } else if (chore.assignees().size() == 1) {
        s.memberIds.append(chore.assignees().first().userId());
    } else if (!shownMembers.isEmpty()) {
        // With no assignee and no member shown, the selection stays empty and not collaborative.
        s.memberIds.append(shownMembers.first().id());
    }
    return s;
}

Selection tapMember(Selection selection, const QString &memberId) {
    // Outside collaborative mode a tap replaces the choice, so tapping the chosen member keeps
    // them chosen. In collaborative mode a tap toggles, and taking out the last member leaves an
    // empty selection.
    if (!selection.collaborative) {
        selection.memberIds = {memberId};
    } else if (selection.memberIds.contains(memberId)) {
        selection.memberIds.removeAll(memberId);
    } else {
        selection.memberIds.append(memberId);
    }
    return selection;
}

Selection setCollaborative(Selection selection, bool on) {
    selection.collaborative = on;
    // The first id in the list is kept, which restores the rule of at most one doer outside
    // collaborative mode. Switching the mode on leaves the ids as they are.
    if (!on && selection.memberIds.size() > 1) selection.memberIds = {selection.memberIds.first()};
    return selection;
}

int sharePoints(int points, const Selection &selection) {
    // An empty selection returns here, which also keeps the division below from dividing by zero.
    // 10 points for 3 doers give 3 each; -10 gives -((10 + 2) / 3) = -4, where plain integer
    // division would stop at -3.
    if (!selection.collaborative || selection.memberIds.isEmpty()) return points;
    const auto count = static_cast<int>(selection.memberIds.size());
    // Rounded down also for negative points, as the backend credits them.
    return points >= 0 ? points / count : -((-points + count - 1) / count);
}

QString shortDayName(int weekday) {
    const auto d = t().chore().dayShort();
    switch (weekday) {
    case 1: return d.mon();
    case 2: return d.tue();
    case 3: return d.wed();
    case 4: return d.thu();
    case 5: return d.fri();
    case 6: return d.sat();
    case 7: return d.sun();
    default: return {};
    }
}

QString fullDayName(int weekday) {
    const auto d = t().chore().day();
    switch (weekday) {
    case 1: return d.monday();
    case 2: return d.tuesday();
    case 3: return d.wednesday();
    case 4: return d.thursday();
    case 5: return d.friday();
    case 6: return d.saturday();
    case 7: return d.sunday();
    default: return {};
    }
}

QString recurrenceLabel(const ChoreSchedule &schedule) {
    const auto r = t().chore().recurrence();
    switch (schedule.recurrenceType()) {
    case ChoreRecurrenceType::daily:
        return schedule.recurrenceInterval() == 1 ? r.daily() : r.everyNDays(schedule.recurrenceInterval());
    case ChoreRecurrenceType::weekly: {
        if (schedule.weeklyDays().isEmpty()) return r.weekly();
        QStringList names;
        // A day number outside 1 to 7 has no name; it is shown as its number.
        for (const int day : schedule.weeklyDays()) {
            // An empty name is how shortDayName reports a number outside the week.
            const QString name = shortDayName(day);
            names.append(name.isEmpty() ? QString::number(day) : name);
        }
        return r.weeklyDays(names.join(u", "_s));
    }
    case ChoreRecurrenceType::monthly: {
        if (schedule.monthlyDays().isEmpty()) return r.monthly();
        QStringList days;
        for (const int day : schedule.monthlyDays()) days.append(QString::number(day));
        return r.monthlyDays(days.join(u", "_s));
    }
    }
    return {};
}

QString relativeWeekLabel(int offset) {
    const auto c = t().chore();
    if (offset == 0) return c.thisWeek();
    if (offset == -1) return c.lastWeek();
    if (offset == 1) return c.nextWeek();
    // The sign is dropped for past weeks, so an offset of -3 passes 3 to the text.
    return offset < 0 ? c.weeksAgo(-offset) : c.weeksLater(offset);
}

// dayOfWeek is 1 on Monday. For a Wednesday and offset -1 the shift is -(3 - 1) - 7 = -9 days, the
// Monday of the week before.
QDate weekStart(const QDate &today, int offset) { return today.addDays(-(today.dayOfWeek() - 1) + 7LL * offset); }

QString weekRange(const QDate &monday) {
    const QDate sunday = monday.addDays(6);
    // Month and day come from both ends, so a week may cross a month or year: Monday 29 December
    // gives "12/29 - 1/4".
    return u"%1/%2 - %3/%4"_s.arg(monday.month()).arg(monday.day()).arg(sunday.month()).arg(sunday.day());
}

ByPerson groupByPerson(const QList<Chore> &chores) {
    ByPerson out;
    for (const Chore &chore : chores) {
        if (chore.assignees().isEmpty()) {
            out.unassigned.append(chore);
            continue;
        }
        // A chore with two assignees is copied into both lists, so adding up the members' lists
        // counts it twice.
        for (const ChoreAssignee &assignee : chore.assignees()) out.byMember[assignee.userId()].append(chore);
    }
    return out;
}

ByChore groupBySchedule(const QList<Chore> &chores) {
    ByChore out;
    // Maps a schedule id to its position in out.groups. The list keeps the order of first
    // appearance, which a hash would lose, and a position stays right when append moves the groups
    // in memory.
    QHash<QString, qsizetype> index;
    for (const Chore &chore : chores) {
        if (!chore.scheduleId()) {
            out.others.append(chore);
            continue;
        }
        const QString &id = *chore.scheduleId();
        auto it = index.find(id);
        if (it == index.end()) {
            it = index.insert(id, out.groups.size());
            out.groups.append({id, {}});
        }
        out.groups[*it].chores.append(chore);
    }
    return out;
}

QList<QList<Chore>> groupByWeekday(const QList<Chore> &chores) {
    QList<QList<Chore>> days(7);
    for (const Chore &chore : chores) {
        const int weekday = dueDay(chore).dayOfWeek();
        // An invalid date has weekday 0, so a chore without a valid due day goes into no bucket
        // instead of indexing at -1.
        if (weekday >= 1 && weekday <= 7) days[weekday - 1].append(chore);
    }
    return days;
}

int doneCount(const QList<Chore> &chores) {
    return static_cast<int>(std::count_if(chores.begin(), chores.end(),
                                          [](const Chore &c) { return c.status() == ChoreStatus::done; }));
}

int donePoints(const QList<Chore> &chores) {
    int sum = 0;
    for (const Chore &chore : chores) {
        if (chore.status() == ChoreStatus::done) sum += chore.points();
    }
    return sum;
}

void alignLeading(QLabel *label) {
    // visualAlignment turns left into right for a right-to-left label, and AlignAbsolute keeps
    // QLabel from flipping the result by the direction of its text. The layout direction is read
    // once, so a later change of it needs another call.
    label->setAlignment(QStyle::visualAlignment(label->layoutDirection(), Qt::AlignLeft) | Qt::AlignAbsolute |
                        Qt::AlignVCenter);
}

QString memberName(const std::optional<User> &member) {
    // A missing member, a missing name and an empty name end in the same mark.
    if (!member || !member->name() || member->name()->isEmpty()) return u"?"_s;
    return *member->name();
}

} // namespace kivelo::ChoreView
