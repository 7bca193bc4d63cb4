// The auto updater service over a recording updater, the link-scheme registration and the
// app's time zone.
#include "data/auto_updater_service.h"
#include "platform/desktop_entry_url_scheme_registrar.h"
#include "platform/fake_native_updater.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"
#include "platform/system_time_zone_service.h"
#include "platform/url_scheme_registrar.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace kivelo;

namespace {

// Whether the task ends with one of our exceptions (waitFor itself cannot pass one on).
QCoro::Task<bool> failsWithException(QCoro::Task<void> task)
{
    // Only our own Exception type counts as the expected failure. Any other exception goes on out
    // of this coroutine instead of turning into true.
    try {
        // The task can only be moved, not copied. Its stored exception is thrown again by this
        // co_await, so the co_await has to sit inside the try block.
        co_await std::move(task);
    } catch (const Exception&) {
        co_return true;
    }
    co_return false;
}

}  // namespace

// Each slot builds its own fake updater or registrar, so the slots can run in any order or singly.
// The exception is the TZ variable, which belongs to the whole process: the last slot changes it
// and puts it back.
class PlatformServicesTest : public QObject
{
    Q_OBJECT

private slots:
    void updaterInitTwiceTalksToTheUpdaterOnce();
    void updaterInitFailureIsRetriedByTheInteractiveCheck();
    void interactiveCheckFailureReachesTheCaller();
    void backgroundCheckFailureIsSwallowed();

    void windowsRegistryValues_data();
    void windowsRegistryValues();
    void desktopEntryIsRewrittenAtEveryStart();

    void appZoneIsTokyo();
    void childProcessKeepsTheMachineZone();
};

void PlatformServicesTest::updaterInitTwiceTalksToTheUpdaterOnce()
{
    auto updater = std::make_shared<FakeNativeUpdater>();
    AutoUpdaterService service(updater, QStringLiteral("https://example.test/appcast.xml"));
    QCoro::waitFor(service.init());
    // Registered after the first init, so only the second one can supply the message. QtTest fails
    // the slot if an expected message never arrives.
    QTest::ignoreMessage(QtInfoMsg, "AutoUpdaterService already initialized");
    QCoro::waitFor(service.init());
    // The whole list is compared, so both order and number count: the feed address is set before
    // the first check, and a second init that reached the updater would add a fourth entry.
    QCOMPARE(updater->calls, (QStringList{QStringLiteral("setFeedUrl https://example.test/appcast.xml"),
                                          QStringLiteral("setScheduledCheckInterval 3600"),
                                          QStringLiteral("checkForUpdates background")}));
}

void PlatformServicesTest::updaterInitFailureIsRetriedByTheInteractiveCheck()
{
    auto updater = std::make_shared<FakeNativeUpdater>();
    updater->failSetFeedUrl = true;
    AutoUpdaterService service(updater, QStringLiteral("https://example.test/feed"));
    // The failure is logged with where it was handled.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Failed to initialize AutoUpdaterService: ")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Stack trace: ")));
    QCoro::waitFor(service.init());  // never throws
    // A failed init leaves the service uninitialized, which is what lets a later interactive check
    // try the set-up again.
    QVERIFY(!service.isInitialized());

    // Still failing: the interactive check gives up quietly.
    QCoro::waitFor(service.checkForUpdatesInteractively());
    QCOMPARE(updater->calls.count(QStringLiteral("checkForUpdates interactive")), 0);

    updater->failSetFeedUrl = false;
    // Dropped so that the comparison below sees the successful attempt alone.
    updater->calls.clear();
    QCoro::waitFor(service.checkForUpdatesInteractively());
    QVERIFY(service.isInitialized());
    // The interactive check first catches up on the whole set-up, its background check included,
    // and only then makes its own check: three calls from init, then one more.
    QCOMPARE(updater->calls, (QStringList{QStringLiteral("setFeedUrl https://example.test/feed"),
                                          QStringLiteral("setScheduledCheckInterval 3600"),
                                          QStringLiteral("checkForUpdates background"),
                                          QStringLiteral("checkForUpdates interactive")}));
}

void PlatformServicesTest::interactiveCheckFailureReachesTheCaller()
{
    auto updater = std::make_shared<FakeNativeUpdater>();
    AutoUpdaterService service(updater, QStringLiteral("https://example.test/feed"));
    QCoro::waitFor(service.init());
    // Switched on only after init, so the background check in init still succeeds and the
    // exception can come only from the interactive check.
    updater->failChecks = true;
    QVERIFY(QCoro::waitFor(failsWithException(service.checkForUpdatesInteractively())));
}

void PlatformServicesTest::backgroundCheckFailureIsSwallowed()
{
    auto updater = std::make_shared<FakeNativeUpdater>();
    // Set before init, so the check that init itself starts is the one that fails. Unlike a
    // failing setFeedUrl, this still leaves the service initialized.
    updater->failChecks = true;
    AutoUpdaterService service(updater, QStringLiteral("https://example.test/feed"));
    QCoro::waitFor(service.init());
    QVERIFY(service.isInitialized());
}

void PlatformServicesTest::windowsRegistryValues_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("command");
    // The quotes round the program keep a path with blanks in one piece, and those round %1, which
    // Windows replaces with the opened link, do the same for the link.
    QTest::newRow("plain") << "C:/kivelo/kivelo.exe" << R"("C:\kivelo\kivelo.exe" "%1")";
    QTest::newRow("blanks in path") << "C:/Program Files/kivelo app/kivelo.exe"
                                    << R"("C:\Program Files\kivelo app\kivelo.exe" "%1")";
}

void PlatformServicesTest::windowsRegistryValues()
{
    QFETCH(QString, executable);
    QFETCH(QString, command);
#ifndef Q_OS_WIN
    // toNativeSeparators only turns slashes round on Windows.
    command.replace(u'\\', u'/');
#endif
    using Value = UrlSchemeRegistrar::RegistryValue;
    // The values come back as plain data, so the table can be compared on systems that have no
    // registry.
    const auto values = UrlSchemeRegistrar::windowsRegistryValues(executable);
    // Each entry is key, value name, data. An empty name means the key's default value, and
    // Windows takes the presence of "URL Protocol", even with empty data, as the mark of a link
    // scheme.
    QCOMPARE(values, (QList<Value>{
                         {QStringLiteral("Software\\Classes\\kivelo"), QStringLiteral("URL Protocol"), QString()},
                         {QStringLiteral("Software\\Classes\\kivelo"), QString(), QStringLiteral("URL:kivelo Protocol")},
                         {QStringLiteral("Software\\Classes\\kivelo\\shell\\open\\command"), QString(), command},
                     }));
}

void PlatformServicesTest::desktopEntryIsRewrittenAtEveryStart()
{
    QTemporaryDir dir;
    // Not created here: the registrar has to make the folder itself before it can write the entry.
    const QString folder = dir.filePath(QStringLiteral("applications"));
    const QString path = folder + QStringLiteral("/kivelo.desktop");

    DesktopEntryUrlSchemeRegistrar first(QStringLiteral("/opt/old place/kivelo"), folder, QString());
    first.registerScheme();
    // Same folder, so the same file as the first registrar, but a path with a blank, quotes and a
    // per cent sign. In the file, "apps" becomes \\"apps\\" and 100% becomes 100%%.
    DesktopEntryUrlSchemeRegistrar second(QStringLiteral("/opt/my \"apps\"/100%/kivelo"), folder, QString());
    second.registerScheme();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nMimeType=x-scheme-handler/kivelo;\n"));
    // The path survives the quoting rules of Exec: \" inside quotes, %% for a per cent sign, and
    // the key-file escape of the backslash.
    QVERIFY2(text.contains(R"(Exec="/opt/my \\"apps\\"/100%%/kivelo" %u)"), text.constData());
    // The second start must replace the entry; a registrar that appended, or kept an existing
    // file, would leave the old path behind.
    QVERIFY(!text.contains("old place"));

    // A folder that cannot be created is reported in the log, never thrown.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    // A plain file now has the name that the next registrar needs as a parent folder, so creating
    // blocked/applications has to fail.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DesktopEntryUrlSchemeRegistrar blocked(QStringLiteral("/x"), dir.filePath(QStringLiteral("blocked/applications")), QString());
    blocked.registerScheme();
}

void PlatformServicesTest::appZoneIsTokyo()
{
    const QTimeZone zone = TimeZoneService::current().localZone();
    QVERIFY(zone.isValid());
    // 2026-01-01T00:00:00Z is 09:00 in Tokyo, whatever this machine's zone.
    const QDateTime utc(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    QCOMPARE(utc.toTimeZone(zone).time(), QTime(9, 0));
}

void PlatformServicesTest::childProcessKeepsTheMachineZone()
{
    // A machine in Los Angeles: the client reckons in the household's zone, but a browser or
    // installer it starts must run in the machine's own zone.
    const QByteArray machineZone = qgetenv("TZ");
    qputenv("TZ", "America/Los_Angeles");
    const QDateTime utc(QDate(2026, 12, 15), QTime(20, 30), QTimeZone::utc());
    // 20:30 UTC plus nine hours is 05:30 on the next day, so the date must move from the 15th to
    // the 16th as well as the time.
    QCOMPARE(HouseholdZone::toLocal(utc), QDateTime(QDate(2026, 12, 16), QTime(5, 30), HouseholdZone::zone()));
    QCOMPARE(HouseholdZone::toLocal(AppClock::nowUtc()).offsetFromUtc(), 9 * 3600);
    // Children inherit this variable, so the conversions above must work without changing it.
    QCOMPARE(qgetenv("TZ"), QByteArray("America/Los_Angeles"));

    const QString date = QStandardPaths::findExecutable(QStringLiteral("date"));
    if (date.isEmpty()) {
        qputenv("TZ", machineZone);
        QSKIP("no date program");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("zone.txt"));
    // Started as the client starts its children: detached, with the environment it inherited.
    QProcess child;
    child.setProgram(date);
    child.setArguments({QStringLiteral("-d"), QStringLiteral("@1781555400"), QStringLiteral("+%H:%M %z")});
    // A detached child has no pipe back to this process, so its output goes to a file that is read
    // afterwards.
    child.setStandardOutputFile(out);
    QVERIFY(child.startDetached());
    // The file may exist before anything is written to it, so its size is polled, not its
    // existence. A new QFileInfo for each try avoids a cached size.
    QTRY_VERIFY(QFileInfo(out).size() > 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 1781555400 is 2026-06-15T20:30Z: 13:30 in Los Angeles (summer time), 05:30 in Tokyo.
    QCOMPARE(file.readAll().trimmed(), QByteArray("13:30 -0700"));
    // A null result means that TZ was not set at all, which differs from set but empty, so it is
    // removed again and not written back as an empty value.
    if (machineZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", machineZone);
}

QTEST_GUILESS_MAIN(PlatformServicesTest)
#include "platform_services_test.moc"
