#pragma once

namespace kivelo {

// The views of the calendar: the page stores one, the calendar widget draws it. Work weeks are
// shown as weeks; the timeline day and week show the timeline rows over one or seven days.
enum class CalendarViewKind {
    day,
    week,
    workWeek,
    month,
    timelineDay,
    timelineWeek,
    timelineWorkWeek,
    timelineMonth,
    schedule,
};

}  // namespace kivelo
