#pragma once

#include "reactive/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivelo {

// Typed access to the local preference store (foundation/preference_store.h). Holds no state:
// every operation opens the store anew, so any number of instances behave alike.
//
// Loads give the stored value or nothing when the entry is absent or holds a value of another
// type (such an entry is left as it is until its own save replaces it). Only the two id loads
// treat an empty text as absent; every other load hands back exactly what is stored, an empty
// text or an empty list included. Saves and removals complete with the store's success flag.
class PreferencesService
{
public:
    struct Keys
    {
        static constexpr const char* userId = "kivelo_desktop.user_id";
        static constexpr const char* groupId = "kivelo_desktop.group_id";
        static constexpr const char* sidebarOrder = "kivelo_desktop.sidebar_order";
        static constexpr const char* themeMode = "kivelo_desktop.theme_mode";
        static constexpr const char* recommendedUpdateShownVersion =
            "kivelo_desktop.recommended_update_shown_version";
        static constexpr const char* currentView = "kivelo_desktop.current_view";
        static constexpr const char* colorFilters = "kivelo_desktop.color_filters";
        static constexpr const char* userFilters = "kivelo_desktop.user_filters";
        static constexpr const char* timeLabelStyle = "kivelo_desktop.time_label_style";
        static constexpr const char* allDayLabelStyle = "kivelo_desktop.all_day_label_style";
        static constexpr const char* isSundayRed = "kivelo_desktop.is_sunday_red";
        static constexpr const char* isSaturdayBlue = "kivelo_desktop.is_saturday_blue";
        static constexpr const char* isCalendarStartMonday = "kivelo_desktop.is_calendar_start_monday";
        static constexpr const char* holidayColor = "kivelo_desktop.holiday_color";
        static constexpr const char* holidayTextColor = "kivelo_desktop.holiday_text_color";
        static constexpr const char* holidayCountryCodes = "kivelo_desktop.holiday_country_codes";
        static constexpr const char* isEventColorWhite = "kivelo_desktop.is_event_color_white";
        static constexpr const char* eventFontSize = "kivelo_desktop.event_font_size";
        static constexpr const char* showMoreIndicator = "kivelo_desktop.show_more_indicator";
    };

    // The member id of the signed-in account in the current group, and the current group id.
    QCoro::Task<std::optional<QString>> loadUserId() const;
    QCoro::Task<bool> saveUserId(QString userId) const;
    QCoro::Task<std::optional<QString>> loadGroupId() const;
    QCoro::Task<bool> saveGroupId(QString groupId) const;
    // Removes the member id, then the group id. Both removals are attempted; if either fails the
    // task fails with kivelo::Exception, so a logout never reports success while an id remains.
    QCoro::Task<void> logoutGroup() const;

    QCoro::Task<std::optional<QStringList>> loadSidebarOrder() const;
    QCoro::Task<bool> saveSidebarOrder(QStringList order) const;
    QCoro::Task<bool> resetSidebarOrder() const;

    QCoro::Task<std::optional<QString>> loadThemeMode() const;
    QCoro::Task<bool> saveThemeMode(QString mode) const;

    QCoro::Task<std::optional<QString>> loadRecommendedUpdateShownVersion() const;
    QCoro::Task<bool> saveRecommendedUpdateShownVersion(QString version) const;

    // Calendar view settings.
    QCoro::Task<std::optional<QString>> loadCurrentView() const;
    QCoro::Task<bool> saveCurrentView(QString view) const;
    QCoro::Task<std::optional<QStringList>> loadColorFilters() const;
    QCoro::Task<bool> saveColorFilters(QStringList colors) const;
    QCoro::Task<std::optional<QStringList>> loadUserFilters() const;
    QCoro::Task<bool> saveUserFilters(QStringList userIds) const;
    QCoro::Task<std::optional<QString>> loadTimeLabelStyle() const;
    QCoro::Task<bool> saveTimeLabelStyle(QString style) const;
    QCoro::Task<std::optional<QString>> loadAllDayLabelStyle() const;
    QCoro::Task<bool> saveAllDayLabelStyle(QString style) const;
    QCoro::Task<std::optional<bool>> loadIsSundayRed() const;
    QCoro::Task<bool> saveIsSundayRed(bool value) const;
    QCoro::Task<std::optional<bool>> loadIsSaturdayBlue() const;
    QCoro::Task<bool> saveIsSaturdayBlue(bool value) const;
    QCoro::Task<std::optional<bool>> loadIsCalendarStartMonday() const;
    QCoro::Task<bool> saveIsCalendarStartMonday(bool value) const;
    QCoro::Task<std::optional<QString>> loadHolidayColor() const;
    QCoro::Task<bool> saveHolidayColor(QString color) const;
    QCoro::Task<std::optional<QString>> loadHolidayTextColor() const;
    QCoro::Task<bool> saveHolidayTextColor(QString color) const;
    QCoro::Task<std::optional<QStringList>> loadHolidayCountryCodes() const;
    QCoro::Task<bool> saveHolidayCountryCodes(QStringList codes) const;
    QCoro::Task<std::optional<bool>> loadIsEventColorWhite() const;
    QCoro::Task<bool> saveIsEventColorWhite(bool value) const;
    QCoro::Task<std::optional<double>> loadEventFontSize() const;
    QCoro::Task<bool> saveEventFontSize(double size) const;
    QCoro::Task<std::optional<bool>> loadShowMoreIndicator() const;
    QCoro::Task<bool> saveShowMoreIndicator(bool value) const;
};

// The state container's preference service, watched by the data sources that read the current
// group and member. It holds no state, so the one value serves the whole session.
inline const Provider<PreferencesService> preferencesServiceProvider{
    [](Ref&) { return PreferencesService(); },
    {.keepAlive = true, .name = QStringLiteral("preferencesServiceProvider")}};

}  // namespace kivelo
