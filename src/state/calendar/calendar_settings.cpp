/*
 * Turns stored calendar settings into the page's state and gives views, label styles and countries
 * their text forms. A stored settings record enters through calendarPageStateFrom, which fills in
 * defaults and passes view names, label styles and country codes to the parsers above it. Those
 * parsers compare against the same names the writers produce, so both directions must change
 * together. Unknown view or style text falls back to a default, while an unknown country code is
 * dropped.
 */
#include "state/calendar/calendar_settings.h"

namespace kivelo {

namespace {

struct Country {
    HolidayLanguageType type;
    const char *name;
    const char *code;
};

// The rows must stand in the order of the HolidayLanguageType enumerators, since countryCode and
// toString use the enum value as the row index: italy has the value 3, and row 3 gives "IT". A
// country added to only one of the two lists, or at different places, would give wrong codes or an
// index past the end.
const Country kCountries[] = {
    {HolidayLanguageType::japan, "japan", "JP"},
    {HolidayLanguageType::unitedStates, "unitedStates", "US"},
    {HolidayLanguageType::unitedKingdom, "unitedKingdom", "GB"},
    {HolidayLanguageType::italy, "italy", "IT"},
    {HolidayLanguageType::indonesia, "indonesia", "ID"},
    {HolidayLanguageType::australia, "australia", "AU"},
    {HolidayLanguageType::austria, "austria", "AT"},
    {HolidayLanguageType::netherlands, "netherlands", "NL"},
    {HolidayLanguageType::canada, "canada", "CA"},
    {HolidayLanguageType::singapore, "singapore", "SG"},
    {HolidayLanguageType::switzerland, "switzerland", "CH"},
    {HolidayLanguageType::sweden, "sweden", "SE"},
    {HolidayLanguageType::thailand, "thailand", "TH"},
    {HolidayLanguageType::denmark, "denmark", "DK"},
    {HolidayLanguageType::germany, "germany", "DE"},
    {HolidayLanguageType::norway, "norway", "NO"},
    {HolidayLanguageType::brazil, "brazil", "BR"},
    {HolidayLanguageType::france, "france", "FR"},
    {HolidayLanguageType::belgium, "belgium", "BE"},
    {HolidayLanguageType::malaysia, "malaysia", "MY"},
    {HolidayLanguageType::southKorea, "southKorea", "KR"},
    {HolidayLanguageType::hongKong, "hongKong", "HK"},
    {HolidayLanguageType::taiwan, "taiwan", "TW"},
    {HolidayLanguageType::china, "china", "CN"},
};

// These names are also the stored form: storedViewName writes them and calendarViewFromStored
// compares with them. Renaming one would make values already stored under the old name read as
// month.
const char *viewName(CalendarViewKind view) {
    switch (view) {
    case CalendarViewKind::day: return "day";
    case CalendarViewKind::week: return "week";
    case CalendarViewKind::workWeek: return "workWeek";
    case CalendarViewKind::month: return "month";
    case CalendarViewKind::timelineDay: return "timelineDay";
    case CalendarViewKind::timelineWeek: return "timelineWeek";
    case CalendarViewKind::timelineWorkWeek: return "timelineWorkWeek";
    case CalendarViewKind::timelineMonth: return "timelineMonth";
    case CalendarViewKind::schedule: return "schedule";
    }
    // Reached only for a value that none of the cases names.
    return "month";
}

// Two entries "a" and "b" give "[a, b]"; an empty list gives "[]".
QString joined(const QStringList &list) { return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']'); }

} // namespace

QString toWire(EventLabelStyle style) {
    switch (style) {
    case EventLabelStyle::normal: return QStringLiteral("normal");
    case EventLabelStyle::light: return QStringLiteral("light");
    case EventLabelStyle::outline: return QStringLiteral("outline");
    case EventLabelStyle::textOnly: return QStringLiteral("textOnly");
    }
    return QStringLiteral("normal");
}

EventLabelStyle eventLabelStyleFromStored(const QString &text) {
    // normal is left out of the list because the fallback below already returns it. The comparison
    // is case-sensitive, so "Light" reads as normal.
    for (const auto style : {EventLabelStyle::light, EventLabelStyle::outline, EventLabelStyle::textOnly}) {
        if (text == toWire(style)) return style;
    }
    return EventLabelStyle::normal;
}

QString toString(EventLabelStyle style) { return QStringLiteral("EventLabelStyle.") + toWire(style); }

const QList<HolidayLanguageType> &allHolidayLanguageTypes() {
    // Built from the table on the first call and kept until the program ends, so callers may hold
    // on to the reference.
    static const QList<HolidayLanguageType> all = [] {
        QList<HolidayLanguageType> out;
        for (const auto &c : kCountries) out.append(c.type);
        return out;
    }();
    return all;
}

QString countryCode(HolidayLanguageType type) { return QString::fromLatin1(kCountries[int(type)].code); }

std::optional<HolidayLanguageType> holidayLanguageTypeFromCode(const QString &code) {
    for (const auto &c : kCountries) {
        if (code == QLatin1String(c.code)) return c.type;
    }
    return std::nullopt;
}

QString toString(HolidayLanguageType type) {
    return QStringLiteral("HolidayLanguageType.") + QString::fromLatin1(kCountries[int(type)].name);
}

QString storedViewName(CalendarViewKind view) {
    // Storing loses the work-week choice: timelineWorkWeek is written as "month" and comes back as
    // month, not as a timeline view.
    if (view == CalendarViewKind::workWeek || view == CalendarViewKind::timelineWorkWeek) return QStringLiteral("month");
    return QString::fromLatin1(viewName(view));
}

CalendarViewKind calendarViewFromStored(const std::optional<QString> &text) {
    if (!text) return CalendarViewKind::month;
    // The two work-week views are missing on purpose, in step with storedViewName: a stored
    // "workWeek" matches nothing here and reads as month.
    for (const auto view : {CalendarViewKind::day, CalendarViewKind::week, CalendarViewKind::month,
                            CalendarViewKind::timelineDay, CalendarViewKind::timelineWeek,
                            CalendarViewKind::timelineMonth, CalendarViewKind::schedule}) {
        if (*text == QLatin1String(viewName(view))) return view;
    }
    return CalendarViewKind::month;
}

QString toString(CalendarViewKind view) { return QStringLiteral("CalendarViewKind.") + QString::fromLatin1(viewName(view)); }

QString DesktopCalendarPageState::toString() const {
    // "null" stands for settings not yet read, which differs from "[]", the text of a list without
    // countries.
    QString languages = QStringLiteral("null");
    if (holidayLanguages) {
        QStringList names;
        // The namespace is needed here: inside this member, a plain toString would find the member
        // itself and hide the free functions.
        for (const auto type : *holidayLanguages) names.append(kivelo::toString(type));
        languages = joined(names);
    }
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // The first arg call fills the nine lowest markers, %1 to %9, and the second fills %10 to %14.
    // Adding a setting means keeping the marker numbers and the order of the arguments in step.
    return QStringLiteral("DesktopCalendarPageState(isCalendarStartMonday: %1, isSaturdayBlue: %2, isSundayRed: %3, "
                          "currentView: %4, allDayLabelStyle: %5, timeLabelStyle: %6, userFilters: %7, "
                          "colorFilters: %8, holidayLanguages: %9, holidayColor: %10, holidayTextColor: %11, "
                          "isEventColorWhite: %12, eventFontSize: %13, showMoreIndicator: %14)")
        .arg(flag(isCalendarStartMonday), flag(isSaturdayBlue), flag(isSundayRed), kivelo::toString(currentView),
             kivelo::toString(allDayLabelStyle), kivelo::toString(timeLabelStyle), joined(userFilters),
             joined(colorFilters), languages)
        .arg(holidayColor, holidayTextColor, flag(isEventColorWhite), QString::number(eventFontSize),
             flag(showMoreIndicator));
}

// The defaults written here repeat the member initialisers of DesktopCalendarPageState, so a
// default changed in one place must be changed in the other, or the page would start with one
// value and switch once the settings are read.
DesktopCalendarPageState calendarPageStateFrom(const StoredCalendarSettings &s) {
    DesktopCalendarPageState state;
    state.isCalendarStartMonday = s.isCalendarStartMonday.value_or(false);
    state.isSaturdayBlue = s.isSaturdayBlue.value_or(true);
    state.isSundayRed = s.isSundayRed.value_or(true);
    state.allDayLabelStyle = eventLabelStyleFromStored(s.allDayLabelStyle.value_or(QStringLiteral("normal")));
    state.timeLabelStyle = eventLabelStyleFromStored(s.timeLabelStyle.value_or(QStringLiteral("normal")));
    state.userFilters = s.userFilters.value_or(QStringList());
    state.colorFilters = s.colorFilters.value_or(QStringList());
    state.currentView = calendarViewFromStored(s.currentView);
    QList<HolidayLanguageType> languages;
    // Stored codes "US", "xx", "JP" give unitedStates, japan: the unknown one is skipped, the
    // order stays, and a repeated code would be kept twice.
    for (const auto &code : s.holidayCountryCodes.value_or(QStringList{QStringLiteral("JP")})) {
        if (const auto type = holidayLanguageTypeFromCode(code)) languages.append(*type);
    }
    // Set even when the list is empty, so that the state no longer counts as unread.
    state.holidayLanguages = languages;
    state.holidayColor = s.holidayColor.value_or(QStringLiteral("FF5722"));
    state.holidayTextColor = s.holidayTextColor.value_or(QStringLiteral("FFFFFF"));
    state.isEventColorWhite = s.isEventColorWhite.value_or(false);
    state.eventFontSize = s.eventFontSize.value_or(9.0);
    state.showMoreIndicator = s.showMoreIndicator.value_or(true);
    return state;
}

} // namespace kivelo
