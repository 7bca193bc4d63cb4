#pragma once

#include "reactive/reactive.h"

#include <QWidget>

namespace kivelo {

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
    MoodCalendarDataSource *source() const { return _source; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void updateRowHeight();

    WidgetRef _ref;
    CalendarController *_controller;
    CalendarView *_calendar;
    MoodCalendarDataSource *_source;
};

} // namespace kivelo
