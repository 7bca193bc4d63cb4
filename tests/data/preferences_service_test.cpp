/*
 * Checks that preferences saved through the service come back with the same value and type, and
 * that absent, empty, mistyped and unreadable entries are told apart. Each test gets a new
 * temporary folder, and the path of preferences.json in it is set on the store, which all service
 * instances share. Tests save and load through the service, then often read the file directly,
 * because a load alone cannot show whether an entry is gone or merely ignored. The service's calls
 * are coroutines, so each one is waited for before the next begins.
 */
#include "data/preferences_service.h"
#include "foundation/preference_store.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using kivelo::PreferencesService;
using kivelo::PreferenceStore;

namespace {

// Runs an event loop until the task is done and hands back its result, so the tests can be written
// as plain sequential code. Use it only for tasks expected to succeed; one expected to throw goes
// through failsWithRuntimeError first.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// QCoro::waitFor never returns when the task fails, so failures are caught inside a coroutine.
QCoro::Task<bool> failsWithRuntimeError(QCoro::Task<void> task)
{
    // Only std::runtime_error and types derived from it count as the expected failure. Any other
    // exception leaves this coroutine too, and the wait around it then meets the problem described
    // above.
    try {
        co_await std::move(task);
    } catch (const std::runtime_error&) {
        co_return true;
    }
    co_return false;
}

}  // namespace

class PreferencesServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyKeyRoundTripsUnderItsNameAndType();
    void absentEmptyTextAndEmptyListAreDifferent();
    void fontSizeStaysAFloatingPointNumber();
    void wrongTypeReadsAsAbsentAndIsKept();
    void unreadableFileReadsAsAbsentUntilASave();
    void logoutRemovesOnlyTheIdPair();
    void resetSidebarOrderRemovesTheEntry();
    void storeFailuresReachTheCaller();
    void separateInstancesShareTheStore();

private:
    // Valid only between init() and cleanup(), while _dir holds a folder.
    QString filePath() const { return _dir->filePath(QStringLiteral("preferences.json")); }
    QJsonObject readFile() const;
    void writeFile(const QByteArray& content) const;

    std::unique_ptr<QTemporaryDir> _dir;
    // One instance serves all tests although the folder changes for each, so the tests also rely
    // on the service following the store's current path.
    PreferencesService _prefs;
};

// The new folder starts without a preferences file, so every test begins with all entries absent.
// The path is set only once the folder is known to exist.
void PreferencesServiceTest::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    PreferenceStore::setFilePath(filePath());
}

// The store is turned away from the folder before the folder is deleted, so its path does not
// point into a removed directory.
void PreferencesServiceTest::cleanup()
{
    PreferenceStore::setFilePath(QString());
    _dir.reset();
}

// Reads the disk without going through the service. A missing file, broken JSON or a top level
// that is not an object all give an empty object, so a check that a key is absent says little
// unless another entry is known to be there.
QJsonObject PreferencesServiceTest::readFile() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Replaces the whole file. The QFile closes when it goes out of scope, so the content is on disk
// before the service reads it.
void PreferencesServiceTest::writeFile(const QByteArray& content) const
{
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// All saves come before the first load, so two settings that shared a key by mistake would
// overwrite each other and show up. The sidebar order is deliberately not alphabetical, which
// would reveal a list that gets sorted on the way.
void PreferencesServiceTest::everyKeyRoundTripsUnderItsNameAndType()
{
    const QStringList order{"album", "dashboard", "calendar"};
    QVERIFY(await(_prefs.saveUserId("member-1")));
    QVERIFY(await(_prefs.saveGroupId("group-1")));
    QVERIFY(await(_prefs.saveSidebarOrder(order)));
    QVERIFY(await(_prefs.saveThemeMode("dark")));
    QVERIFY(await(_prefs.saveRecommendedUpdateShownVersion("2.1.0")));
    QVERIFY(await(_prefs.saveCurrentView("timelineWeek")));
    QVERIFY(await(_prefs.saveColorFilters({"FF5722", "4CAF50"})));
    QVERIFY(await(_prefs.saveUserFilters({"member-2"})));
    QVERIFY(await(_prefs.saveTimeLabelStyle("outline")));
    QVERIFY(await(_prefs.saveAllDayLabelStyle("textOnly")));
    QVERIFY(await(_prefs.saveIsSundayRed(false)));
    QVERIFY(await(_prefs.saveIsSaturdayBlue(true)));
    QVERIFY(await(_prefs.saveIsCalendarStartMonday(true)));
    QVERIFY(await(_prefs.saveHolidayColor("FF5722")));
    QVERIFY(await(_prefs.saveHolidayTextColor("FFFFFF")));
    QVERIFY(await(_prefs.saveHolidayCountryCodes({"JP", "DE"})));
    QVERIFY(await(_prefs.saveIsEventColorWhite(true)));
    QVERIFY(await(_prefs.saveEventFontSize(10.5)));
    QVERIFY(await(_prefs.saveShowMoreIndicator(false)));

    // The entries lie under their exact names with their own value types.
    const QJsonObject file = readFile();
    const QMap<QString, QJsonValue::Type> expectedTypes{
        {"kivelo_desktop.user_id", QJsonValue::String},
        {"kivelo_desktop.group_id", QJsonValue::String},
        {"kivelo_desktop.sidebar_order", QJsonValue::Array},
        {"kivelo_desktop.theme_mode", QJsonValue::String},
        {"kivelo_desktop.recommended_update_shown_version", QJsonValue::String},
        {"kivelo_desktop.current_view", QJsonValue::String},
        {"kivelo_desktop.color_filters", QJsonValue::Array},
        {"kivelo_desktop.user_filters", QJsonValue::Array},
        {"kivelo_desktop.time_label_style", QJsonValue::String},
        {"kivelo_desktop.all_day_label_style", QJsonValue::String},
        {"kivelo_desktop.is_sunday_red", QJsonValue::Bool},
        {"kivelo_desktop.is_saturday_blue", QJsonValue::Bool},
        {"kivelo_desktop.is_calendar_start_monday", QJsonValue::Bool},
        {"kivelo_desktop.holiday_color", QJsonValue::String},
        {"kivelo_desktop.holiday_text_color", QJsonValue::String},
        {"kivelo_desktop.holiday_country_codes", QJsonValue::Array},
        {"kivelo_desktop.is_event_color_white", QJsonValue::Bool},
        {"kivelo_desktop.event_font_size", QJsonValue::Double},
        {"kivelo_desktop.show_more_indicator", QJsonValue::Bool},
    };
    // QMap and QJsonObject both give their keys in sorted order, so the lists can be compared
    // directly. This catches an extra or misspelt entry as well as one that was not written.
    QCOMPARE(file.keys(), QStringList(expectedTypes.keys()));
    for (auto it = expectedTypes.begin(); it != expectedTypes.end(); ++it)
        QVERIFY2(file.value(it.key()).type() == it.value(), qPrintable(it.key()));

    QCOMPARE(await(_prefs.loadUserId()), std::optional<QString>("member-1"));
    QCOMPARE(await(_prefs.loadGroupId()), std::optional<QString>("group-1"));
    QCOMPARE(await(_prefs.loadSidebarOrder()), std::optional<QStringList>(order));
    QCOMPARE(await(_prefs.loadThemeMode()), std::optional<QString>("dark"));
    QCOMPARE(await(_prefs.loadRecommendedUpdateShownVersion()), std::optional<QString>("2.1.0"));
    QCOMPARE(await(_prefs.loadCurrentView()), std::optional<QString>("timelineWeek"));
    QCOMPARE(await(_prefs.loadColorFilters()), std::optional<QStringList>(QStringList{"FF5722", "4CAF50"}));
    QCOMPARE(await(_prefs.loadUserFilters()), std::optional<QStringList>(QStringList{"member-2"}));
    QCOMPARE(await(_prefs.loadTimeLabelStyle()), std::optional<QString>("outline"));
    QCOMPARE(await(_prefs.loadAllDayLabelStyle()), std::optional<QString>("textOnly"));
    // A stored false has to come back as a value, not as an empty optional, or a caller would take
    // its own default instead of the user's choice.
    QCOMPARE(await(_prefs.loadIsSundayRed()), std::optional<bool>(false));
    QCOMPARE(await(_prefs.loadIsSaturdayBlue()), std::optional<bool>(true));
    QCOMPARE(await(_prefs.loadIsCalendarStartMonday()), std::optional<bool>(true));
    QCOMPARE(await(_prefs.loadHolidayColor()), std::optional<QString>("FF5722"));
    QCOMPARE(await(_prefs.loadHolidayTextColor()), std::optional<QString>("FFFFFF"));
    QCOMPARE(await(_prefs.loadHolidayCountryCodes()), std::optional<QStringList>(QStringList{"JP", "DE"}));
    QCOMPARE(await(_prefs.loadIsEventColorWhite()), std::optional<bool>(true));
    QCOMPARE(await(_prefs.loadEventFontSize()), std::optional<double>(10.5));
    QCOMPARE(await(_prefs.loadShowMoreIndicator()), std::optional<bool>(false));
}

void PreferencesServiceTest::absentEmptyTextAndEmptyListAreDifferent()
{
    // Absent: nothing.
    QCOMPARE(await(_prefs.loadThemeMode()), std::nullopt);
    QCOMPARE(await(_prefs.loadSidebarOrder()), std::nullopt);
    QCOMPARE(await(_prefs.loadGroupId()), std::nullopt);
    QCOMPARE(await(_prefs.loadIsSundayRed()), std::nullopt);

    // An empty text and an empty list are values of their own...
    QVERIFY(await(_prefs.saveThemeMode(QString())));
    QVERIFY(await(_prefs.saveSidebarOrder({})));
    // A list with one empty text differs from an empty list: it must come back with one element,
    // not none.
    QVERIFY(await(_prefs.saveHolidayCountryCodes({""})));
    QCOMPARE(await(_prefs.loadThemeMode()), std::optional<QString>(""));
    QCOMPARE(await(_prefs.loadSidebarOrder()), std::optional<QStringList>(QStringList()));
    QCOMPARE(await(_prefs.loadHolidayCountryCodes()), std::optional<QStringList>(QStringList{""}));

    // ...except for the two ids, where an empty text means no id.
    QVERIFY(await(_prefs.saveGroupId(QString())));
    QVERIFY(await(_prefs.saveUserId(QString())));
    QCOMPARE(await(_prefs.loadGroupId()), std::nullopt);
    QCOMPARE(await(_prefs.loadUserId()), std::nullopt);
    // The empty text really is in the file, so it is the load that turns it into "no id", not the
    // save.
    QCOMPARE(readFile().value("kivelo_desktop.group_id"), QJsonValue(QString("")));
}

void PreferencesServiceTest::fontSizeStaysAFloatingPointNumber()
{
    QVERIFY(await(_prefs.saveEventFontSize(11.5)));
    const std::optional<double> loaded = await(_prefs.loadEventFontSize());
    QVERIFY(loaded.has_value());
    QCOMPARE(*loaded, 11.5);

    // A whole number is written without a fraction and is still read back as that number.
    QVERIFY(await(_prefs.saveEventFontSize(9.0)));
    QCOMPARE(await(_prefs.loadEventFontSize()), std::optional<double>(9.0));
}

void PreferencesServiceTest::wrongTypeReadsAsAbsentAndIsKept()
{
    // Each preference here has a type its loader does not accept, including near misses such as 1
    // and "true" for a flag. The sb-session entry is not a preference of this service and stands
    // for data that others keep in the same file.
    const QByteArray original = R"({
        "kivelo_desktop.event_font_size": "large",
        "kivelo_desktop.is_sunday_red": 1,
        "kivelo_desktop.sidebar_order": "dashboard",
        "kivelo_desktop.theme_mode": ["dark"],
        "kivelo_desktop.group_id": 42,
        "kivelo_desktop.user_id": null,
        "kivelo_desktop.color_filters": ["FF5722", 3],
        "kivelo_desktop.show_more_indicator": "true",
        "sb-session": {"token": "t", "expires": 1700000000}
    })";
    writeFile(original);

    QCOMPARE(await(_prefs.loadEventFontSize()), std::nullopt);
    QCOMPARE(await(_prefs.loadIsSundayRed()), std::nullopt);
    QCOMPARE(await(_prefs.loadSidebarOrder()), std::nullopt);
    QCOMPARE(await(_prefs.loadThemeMode()), std::nullopt);
    QCOMPARE(await(_prefs.loadGroupId()), std::nullopt);
    QCOMPARE(await(_prefs.loadUserId()), std::nullopt);
    // One element of the wrong type makes the whole list absent; "FF5722" is not returned on its
    // own.
    QCOMPARE(await(_prefs.loadColorFilters()), std::nullopt);
    QCOMPARE(await(_prefs.loadShowMoreIndicator()), std::nullopt);

    // Saving another key rewrites the file but keeps every other entry exactly as it was.
    QVERIFY(await(_prefs.saveCurrentView("week")));
    // The expectation is the original plus the one saved key, compared as parsed JSON because a
    // rewrite may change spacing and key order. It covers the mistyped entries and sb-session
    // alike.
    QJsonObject expected = QJsonDocument::fromJson(original).object();
    expected.insert("kivelo_desktop.current_view", "week");
    QCOMPARE(readFile(), expected);

    // Only a save of the key itself replaces the value.
    QVERIFY(await(_prefs.saveEventFontSize(11.5)));
    QCOMPARE(await(_prefs.loadEventFontSize()), std::optional<double>(11.5));
    QCOMPARE(readFile().value("kivelo_desktop.is_sunday_red"), QJsonValue(1));
}

void PreferencesServiceTest::unreadableFileReadsAsAbsentUntilASave()
{
    // The text starts with a complete theme_mode entry before it breaks off, so the absent result
    // below shows that nothing is picked out of a damaged file.
    const QByteArray garbage = "{\"kivelo_desktop.theme_mode\": \"dark\", oops";
    writeFile(garbage);

    QCOMPARE(await(_prefs.loadThemeMode()), std::nullopt);
    QCOMPARE(await(_prefs.loadGroupId()), std::nullopt);
    QCOMPARE(await(_prefs.loadSidebarOrder()), std::nullopt);
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are compared, since loading must not repair, empty or rewrite the file.
    QCOMPARE(file.readAll(), garbage);
    // Closed before the save, because some platforms refuse to replace a file that is still open.
    file.close();

    QVERIFY(await(_prefs.saveThemeMode("light")));
    QCOMPARE(await(_prefs.loadThemeMode()), std::optional<QString>("light"));
}

void PreferencesServiceTest::logoutRemovesOnlyTheIdPair()
{
    QVERIFY(await(_prefs.saveGroupId("group-1")));
    QVERIFY(await(_prefs.saveUserId("member-1")));
    QVERIFY(await(_prefs.saveThemeMode("dark")));
    QVERIFY(await(_prefs.saveSidebarOrder({"todo", "dashboard"})));
    QVERIFY(await(_prefs.saveEventFontSize(12.0)));
    QVERIFY(await(_prefs.saveHolidayCountryCodes({"US"})));

    await(_prefs.logoutGroup());

    QCOMPARE(await(_prefs.loadUserId()), std::nullopt);
    QCOMPARE(await(_prefs.loadGroupId()), std::nullopt);
    // An id stored as empty text would load as absent as well, so only the file shows that logout
    // removed the entries rather than blanking them.
    QVERIFY(!readFile().contains("kivelo_desktop.user_id"));
    QVERIFY(!readFile().contains("kivelo_desktop.group_id"));
    QCOMPARE(await(_prefs.loadThemeMode()), std::optional<QString>("dark"));
    QCOMPARE(await(_prefs.loadSidebarOrder()), std::optional<QStringList>(QStringList{"todo", "dashboard"}));
    QCOMPARE(await(_prefs.loadEventFontSize()), std::optional<double>(12.0));
    QCOMPARE(await(_prefs.loadHolidayCountryCodes()), std::optional<QStringList>(QStringList{"US"}));

    // Logging out twice is harmless.
    await(_prefs.logoutGroup());
}

void PreferencesServiceTest::resetSidebarOrderRemovesTheEntry()
{
    QVERIFY(await(_prefs.saveSidebarOrder({"meal", "album"})));
    QVERIFY(await(_prefs.resetSidebarOrder()));
    QCOMPARE(await(_prefs.loadSidebarOrder()), std::nullopt);
    // A value of the wrong type would also load as absent, so the file is checked for the key
    // itself.
    QVERIFY(!readFile().contains("kivelo_desktop.sidebar_order"));
}

void PreferencesServiceTest::storeFailuresReachTheCaller()
{
    // A store that can be neither read nor written: its path names a folder.
    PreferenceStore::setFilePath(_dir->path());

    // Saves and the reset report the failure as false, and a load gives nothing, just as for an
    // absent entry. Only logout throws, since it has no result to carry the failure.
    QCOMPARE(await(_prefs.saveThemeMode("dark")), false);
    QCOMPARE(await(_prefs.saveEventFontSize(11.5)), false);
    QCOMPARE(await(_prefs.resetSidebarOrder()), false);
    QCOMPARE(await(_prefs.loadThemeMode()), std::nullopt);
    // A logout that cannot remove the ids must not look like a success.
    QVERIFY(await(failsWithRuntimeError(_prefs.logoutGroup())));
}

void PreferencesServiceTest::separateInstancesShareTheStore()
{
    // Each temporary service lives until the end of its full statement, and await finishes within
    // it, so the coroutine does not outlive its object. The second instance can know the id only
    // through the shared store.
    QVERIFY(await(PreferencesService().saveGroupId("group-7")));
    QCOMPARE(await(PreferencesService().loadGroupId()), std::optional<QString>("group-7"));
    QVERIFY(PreferenceStore::filePath().endsWith(QStringLiteral("preferences.json")));
}

// QCoro::waitFor needs an application object for its event loop; the core one made here is enough,
// and no display is required.
QTEST_GUILESS_MAIN(PreferencesServiceTest)
#include "preferences_service_test.moc"
