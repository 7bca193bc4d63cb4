/*
 * Works out which entries the dashboard's cards list and how their texts read, leaving the drawing
 * to the widgets. The functions keep no state between calls: the current time or day comes in as a
 * parameter, so a card that passes the same moment throughout gets rows that agree with each
 * other. The select functions cut a list to its limit and count the remainder for the line below
 * the rows. Wording comes from t() at the time of the call, so a card has to ask again after a
 * change of language.
 */
#include "ui/widget/dashboard/dashboard_rules.h"

#include "ui/widget/household/household_format.h"

#include "i18n/locale_settings.h"
#include "state/mood/mood_state.h"

#include <QLocale>
#include <QSet>

#include <cmath>

namespace kivelo::dashboard {

namespace {

QDateTime localStart(const Event &event) { return event.startDatetime().toLocal().toDateTime(); }

} // namespace

// One pass fills two lists, which are joined at the end. Of 3 all-day and 7 timed events, 2 and 5
// are listed, and moreCount is 10 - 7 = 3.
ScheduleSelection selectSchedule(const QList<Event> &events, const QDateTime &now) {
    ScheduleSelection selection;
    QList<ScheduleRow> allDay;
    QList<ScheduleRow> timed;
    bool nextFound = false;
    for (const Event &event : events) {
        if (event.allDay()) {
            if (allDay.size() < kMaxAllDayEvents) allDay.append({event, false});
            continue;
        }
        // The next event is looked for among all timed events: when it lies beyond the fifth,
        // no listed row is next.
        bool isNext = false;
        // Strictly later: an event that starts exactly at `now` counts as begun, and the mark goes
        // to a later one. The first match in list order wins, so the list has to come sorted by
        // start for it to be the soonest.
        if (!nextFound && localStart(event) > now) {
            nextFound = true;
            isNext = true;
        }
        if (timed.size() < kMaxTimedEvents) timed.append({event, isNext});
    }
    selection.rows = allDay + timed;
    selection.moreCount = int(events.size()) - int(selection.rows.size());
    return selection;
}

QString relativeStartText(const QDateTime &now, const QDateTime &start) {
    const qint64 ms = now.msecsTo(start);
    // 90 seconds give 1 minute, and 60 minutes fall through to 1 hour. A start in the past gives
    // zero or a negative count, which fits neither range.
    const qint64 minutes = ms / 60000; // whole minutes, the fraction dropped
    if (minutes >= 1 && minutes <= 59) return t().dashboard().inMinutes(int(minutes));
    const qint64 hours = ms / 3600000;
    if (hours >= 1 && hours <= 23) return t().dashboard().inHours(int(hours));
    return {};
}

DayLabel dayLabel(const QDate &day, const QDate &today) {
    if (day == today) return {t().common().today(), true};
    if (day == today.addDays(1)) return {t().common().tomorrow(), false};
    return {QStringLiteral("%1/%2").arg(day.month()).arg(day.day()), false};
}

QColor eventColor(const QString &text, const QColor &fallback) {
    if (text.isEmpty()) return fallback;
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    // "FF" in front: six digits read as an opaque colour, eight with their own alpha, and any
    // other count of digits as the number they make (a lone "#" reads 0xFF, a transparent blue).
    bool ok = false;
    // "#3366CC" becomes FF3366CC, an opaque colour; "803366CC" becomes FF803366CC, and the mask
    // below drops the leading FF, leaving an alpha of 80. Ten digits need more than 32 bits, hence
    // the 64-bit read. Other characters, or more than 14 digits after the prefix, fail and give
    // the fallback.
    const quint64 value = (QStringLiteral("FF") + digits).toULongLong(&ok, 16);
    if (!ok) return fallback;
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}

TodoSelection selectTodos(const QList<Todo> &todos) {
    TodoSelection selection;
    selection.rows = todos.mid(0, kMaxTodos);
    selection.moreCount = std::max(0, int(todos.size()) - kMaxTodos);
    return selection;
}

std::optional<DueLabel> todoDueLabel(const std::optional<Timestamp> &dueDate, const QDate &today) {
    if (!dueDate || dueDate->isNull()) return std::nullopt;
    const QDate due = dueDate->toLocal().date();
    if (due < today) {
        const int days = int(due.daysTo(today));
        return DueLabel{t().dashboard().daysOverdue(days), true};
    }
    if (due == today) return DueLabel{t().common().today(), false};
    if (due == today.addDays(1)) return DueLabel{t().common().tomorrow(), false};
    return DueLabel{QStringLiteral("%1/%2").arg(due.month()).arg(due.day()), false};
}

ShoppingSelection selectShopping(const QList<ShoppingListItem> &items) {
    ShoppingSelection selection;
    int open = 0;
    for (const ShoppingListItem &item : items) {
        if (item.isCompleted()) continue;
        // Counted before the limit is tested, and the loop runs on once the rows are full: 8 open
        // items give 5 rows and 3 more.
        ++open;
        if (selection.rows.size() < kMaxShoppingItems) selection.rows.append(item);
    }
    selection.moreCount = std::max(0, open - kMaxShoppingItems);
    return selection;
}

ChoreSummary summarizeChores(const QList<Chore> &chores) {
    ChoreSummary summary;
    summary.total = int(chores.size());
    for (const Chore &chore : chores) {
        if (chore.status() == ChoreStatus::done) {
            ++summary.done;
        } else if (chore.status() == ChoreStatus::pending) {
            ++summary.pending;
            // Summed over the pending chores beyond the listed ones too. A chore that is neither
            // done nor pending enters the total alone, so the two counts need not add up to it.
            summary.pointsAvailable += chore.points();
            if (summary.rows.size() < kMaxPendingChores) summary.rows.append(chore);
        }
    }
    summary.moreCount = std::max(0, summary.pending - kMaxPendingChores);
    return summary;
}

QString formatAmount(double amount) {
    // Yen, as the household page writes it: never the interface language's currency, nor the
    // group's stored currency code.
    return HouseholdFormat::yen(amount);
}

HouseholdLines householdLines(double income, double expense) {
    HouseholdLines lines;
    lines.showIncome = !std::isnan(income) && income > 0;
    lines.income = formatAmount(income);
    lines.expense = formatAmount(expense);
    const double balance = income - expense;
    lines.balanceNegative = balance < 0;
    // A minus sign, not the accounting parentheses some locales' currency formats use.
    lines.balance = lines.balanceNegative ? QLocale().negativeSign() + formatAmount(-balance)
                                          : QStringLiteral("+") + formatAmount(balance);
    return lines;
}

QList<DashboardMoodEntry> latestMoodPerMember(const QList<DashboardMoodEntry> &moods) {
    return mood_rules::newestPerMember(moods, &DashboardMoodEntry::memberId, &DashboardMoodEntry::recordedAt,
                                     &DashboardMoodEntry::id);
}

QString memberMoodHeader(const DashboardMoodEntry &entry) {
    // A missing member and a member without a name both end as an empty name.
    const QString name = entry.member ? entry.member->name().value_or(QString()) : QString();
    return t().dashboard().memberMood(name);
}

} // namespace kivelo::dashboard
