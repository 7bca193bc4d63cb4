// The operators' settings and the release feed as the local stand-in serves them.
#include "common/backend_test_client.h"
#include "data/app_config_data_source.h"
#include "data/preferences_service.h"
#include "data/version_check_manager.h"
#include "foundation/preference_store.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/supabase_client.h"

#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace kivelo;

// Runs the settings source, the version check and the release feed against a running local
// backend, so that real queries and parsing are exercised. Rows are written with SQL through the
// backend client and read back through the application's own Supabase client. The backend keeps
// its rows between tests, so cleanup puts the seed back after each one, and the release version is
// reset once at the end. A run needs the environment that describes the backend.
class AppConfigBackendTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void rowsOfEveryShape_data();
    void rowsOfEveryShape();
    void forcedUpdateFromTheSeededRows();
    void releaseFeed();

private:
    void setRow(const QString& key, const QString& valueJson);
    std::unique_ptr<BackendTestClient> _backend;
    std::unique_ptr<SupabaseClient> _supabase;
    QTemporaryDir _dir;
};

void AppConfigBackendTest::initTestCase()
{
    QString error;
    // A message in error means that the environment cannot be used. Stopping here keeps the
    // clients from being built from it, and Qt then runs none of the tests.
    const auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _backend = std::make_unique<BackendTestClient>(env);
    _supabase = std::make_unique<SupabaseClient>(QUrl(env.url), env.anonKey, std::make_shared<MemorySecretStore>(),
                                                 std::make_shared<FakeUrlOpener>());
    // Keeps the preferences that the version checks use in a temporary directory, away from the
    // user's own.
    PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs.json")));
}

// Inserts the row or replaces its value, so it works whether or not the key exists. Both texts are
// filled in by one arg call, so a %1 or %2 inside the JSON would stay as it is.
void AppConfigBackendTest::setRow(const QString& key, const QString& valueJson)
{
    QString error;
    _backend->sql(QStringLiteral("insert into public.app_config (key, value) values ('%1', '%2'::jsonb) "
                                 "on conflict (key) do update set value = excluded.value")
                      .arg(key, valueJson),
                  &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Qt calls this after each test and each data row, even a failed one, so changes to these four
// keys do not leak into the next.
void AppConfigBackendTest::cleanup()
{
    // Back to the seed, which other tests expect.
    setRow(QStringLiteral("maintenance_mode"), QString::fromUtf8(R"({"enabled": false, "message": "", "platforms": ["all"]})"));
    setRow(QStringLiteral("desktop_required_version"), QString::fromUtf8(R"({"windows": "1.0.0"})"));
    setRow(QStringLiteral("desktop_recommended_version"), QString::fromUtf8(R"({"windows": "1.0.0"})"));
    setRow(QStringLiteral("desktop_latest_version"),
           QString::fromUtf8(R"({"windows": "1.0.0", "download_url_windows": "https://kivelo.app/download/windows"})"));
}

void AppConfigBackendTest::cleanupTestCase()
{
    // Qt calls this even when initTestCase failed, and then the client may not exist.
    if (_backend) _backend->send("POST", QStringLiteral("/test/v1/release"), R"({"version": "1.0.0"})");
}

void AppConfigBackendTest::rowsOfEveryShape_data()
{
    QTest::addColumn<QString>("maintenance");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("message");
    QTest::newRow("on for desktop") << R"({"enabled": true, "message": "Back soon", "platforms": ["desktop"]})" << true << "Back soon";
    QTest::newRow("seeded: off") << R"({"enabled": false, "message": "", "platforms": ["all"]})" << false << "";
    QTest::newRow("value not an object") << R"(["enabled"])" << false << "";
    QTest::newRow("value a text") << R"("maintenance")" << false << "";
    // The number 1 is not taken for true: an enabled field that is not a bool reads as off.
    QTest::newRow("wrong field type") << R"({"enabled": 1})" << false << "";
}

void AppConfigBackendTest::rowsOfEveryShape()
{
    QFETCH(QString, maintenance);
    QFETCH(bool, on);
    QFETCH(QString, message);
    setRow(QStringLiteral("maintenance_mode"), maintenance);
    AppConfigDataSource source(_supabase.get());
    const MaintenanceModeInfo info = QCoro::waitFor(source.fetchMaintenanceMode());
    QCOMPARE(info.isMaintenanceMode, on);
    QCOMPARE(info.message, message);
    QCOMPARE(QCoro::waitFor(source.getConfig(QStringLiteral("no_such_key"))), std::nullopt);
    // A key that would change the filter if it were spliced into the query.
    QCOMPARE(QCoro::waitFor(source.getConfig(QStringLiteral("maintenance_mode&key=neq.x"))), std::nullopt);
}

void AppConfigBackendTest::forcedUpdateFromTheSeededRows()
{
    setRow(QStringLiteral("desktop_required_version"), QString::fromUtf8(R"({"windows": "1.2.0"})"));
    auto source = std::make_shared<AppConfigDataSource>(_supabase.get());
    VersionCheckManager manager(source, std::make_shared<PreferencesService>(), QStringLiteral("1.1.9"));
    const VersionCheckInfo info = QCoro::waitFor(manager.checkVersion());
    // The running 1.1.9 is below the required 1.2.0, so the update is forced. The version and link
    // shown come from the latest-version row, which still holds the seeded 1.0.0.
    QCOMPARE(int(info.result), int(VersionCheckResult::forceUpdate));
    QCOMPARE(info.version, std::optional<QString>(QStringLiteral("1.0.0")));
    QCOMPARE(info.downloadUrl, std::optional<QString>(QStringLiteral("https://kivelo.app/download/windows")));

    // Without the backend everything reads as missing: up to date.
    SupabaseClient offline(QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("anon"),
                           std::make_shared<MemorySecretStore>(), std::make_shared<FakeUrlOpener>());
    // Even 0.1.0, below the seeded requirement of 1.0.0, has to count as up to date here, so that
    // a failed read does not lock the user out.
    VersionCheckManager offlineManager(std::make_shared<AppConfigDataSource>(&offline),
                                       std::make_shared<PreferencesService>(), QStringLiteral("0.1.0"));
    QCOMPARE(QCoro::waitFor(offlineManager.checkVersion()), VersionCheckInfo::upToDate());
}

void AppConfigBackendTest::releaseFeed()
{
    // The feed is set to 2.3.0; the version comparison below would fail if 9.9.9 were picked up
    // instead.
    QCOMPARE(_backend->send("POST", QStringLiteral("/test/v1/release"), R"({"version": "2.3.0", "otherVersion": "9.9.9"})").status,
             204);
    const QString url = _backend->env().url;
    AppConfigDataSource source(_supabase.get(), QUrl(url + QStringLiteral("/releases/appcast.xml")));
    const auto latest = QCoro::waitFor(source.fetchLatestVersionFromAppcast());
    QVERIFY(latest);
    QCOMPARE(latest->version, QStringLiteral("2.3.0"));
    QVERIFY2(latest->downloadUrl.endsWith(QStringLiteral("/releases/kivelo-2.3.0-setup.exe")), qPrintable(latest->downloadUrl));

    AppConfigDataSource missing(_supabase.get(), QUrl(url + QStringLiteral("/releases/none.xml")));
    QCOMPARE(QCoro::waitFor(missing.fetchLatestVersionFromAppcast()), std::nullopt);
    AppConfigDataSource unreachable(_supabase.get(), QUrl(QStringLiteral("http://127.0.0.1:1/appcast.xml")));
    QCOMPARE(QCoro::waitFor(unreachable.fetchLatestVersionFromAppcast()), std::nullopt);
}

QTEST_GUILESS_MAIN(AppConfigBackendTest)
#include "app_config_backend_test.moc"
