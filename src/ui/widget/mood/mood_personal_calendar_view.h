#pragma once

#include "model/core/mood/daily_mood.h"
#include "reactive/reactive.h"

#include <QDate>
#include <QMap>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace kivelo {

class CalendarController;
class CalendarView;

// One member's moods of the selected month as a month grid (2020 to 2030): each day shows its
// latest mood, the month's latest ringed; today is framed. A mood opens its detail; in one's own
// calendar an empty day opens the form for that day, in another member's it does nothing.
class MoodPersonalCalendarView : public QWidget {
    Q_OBJECT

public:
    explicit MoodPersonalCalendarView(ProviderContainer &container, QWidget *parent = nullptr);

    CalendarView *calendar() const { return _calendar; }
    const QMap<QDate, DailyMood> &dayMoods() const { return _days; }
    bool isOwnCalendar() const;
    // What a tap on a day does (also for tests).
    void activateDay(const QDate &date);

private:
    void render();

    WidgetRef _ref;
    CalendarController *_controller;
    CalendarView *_calendar;
    QLabel *_error;
    QWidget *_loading;
    QStackedLayout *_stack;
    QMap<QDate, DailyMood> _days;
    QString _latestId;
};

} // namespace kivelo
