#pragma once

#include "model/core/calendar/calendar_view_kind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivelo {

// How an appointment is drawn.
enum class EventLabelStyle { normal, light, outline, textOnly };
QString toWire(EventLabelStyle style); // the value name
// "light", "outline" and "textOnly" read as themselves, any other text as normal.
EventLabelStyle eventLabelStyleFromStored(const QString &text);
QString toString(EventLabelStyle style); // "EventLabelStyle.outline"

// A country whose public holidays can be shown, in the listing order.
enum class HolidayLanguageType {
    japan,
    unitedStates,
    unitedKingdom,
    italy,
    indonesia,
    australia,
    austria,
    netherlands,
    canada,
    singapore,
    switzerland,
    sweden,
    thailand,
    denmark,
    germany,
    norway,
    brazil,
    france,
    belgium,
    malaysia,
    southKorea,
    hongKong,
    taiwan,
    china,
};
const QList<HolidayLanguageType> &allHolidayLanguageTypes();
QString countryCode(HolidayLanguageType type); // "JP"
// Matched exactly (upper case, no trimming); nothing for any other text.
std::optional<HolidayLanguageType> holidayLanguageTypeFromCode(const QString &code);
QString toString(HolidayLanguageType type); // "HolidayLanguageType.japan"

// How the calendar widget's views are stored: the work-week views are kept as "month".
QString storedViewName(CalendarViewKind view);
// Any text that is not a stored view name (and none) reads as month.
CalendarViewKind calendarViewFromStored(const std::optional<QString> &text);
QString toString(CalendarViewKind view); // "CalendarViewKind.month"

// The calendar page's fourteen view settings.
struct DesktopCalendarPageState {
    bool isCalendarStartMonday = false;
    bool isSaturdayBlue = true;
    bool isSundayRed = true;
    CalendarViewKind currentView = CalendarViewKind::month;
    EventLabelStyle allDayLabelStyle = EventLabelStyle::normal;
    EventLabelStyle timeLabelStyle = EventLabelStyle::normal;
    QStringList userFilters = {};  // hidden member ids
    QStringList colorFilters = {}; // hidden colour codes
    // The countries whose holidays are shown, in the order chosen; none until the settings are read.
    std::optional<QList<HolidayLanguageType>> holidayLanguages = {};
    QString holidayColor = QStringLiteral("FF5722");
    QString holidayTextColor = QStringLiteral("FFFFFF");
    bool isEventColorWhite = false;
    double eventFontSize = 9.0;
    bool showMoreIndicator = true;

    bool operator==(const DesktopCalendarPageState &) const = default;
    QString toString() const;
};

// The settings as stored (each absent when nothing is stored), turned into the state: absent values
// take their defaults, a stored holiday code list keeps the codes it knows in order (an empty list
// stays empty: no holidays), an absent one means Japan.
struct StoredCalendarSettings {
    std::optional<bool> isCalendarStartMonday;
    std::optional<bool> isSaturdayBlue;
    std::optional<bool> isSundayRed;
    std::optional<QString> allDayLabelStyle;
    std::optional<QString> timeLabelStyle;
    std::optional<QStringList> userFilters;
    std::optional<QStringList> colorFilters;
    std::optional<QString> currentView;
    std::optional<QStringList> holidayCountryCodes;
    std::optional<QString> holidayColor;
    std::optional<QString> holidayTextColor;
    std::optional<bool> isEventColorWhite;
    std::optional<double> eventFontSize;
    std::optional<bool> showMoreIndicator;
};
DesktopCalendarPageState calendarPageStateFrom(const StoredCalendarSettings &stored);

} // namespace kivelo
