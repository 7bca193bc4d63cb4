/*
 * Keeps the calendar page's settings in step between the shown state and the preference store.
 * build() hands out defaults and queues one read; loadSettings() gathers the stored values in a
 * local struct and swaps them in together after the last has arrived. Changes go through update(),
 * which publishes a modified copy of the state, and then through settle(), which reduces the
 * save's bool to a plain task. The holiday functions read the same state, so a new country or
 * colour counts from the next call on.
 */
#include "state/calendar/desktop_calendar_page_notifier.h"

#include <QTimer>

namespace kivelo {

namespace {

// The task is taken by value, so the coroutine frame owns it until the save ends; a reference
// could outlive the caller's temporary.
QCoro::Task<void> settle(QCoro::Task<bool> save) {
    // A failed save leaves the new value in memory; nothing to report.
    co_await save;
}

// fetchHolidays() is no coroutine itself, so it needs a finished task to return when there is
// nothing to ask for.
QCoro::Task<QList<Holiday>> noHolidays() { co_return QList<Holiday>{}; }

} // namespace

DesktopCalendarPageState DesktopCalendarPageNotifier::build() {
    // The flag limits the read to one even if build() runs again. With this as the timer's
    // context, Qt drops the call when the notifier is destroyed first.
    if (!_loadStarted) {
        _loadStarted = true;
        // Right after the current work: the state must exist before the read replaces it.
        QTimer::singleShot(0, this, [this] { launch(loadSettings(this), QStringLiteral("DesktopCalendarPageNotifier")); });
    }
    return DesktopCalendarPageState{};
}

// Static with an explicit self, since the notifier can be destroyed during a wait; afterwards self
// may be used only once the guard has been tested.
QCoro::Task<void> DesktopCalendarPageNotifier::loadSettings(DesktopCalendarPageNotifier *self) {
    ObjectGuard guard(self);
    const PreferencesService prefs;
    StoredCalendarSettings s;
    // A read that throws, even the last one, discards the values read before it, because they are
    // still only in the local struct. settingsLoaded() turns true in that case too.
    try {
        s.isCalendarStartMonday = co_await prefs.loadIsCalendarStartMonday();
        s.isSaturdayBlue = co_await prefs.loadIsSaturdayBlue();
        s.isSundayRed = co_await prefs.loadIsSundayRed();
        s.allDayLabelStyle = co_await prefs.loadAllDayLabelStyle();
        s.timeLabelStyle = co_await prefs.loadTimeLabelStyle();
        s.userFilters = co_await prefs.loadUserFilters();
        s.colorFilters = co_await prefs.loadColorFilters();
        s.currentView = co_await prefs.loadCurrentView();
        s.holidayCountryCodes = co_await prefs.loadHolidayCountryCodes();
        s.holidayColor = co_await prefs.loadHolidayColor();
        s.holidayTextColor = co_await prefs.loadHolidayTextColor();
        s.isEventColorWhite = co_await prefs.loadIsEventColorWhite();
        s.eventFontSize = co_await prefs.loadEventFontSize();
        s.showMoreIndicator = co_await prefs.loadShowMoreIndicator();
    } catch (const std::exception &) {
        // A stored value of another type: the defaults stay.
        if (guard) self->_loaded = true;
        co_return;
    }
    if (!guard || !self->mounted()) co_return;
    self->setState(calendarPageStateFrom(s));
    // Set after the state, so whoever sees settingsLoaded() true after a successful read also
    // finds the read values in state().
    self->_loaded = true;
}

// The change runs before this returns, which is why the setters' lambdas can capture their
// arguments by reference.
void DesktopCalendarPageNotifier::update(const std::function<void(DesktopCalendarPageState &)> &change) {
    DesktopCalendarPageState next = state();
    change(next);
    setState(std::move(next));
}

// An ordinary function, like the other setters: the state has changed by the time it returns,
// whether or not the caller awaits the task, which stands for the save alone.
QCoro::Task<void> DesktopCalendarPageNotifier::setCurrentView(CalendarViewKind view) {
    update([&](auto &s) { s.currentView = view; });
    return settle(PreferencesService{}.saveCurrentView(storedViewName(view)));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setCalendarStartMonday(bool value) {
    update([&](auto &s) { s.isCalendarStartMonday = value; });
    return settle(PreferencesService{}.saveIsCalendarStartMonday(value));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setSaturdayBlue(bool value) {
    update([&](auto &s) { s.isSaturdayBlue = value; });
    return settle(PreferencesService{}.saveIsSaturdayBlue(value));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setSundayRed(bool value) {
    update([&](auto &s) { s.isSundayRed = value; });
    return settle(PreferencesService{}.saveIsSundayRed(value));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setAllDayLabelStyle(EventLabelStyle style) {
    update([&](auto &s) { s.allDayLabelStyle = style; });
    return settle(PreferencesService{}.saveAllDayLabelStyle(toWire(style)));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setTimeLabelStyle(EventLabelStyle style) {
    update([&](auto &s) { s.timeLabelStyle = style; });
    return settle(PreferencesService{}.saveTimeLabelStyle(toWire(style)));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setHolidayLanguages(QList<HolidayLanguageType> languages) {
    update([&](auto &s) { s.holidayLanguages = languages; });
    QStringList codes;
    for (const auto type : languages) codes.append(countryCode(type));
    return settle(PreferencesService{}.saveHolidayCountryCodes(codes));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setHolidayColor(QString hex) {
    update([&](auto &s) { s.holidayColor = hex; });
    return settle(PreferencesService{}.saveHolidayColor(hex));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setHolidayTextColor(QString hex) {
    update([&](auto &s) { s.holidayTextColor = hex; });
    return settle(PreferencesService{}.saveHolidayTextColor(hex));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setIsEventColorWhite(bool value) {
    update([&](auto &s) { s.isEventColorWhite = value; });
    return settle(PreferencesService{}.saveIsEventColorWhite(value));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setEventFontSize(double size) {
    update([&](auto &s) { s.eventFontSize = size; });
    return settle(PreferencesService{}.saveEventFontSize(size));
}

QCoro::Task<void> DesktopCalendarPageNotifier::setShowMoreIndicator(bool value) {
    update([&](auto &s) { s.showMoreIndicator = value; });
    return settle(PreferencesService{}.saveShowMoreIndicator(value));
}

// A code shown again and then hidden once more moves to the end: from {a, b}, toggling a gives
// {b}, and toggling it again gives {b, a}.
void DesktopCalendarPageNotifier::toggleColorFilter(const QString &code) {
    QStringList filters = state().colorFilters;
    if (filters.contains(code)) {
        filters.removeOne(code);
    } else {
        filters.append(code);
    }
    update([&](auto &s) { s.colorFilters = filters; });
    launch(settle(PreferencesService{}.saveColorFilters(filters)));
}

void DesktopCalendarPageNotifier::clearFilters() {
    // One update covers both lists, so no state is published with only one of them cleared.
    update([](auto &s) {
        s.userFilters.clear();
        s.colorFilters.clear();
    });
    launch(settle(PreferencesService{}.saveUserFilters({})));
    launch(settle(PreferencesService{}.saveColorFilters({})));
}

QCoro::Task<QList<Holiday>> DesktopCalendarPageNotifier::fetchHolidays(Timestamp start, Timestamp end) {
    const auto &languages = state().holidayLanguages;
    if (!languages || languages->isEmpty()) return noHolidays();
    QStringList codes;
    for (const auto type : *languages) codes.append(countryCode(type));
    return ref().read(calendarDataSourceProvider)->fetchHolidays(start, end, codes);
}

Event DesktopCalendarPageNotifier::convertHolidayToEvent(const Holiday &holiday) const {
    Event::Fields f;
    f.id = holiday.id();
    f.title = holiday.title();
    f.description = holiday.description();
    f.startDatetime = holiday.startDate();
    // The start date serves as both ends, so the event never reaches into a later day.
    f.endDatetime = holiday.startDate();
    f.allDay = holiday.isAllDay();
    // Read at conversion time: events made earlier keep the old colour until they are converted
    // again.
    f.color = state().holidayColor;
    f.createdAt = Timestamp::now();
    f.updatedAt = f.createdAt;
    f.groupId = QStringLiteral("holidays");
    f.createdUserId = QStringLiteral("system");
    f.isHoliday = true;
    return Event(std::move(f));
}

} // namespace kivelo
