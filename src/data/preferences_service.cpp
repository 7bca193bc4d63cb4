/*
 * Maps typed loads and saves onto single entries of the preference store. The public methods only
 * pick a key and a helper: loads go through a reader that checks the type of the stored variant
 * and gives nullopt on a mismatch, while saves and removals sync the store and turn its status
 * into a bool. No body awaits anything, and a QCoro::Task starts eagerly, so the store work is
 * finished, on the caller's thread, when the call returns.
 */
#include "data/preferences_service.h"

#include "foundation/preference_store.h"

#include <QMetaType>
#include <QVariant>

#include <stdexcept>

namespace kivelo {

namespace {

std::optional<QString> readText(const char* key)
{
    const QVariant value = PreferenceStore::open()->value(QLatin1String(key));
    // The type is checked because QVariant would convert: a stored number 12 would come out as the
    // text "12". An absent key gives an invalid variant, which fails the same test.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Folds absent, wrongly typed and empty into nullopt, so a caller that tests only for presence
// never goes on with an empty id.
std::optional<QString> readId(const char* key)
{
    auto value = readText(key);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

// Accepts a list in either of two variant forms, a ready QStringList or a generic list whose items
// are all texts. An empty generic list skips the loop and comes back as an empty list, not as
// nullopt.
std::optional<QStringList> readTextList(const char* key)
{
    const QVariant value = PreferenceStore::open()->value(QLatin1String(key));
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList list;
    for (const QVariant& item : value.toList()) {
        // One item of another type rejects the whole list: "a", 3, "b" gives nullopt, not a
        // shortened "a", "b" that would pass for the saved value.
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

std::optional<bool> readBool(const char* key)
{
    const QVariant value = PreferenceStore::open()->value(QLatin1String(key));
    // Strict on purpose of the type: the text "true" or the number 1 gives nullopt, although
    // QVariant could convert both.
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<double> readDouble(const char* key)
{
    const QVariant value = PreferenceStore::open()->value(QLatin1String(key));
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    // The file cannot tell 9.0 from 9: a whole number is still a number.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

bool write(const char* key, const QVariant& value)
{
    auto store = PreferenceStore::open();
    store->setValue(QLatin1String(key), value);
    // QSettings may hold a change in memory, so the status says whether the write worked only
    // after the sync; read earlier, it could report success for a value that never reached
    // storage.
    store->sync();
    return store->status() == QSettings::NoError;
}

// Removing a key that does not exist is no error in QSettings, so a repeated removal still gives
// true. The key must not be empty: QSettings would then remove every entry of the current group.
bool removeEntry(const char* key)
{
    auto store = PreferenceStore::open();
    store->remove(QLatin1String(key));
    store->sync();
    return store->status() == QSettings::NoError;
}

}  // namespace

QCoro::Task<void> PreferencesService::logoutGroup() const
{
    // Both results are taken before the test, because calls placed inside the || would skip the
    // group id once the user id had failed. Nothing is rolled back: one id may be gone when the
    // task fails, and calling again is harmless for it.
    const bool userRemoved = removeEntry(Keys::userId);
    const bool groupRemoved = removeEntry(Keys::groupId);
    if (!userRemoved || !groupRemoved)
        throw std::runtime_error("Failed to remove the saved group");
    co_return;
}

// Deletes the entry instead of saving an empty list, so loadSidebarOrder then gives nullopt, which
// a caller can tell apart from a saved empty order.
QCoro::Task<bool> PreferencesService::resetSidebarOrder() const
{
    co_return removeEntry(Keys::sidebarOrder);
}

QCoro::Task<std::optional<QString>> PreferencesService::loadUserId() const
{
    co_return readId(Keys::userId);
}

// An empty id is written and reported as a success, yet loadUserId reads it back as absent. The
// group id is a separate write, so one of the two can succeed without the other.
QCoro::Task<bool> PreferencesService::saveUserId(QString userId) const
{
    co_return write(Keys::userId, QVariant(userId));
}

QCoro::Task<std::optional<QString>> PreferencesService::loadGroupId() const
{
    co_return readId(Keys::groupId);
}

QCoro::Task<bool> PreferencesService::saveGroupId(QString groupId) const
{
    co_return write(Keys::groupId, QVariant(groupId));
}

QCoro::Task<std::optional<QStringList>> PreferencesService::loadSidebarOrder() const
{
    co_return readTextList(Keys::sidebarOrder);
}

QCoro::Task<bool> PreferencesService::saveSidebarOrder(QStringList order) const
{
    co_return write(Keys::sidebarOrder, QVariant(order));
}

// The text is not checked against known modes; a caller must be ready for a value it does not
// recognise. The other text settings below work the same way.
QCoro::Task<std::optional<QString>> PreferencesService::loadThemeMode() const
{
    co_return readText(Keys::themeMode);
}

QCoro::Task<bool> PreferencesService::saveThemeMode(QString mode) const
{
    co_return write(Keys::themeMode, QVariant(mode));
}

QCoro::Task<std::optional<QString>> PreferencesService::loadRecommendedUpdateShownVersion() const
{
    co_return readText(Keys::recommendedUpdateShownVersion);
}

QCoro::Task<bool> PreferencesService::saveRecommendedUpdateShownVersion(QString version) const
{
    co_return write(Keys::recommendedUpdateShownVersion, QVariant(version));
}

QCoro::Task<std::optional<QString>> PreferencesService::loadCurrentView() const
{
    co_return readText(Keys::currentView);
}

QCoro::Task<bool> PreferencesService::saveCurrentView(QString view) const
{
    co_return write(Keys::currentView, QVariant(view));
}

QCoro::Task<std::optional<QStringList>> PreferencesService::loadColorFilters() const
{
    co_return readTextList(Keys::colorFilters);
}

// Replaces the whole stored list; nothing is merged with the earlier one, and order and duplicates
// are kept as passed.
QCoro::Task<bool> PreferencesService::saveColorFilters(QStringList colors) const
{
    co_return write(Keys::colorFilters, QVariant(colors));
}

QCoro::Task<std::optional<QStringList>> PreferencesService::loadUserFilters() const
{
    co_return readTextList(Keys::userFilters);
}

QCoro::Task<bool> PreferencesService::saveUserFilters(QStringList userIds) const
{
    co_return write(Keys::userFilters, QVariant(userIds));
}

QCoro::Task<std::optional<QString>> PreferencesService::loadTimeLabelStyle() const
{
    co_return readText(Keys::timeLabelStyle);
}

QCoro::Task<bool> PreferencesService::saveTimeLabelStyle(QString style) const
{
    co_return write(Keys::timeLabelStyle, QVariant(style));
}

QCoro::Task<std::optional<QString>> PreferencesService::loadAllDayLabelStyle() const
{
    co_return readText(Keys::allDayLabelStyle);
}

QCoro::Task<bool> PreferencesService::saveAllDayLabelStyle(QString style) const
{
    co_return write(Keys::allDayLabelStyle, QVariant(style));
}

// Has three outcomes, true, false and nullopt, so the default for an unset entry is the caller's
// choice. Testing only whether the optional is set would take a stored false for a yes.
QCoro::Task<std::optional<bool>> PreferencesService::loadIsSundayRed() const
{
    co_return readBool(Keys::isSundayRed);
}

QCoro::Task<bool> PreferencesService::saveIsSundayRed(bool value) const
{
    co_return write(Keys::isSundayRed, QVariant(value));
}

QCoro::Task<std::optional<bool>> PreferencesService::loadIsSaturdayBlue() const
{
    co_return readBool(Keys::isSaturdayBlue);
}

QCoro::Task<bool> PreferencesService::saveIsSaturdayBlue(bool value) const
{
    co_return write(Keys::isSaturdayBlue, QVariant(value));
}

QCoro::Task<std::optional<bool>> PreferencesService::loadIsCalendarStartMonday() const
{
    co_return readBool(Keys::isCalendarStartMonday);
}

QCoro::Task<bool> PreferencesService::saveIsCalendarStartMonday(bool value) const
{
    co_return write(Keys::isCalendarStartMonday, QVariant(value));
}

QCoro::Task<std::optional<QString>> PreferencesService::loadHolidayColor() const
{
    co_return readText(Keys::holidayColor);
}

QCoro::Task<bool> PreferencesService::saveHolidayColor(QString color) const
{
    co_return write(Keys::holidayColor, QVariant(color));
}

QCoro::Task<std::optional<QString>> PreferencesService::loadHolidayTextColor() const
{
    co_return readText(Keys::holidayTextColor);
}

QCoro::Task<bool> PreferencesService::saveHolidayTextColor(QString color) const
{
    co_return write(Keys::holidayTextColor, QVariant(color));
}

QCoro::Task<std::optional<QStringList>> PreferencesService::loadHolidayCountryCodes() const
{
    co_return readTextList(Keys::holidayCountryCodes);
}

QCoro::Task<bool> PreferencesService::saveHolidayCountryCodes(QStringList codes) const
{
    co_return write(Keys::holidayCountryCodes, QVariant(codes));
}

QCoro::Task<std::optional<bool>> PreferencesService::loadIsEventColorWhite() const
{
    co_return readBool(Keys::isEventColorWhite);
}

QCoro::Task<bool> PreferencesService::saveIsEventColorWhite(bool value) const
{
    co_return write(Keys::isEventColorWhite, QVariant(value));
}

// No range is applied, so zero, negative or very large sizes come back as stored. A size saved as
// 9.0 may be read as the whole number 9, which readDouble turns back into 9.0.
QCoro::Task<std::optional<double>> PreferencesService::loadEventFontSize() const
{
    co_return readDouble(Keys::eventFontSize);
}

QCoro::Task<bool> PreferencesService::saveEventFontSize(double size) const
{
    co_return write(Keys::eventFontSize, QVariant(size));
}

QCoro::Task<std::optional<bool>> PreferencesService::loadShowMoreIndicator() const
{
    co_return readBool(Keys::showMoreIndicator);
}

QCoro::Task<bool> PreferencesService::saveShowMoreIndicator(bool value) const
{
    co_return write(Keys::showMoreIndicator, QVariant(value));
}

}  // namespace kivelo
