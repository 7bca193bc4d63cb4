#pragma once

#include "data/calendar_data_source.h"
#include "data/preferences_service.h"
#include "reactive/reactive.h"
#include "state/calendar/calendar_settings.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace kivelo {

// The calendar page's view settings, read once from the preference store shortly after the first
// build and written back by every setter: the setter replaces the state at once (the screens redraw)
// and then saves; the save's outcome is not waited for by the screens. Also fetches the holidays
// of the chosen countries and turns each into an event.
class DesktopCalendarPageNotifier : public Notifier<DesktopCalendarPageState> {
public:
    QCoro::Task<void> setCurrentView(CalendarViewKind view);
    QCoro::Task<void> setCalendarStartMonday(bool value);
    QCoro::Task<void> setSaturdayBlue(bool value);
    QCoro::Task<void> setSundayRed(bool value);
    QCoro::Task<void> setAllDayLabelStyle(EventLabelStyle style);
    QCoro::Task<void> setTimeLabelStyle(EventLabelStyle style);
    QCoro::Task<void> setHolidayLanguages(QList<HolidayLanguageType> languages);
    QCoro::Task<void> setHolidayColor(QString hex);
    QCoro::Task<void> setHolidayTextColor(QString hex);
    QCoro::Task<void> setIsEventColorWhite(bool value);
    QCoro::Task<void> setEventFontSize(double size);
    QCoro::Task<void> setShowMoreIndicator(bool value);

    // Hides a shown colour code, or shows a hidden one again; saved in the background.
    void toggleColorFilter(const QString &code);
    void clearFilters();
    QStringList getFilteredColors() const { return state().colorFilters; }
    QStringList getFilteredUserIds() const { return state().userFilters; }

    // The holidays of the chosen countries in the range; none (and no request) when no country is
    // chosen or the settings are not read yet. A backend failure is thrown.
    QCoro::Task<QList<Holiday>> fetchHolidays(Timestamp start, Timestamp end);
    // The all-day (as the holiday says) event that stands for a holiday, in the holiday colour.
    Event convertHolidayToEvent(const Holiday &holiday) const;

    // Whether the settings have been read from the store (tests wait for it).
    bool settingsLoaded() const { return _loaded; }

protected:
    DesktopCalendarPageState build() override;

private:
    static QCoro::Task<void> loadSettings(DesktopCalendarPageNotifier *self);
    void update(const std::function<void(DesktopCalendarPageState &)> &change);

    bool _loadStarted = false;
    bool _loaded = false;
};

inline const NotifierProvider<DesktopCalendarPageNotifier> desktopCalendarPageProvider{
    {.keepAlive = true, .name = QStringLiteral("desktopCalendarPageProvider")}};

} // namespace kivelo
