#pragma once

#include "model/core/calendar/event.h"
#include "model/core/chore/chore.h"
#include "model/core/mood/mood_scale.h"
#include "model/core/shopping/shopping_list_item.h"
#include "model/core/todo/todo.h"
#include "state/dashboard/dashboard_moods.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo::dashboard {

// What the dashboard's cards pick from their values and how they word it, apart from the widgets.

inline constexpr int kMaxAllDayEvents = 2;
inline constexpr int kMaxTimedEvents = 5;
inline constexpr int kMaxTodos = 6;
inline constexpr int kMaxShoppingItems = 5;
inline constexpr int kMaxPendingChores = 4;
inline constexpr int kMaxMoodMembers = 6;
inline constexpr int kMaxNotes = 4;
inline constexpr int kMaxPhotos = 6;

struct ScheduleRow {
    Event event;
    bool isNext = false;
};

struct ScheduleSelection {
    QList<ScheduleRow> rows; // all-day rows first, then timed ones, each in list order
    int moreCount = 0;       // events not listed
};

// At most two all-day and five timed events; the next one is the first timed event in list order
// that starts strictly after `now`, marked only when it is among the five.
ScheduleSelection selectSchedule(const QList<Event> &events, const QDateTime &now);

// "in N minutes" for 1..59 whole minutes ahead, else "in N hours" for 1..23 whole hours, else
// empty (under a minute, a day or more, or already begun).
QString relativeStartText(const QDateTime &now, const QDateTime &start);

// The row's day: Today, Tomorrow or "M/d".
struct DayLabel {
    QString text;
    bool isToday = false;
};
DayLabel dayLabel(const QDate &day, const QDate &today);

// An event's bar colour: "FF" followed by the text's hexadecimal digits (every "#" removed), its
// lowest 32 bits read as alpha, red, green and blue; an empty or unreadable text gives `fallback`.
QColor eventColor(const QString &text, const QColor &fallback);

struct TodoSelection {
    QList<Todo> rows;
    int moreCount = 0;
};
TodoSelection selectTodos(const QList<Todo> &todos);

struct DueLabel {
    QString text;
    bool overdue = false;
};
// None for a todo without a due date.
std::optional<DueLabel> todoDueLabel(const std::optional<Timestamp> &dueDate, const QDate &today);

struct ShoppingSelection {
    QList<ShoppingListItem> rows; // open items only, in list order
    int moreCount = 0;
};
ShoppingSelection selectShopping(const QList<ShoppingListItem> &items);

struct ChoreSummary {
    int done = 0;
    int total = 0;
    int pointsAvailable = 0; // of the pending chores
    int pending = 0;
    QList<Chore> rows;       // the first pending chores
    int moreCount = 0;
};
ChoreSummary summarizeChores(const QList<Chore> &chores);

// A whole amount in the default locale's currency, without decimals.
QString formatAmount(double amount);

struct HouseholdLines {
    bool showIncome = false; // also decides the balance line
    QString income;
    QString expense;
    QString balance;
    bool balanceNegative = false;
};
HouseholdLines householdLines(double income, double expense);

// The newest mood of each member, in the order of first appearance (the list is newest first): the
// rule the mood journal's calendars ring a member's mood by.
QList<DashboardMoodEntry> latestMoodPerMember(const QList<DashboardMoodEntry> &moods);
// "<name>'s mood" for the newest entry; an absent member gives an empty name.
QString memberMoodHeader(const DashboardMoodEntry &entry);

} // namespace kivelo::dashboard
