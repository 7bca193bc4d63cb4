// The version rule, the release feed reader, the reading of app_config rows and the decisions of
// the version check, over rows held in memory.
#include "data/app_config_data_source.h"
#include "data/preferences_service.h"
#include "data/release_feed_reader.h"
#include "data/version_check_manager.h"
#include "fake_app_config_data_source.h"
#include "foundation/preference_store.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace kivelo;

namespace {

// Parses a literal into the object a row holds. Text that doesn't parse, or whose root isn't an
// object, comes back as an empty object, so a typo in a literal shows up as a row without keys and
// not as a parse error.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

}  // namespace

// Qt Test pairs each slot with the one of the same name ending in _data: that one fills a table,
// and the test then runs once per row, with init() before every run. A new column has to be added
// in the table, in each of its rows and as a QFETCH of the same name and type.
class VersionChecksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void versionRule_data();
    void versionRule();

    void feedReader_data();
    void feedReader();

    void maintenanceRow_data();
    void maintenanceRow();

    void checkVersion_data();
    void checkVersion();
    void answeredVersionIsTheShownOne();

private:
    // Holds the preference files of the whole run and removes them when the test object is
    // destroyed.
    QTemporaryDir _dir;
};

// Runs once before the tests. If the check here fails, Qt Test runs none of them, so init() never
// builds a path from an unusable directory.
void VersionChecksTest::initTestCase()
{
    QVERIFY(_dir.isValid());
}

void VersionChecksTest::init()
{
    // A fresh, empty preference store for each test.
    static int round = 0;
    // The counter is static and goes up before use, giving prefs-1.json, prefs-2.json and so on.
    // Table rows get a file each too, so an answered version saved by one row of checkVersion() is
    // not there for the next.
    PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs-%1.json").arg(++round)));
}

void VersionChecksTest::versionRule_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Both directions are stated because "not lower" alone doesn't tell equal from higher: false
    // in both columns means the two versions tie.
    QTest::addColumn<bool>("aLower");
    QTest::addColumn<bool>("bLower");

    // Compared as text, "1.2.10" would sort before "1.2.9"; as numbers 9 is less than 10, so a is
    // the lower one.
    QTest::newRow("third piece as number") << "1.2.9" << "1.2.10" << true << false;
    QTest::newRow("missing piece is 0") << "1.2" << "1.2.0" << false << false;
    QTest::newRow("fourth piece ignored") << "1.2.3.9" << "1.2.3" << false << false;
    QTest::newRow("major wins") << "1.9.9" << "2.0" << true << false;
    // Reads as 1.0.5, which is below 1.0.6. The next row has the same a against 1.0.5 and ties,
    // which pins the unreadable piece to exactly 0.
    QTest::newRow("unreadable piece is 0") << "1.x.5" << "1.0.6" << true << false;
    QTest::newRow("unreadable equals 0") << "1.x.5" << "1.0.5" << false << false;
    // Splitting at the dots leaves "0+7" as the third piece; it counts as 0, so the two versions
    // tie.
    QTest::newRow("build suffix unreadable") << "1.0.0+7" << "1.0.0" << false << false;
    // The minus sign is read as part of the number: -1 is below 0. Were the piece taken as
    // unreadable it would count as 0 and the versions would tie.
    QTest::newRow("signed pieces") << "1.-1.0" << "1.0.0" << true << false;
    QTest::newRow("empty is 0.0.0") << "" << "0.0.1" << true << false;
    QTest::newRow("equal") << "3.4.5" << "3.4.5" << false << false;
}

void VersionChecksTest::versionRule()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, aLower);
    QFETCH(bool, bLower);
    QCOMPARE(VersionCheckManager::isVersionLower(a, b), aLower);
    QCOMPARE(VersionCheckManager::isVersionLower(b, a), bLower);
}

void VersionChecksTest::feedReader_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("version");  // empty: nothing
    QTest::addColumn<QString>("url");

    // Opens the rss and channel elements and binds the sparkle prefix that the items use; each
    // feed has to end with tail to be well formed.
    const QByteArray head = "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>";
    const QByteArray tail = "</channel></rss>";
    // The other system's item comes first and has the higher version, 9.0.0, so neither position
    // nor version may win over the os attribute.
    QTest::newRow("windows item after another system")
        << head + "<item><sparkle:version>9.0.0</sparkle:version><enclosure url=\"https://x/mac.dmg\" sparkle:os=\"macos\"/></item>"
                  "<item><sparkle:version>2.1.0</sparkle:version><enclosure url=\"https://x/win.exe\" sparkle:os=\"windows\"/></item>" + tail
        << "2.1.0" << "https://x/win.exe";
    QTest::newRow("windows item without version gives nothing")
        << head + "<item><enclosure url=\"https://x/win.exe\" sparkle:os=\"windows\"/></item>" + tail << "" << "";
    // The first item is passed over because it has no version. Of the two that remain the earlier
    // one is taken, 1.5.0, although 1.6.0 follows: document order decides, not the highest number.
    // The version element is also accepted here without its prefix.
    QTest::newRow("first usable windows item wins")
        << head + "<item><enclosure url=\"https://x/a.exe\" sparkle:os=\"windows\"/></item>"
                  "<item><version>1.5.0</version><enclosure url=\"https://x/b.exe\" sparkle:os=\"windows\"/></item>"
                  "<item><version>1.6.0</version><enclosure url=\"https://x/c.exe\" sparkle:os=\"windows\"/></item>" + tail
        << "1.5.0" << "https://x/b.exe";
    QTest::newRow("other systems only") << head + "<item><version>1.0</version><enclosure url=\"https://x/m\" sparkle:os=\"macos\"/></item>" + tail
                                        << "" << "";
    QTest::newRow("os attribute must match exactly")
        << head + "<item><version>1.0</version><enclosure url=\"https://x/w\" sparkle:os=\"Windows\"/></item>" + tail << "" << "";
    // The second enclosure would match, but the item is judged by its first one, which names
    // macos.
    QTest::newRow("only the first enclosure counts")
        << head + "<item><version>1.0</version><enclosure url=\"https://x/m\" sparkle:os=\"macos\"/>"
                  "<enclosure url=\"https://x/w\" sparkle:os=\"windows\"/></item>" + tail << "" << "";
    // The text is joined across character data and child elements: " " + "3." + "0" + ".1" gives "
    // 3.0.1". The leading space stays, so the reader doesn't trim.
    QTest::newRow("version text with character data")
        << head + "<item><sparkle:version> <![CDATA[3.]]>0<b>.1</b></sparkle:version><enclosure url=\"https://x/w\" sparkle:os=\"windows\"/></item>" + tail
        << " 3.0.1" << "https://x/w";
    QTest::newRow("items nested anywhere")
        << head + "<group><item><version>4.0.0</version><enclosure url=\"https://x/w\" sparkle:os=\"windows\"/></item></group>" + tail
        << "4.0.0" << "https://x/w";
    // The item itself is complete, but tail is left out and channel and rss are never closed. An
    // error after a usable item still voids the whole feed.
    QTest::newRow("broken xml") << head + "<item><version>1.0</version><enclosure url=\"https://x/w\" sparkle:os=\"windows\"/></item>"
                                << "" << "";
    QTest::newRow("not xml at all") << QByteArray("{\"version\": \"1.0\"}") << "" << "";
    QTest::newRow("empty") << QByteArray() << "" << "";

    // Nesting and text volume are bounded: hostile depth is refused quickly, without the stack
    // or memory growing with it, while a usable item nested moderately deep is still found.
    const QByteArray item = "<item><version>5.0</version><enclosure url=\"https://x/w\" sparkle:os=\"windows\"/></item>";
    // Wraps inner in depth extra elements. The rss and channel around them add two levels, and an
    // item with its children two more, so a depth of kMaxDepth - 8 reaches kMaxDepth - 4.
    const auto nested = [&](int depth, const QByteArray& inner) {
        return head + QByteArray("<g>").repeated(depth) + inner + QByteArray("</g>").repeated(depth) + tail;
    };
    QTest::newRow("item nested well below the cap") << nested(ReleaseFeedReader::kMaxDepth - 8, item) << "5.0" << "https://x/w";
    // With rss and channel on top, the wrappers alone already pass the cap, so the usable item
    // inside them is not reported.
    QTest::newRow("nested beyond the cap") << nested(ReleaseFeedReader::kMaxDepth, item) << "" << "";
    QTest::newRow("nested 100000 deep") << nested(100000, item) << "" << "";
    // The enclosure matches and comes first, so what makes the item unusable is its version: 2000
    // nested elements around 1 MiB of text.
    QTest::newRow("deep and full of text")
        << head + "<item><enclosure url=\"https://x/w\" sparkle:os=\"windows\"/><version>" + QByteArray("<v>").repeated(2000)
               + QByteArray(1024 * 1024, 'x') + QByteArray("</v>").repeated(2000) + "</version></item>" + tail
        << "" << "";
    // The same 1 MiB outside a version element does no harm: the item after it is still found.
    QTest::newRow("much text outside the version")
        << head + "<description>" + QByteArray(1024 * 1024, 'x') + "</description>" + item + tail << "5.0" << "https://x/w";
}

void VersionChecksTest::feedReader()
{
    QFETCH(QByteArray, feed);
    QFETCH(QString, version);
    QFETCH(QString, url);
    const auto found = ReleaseFeedReader::latestWindowsVersion(feed);
    // An empty version column stands for "nothing found"; the url column is not looked at in that
    // case.
    if (version.isEmpty()) {
        QVERIFY(!found);
    } else {
        // QVERIFY returns from the test when it fails, so found is not dereferenced below while
        // empty.
        QVERIFY(found);
        QCOMPARE(found->version, version);
        QCOMPARE(found->downloadUrl, url);
    }
}

void VersionChecksTest::maintenanceRow_data()
{
    QTest::addColumn<QByteArray>("row");  // empty: no row at all
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("message");

    QTest::newRow("no row") << QByteArray() << false << "";
    // A missing platforms key means the row applies here; an empty list, further down, means it
    // doesn't.
    QTest::newRow("enabled, platforms absent") << QByteArray(R"({"enabled": true, "message": "Back at 6"})") << true << "Back at 6";
    QTest::newRow("enabled for mobile only") << QByteArray(R"({"enabled": true, "platforms": ["ios", "android"]})") << false << "";
    QTest::newRow("enabled for windows") << QByteArray(R"({"enabled": true, "platforms": ["ios", "windows"]})") << true << "";
    QTest::newRow("enabled for desktop") << QByteArray(R"({"enabled": true, "platforms": ["desktop"]})") << true << "";
    QTest::newRow("platform names are case-sensitive") << QByteArray(R"({"enabled": true, "platforms": ["Windows", "ALL"]})") << false << "";
    QTest::newRow("empty platform list") << QByteArray(R"({"enabled": true, "platforms": []})") << false << "";
    // The message is passed on even when maintenance is off, so a caller has to go by the flag and
    // not by whether there is a message.
    QTest::newRow("disabled for all") << QByteArray(R"({"enabled": false, "platforms": ["all"], "message": "x"})") << false << "x";
    QTest::newRow("enabled absent") << QByteArray(R"({"message": "x"})") << false << "x";
    // A malformed row must not read as maintenance, nor fail the check that follows.
    QTest::newRow("enabled not a truth value") << QByteArray(R"({"enabled": "yes"})") << false << "";
    QTest::newRow("platforms not a list") << QByteArray(R"({"enabled": true, "platforms": "all"})") << false << "";
    // One field of the wrong type turns the whole row off, although enabled is true. A message
    // that is merely absent, as in the desktop row above, leaves maintenance on.
    QTest::newRow("message not a text") << QByteArray(R"({"enabled": true, "message": 5})") << false << "";
}

void VersionChecksTest::maintenanceRow()
{
    QFETCH(QByteArray, row);
    QFETCH(bool, on);
    QFETCH(QString, message);
    auto source = std::make_shared<FakeAppConfigDataSource>();
    // With an empty column nothing is inserted, so the source meets a missing row and not a row
    // holding an empty object.
    if (!row.isEmpty())
        source->rows.insert(QStringLiteral("maintenance_mode"), QJsonDocument::fromJson(row).object());
    // waitFor blocks until the coroutine has finished, which lets the result be compared right
    // here.
    const MaintenanceModeInfo info = QCoro::waitFor(source->fetchMaintenanceMode());
    QCOMPARE(info.isMaintenanceMode, on);
    QCOMPARE(info.message, message);
}

void VersionChecksTest::checkVersion_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QByteArray>("required");     // the row's value, empty: no row
    QTest::addColumn<QByteArray>("recommended");
    QTest::addColumn<QByteArray>("latest");
    QTest::addColumn<QString>("answered");        // saved answered version, empty: none
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("version");         // "-": none
    QTest::addColumn<QString>("url");             // "-": none

    // The results travel as plain int, so the enum needs no registration as a column type;
    // checkVersion() casts the actual result the same way.
    const int up = int(VersionCheckResult::upToDate);
    const int rec = int(VersionCheckResult::recommendedUpdate);
    const int force = int(VersionCheckResult::forceUpdate);
    const QByteArray latest = R"({"windows": "2.2.0", "download_url_windows": "https://dl/2.2.0.exe"})";

    QTest::newRow("nothing configured") << "1.0.0" << QByteArray() << QByteArray() << QByteArray() << "" << up << "-" << "-";
    // 1.9.0 is below both 2.0.0 and 2.1.0, and the required version decides. The version to show
    // is 2.2.0 from the latest row, not the 2.0.0 that forced the update.
    QTest::newRow("required wins over recommended")
        << "1.9.0" << QByteArray(R"({"windows": "2.0.0"})") << QByteArray(R"({"windows": "2.1.0"})") << latest << ""
        << force << "2.2.0" << "https://dl/2.2.0.exe";
    // Running exactly the required version is enough, as 2.0.0 is not lower than 2.0.0; it is
    // still below 2.1.0, which gives the recommendation.
    QTest::newRow("required met, recommended not")
        << "2.0.0" << QByteArray(R"({"windows": "2.0.0"})") << QByteArray(R"({"windows": "2.1.0"})") << latest << ""
        << rec << "2.2.0" << "https://dl/2.2.0.exe";
    // Without a latest row the version shown falls back to the required one, and there is no
    // download address at all.
    QTest::newRow("required without latest row")
        << "1.0.0" << QByteArray(R"({"windows": "1.1.0"})") << QByteArray() << QByteArray() << "" << force << "1.1.0" << "-";
    QTest::newRow("recommendation answered already")
        << "1.4.0" << QByteArray() << QByteArray(R"({"windows": "1.5.0"})") << QByteArray() << "1.5.0" << up << "-" << "-";
    // The answer 1.4.9 is below the recommended 1.5.0, so it doesn't silence it; the row above,
    // answered with 1.5.0 itself, stays quiet.
    QTest::newRow("lower answer offers again")
        << "1.4.0" << QByteArray() << QByteArray(R"({"windows": "1.5.0"})") << QByteArray() << "1.4.9" << rec << "1.5.0" << "-";
    // The latest-version row without `windows` must not show a made-up 1.0.0.
    QTest::newRow("latest row without version shows the recommended one")
        << "1.4.0" << QByteArray() << QByteArray(R"({"windows": "1.5.0"})")
        << QByteArray(R"({"download_url_windows": "https://dl/x.exe"})") << "" << rec << "1.5.0" << "https://dl/x.exe";
    // The latest row exists but is empty, so the address is present and empty (""), unlike the "-"
    // of a row that is missing.
    QTest::newRow("latest row without version, forced")
        << "1.4.0" << QByteArray(R"({"windows": "1.6.0"})") << QByteArray() << QByteArray("{}") << "" << force << "1.6.0" << "";
    // A required version given as a number forces nothing, and the latest row, though its 2.2.0 is
    // above 1.0.0, doesn't prompt an update by itself.
    QTest::newRow("windows not a text") << "1.0.0" << QByteArray(R"({"windows": 2})") << QByteArray() << latest << ""
                                        << up << "-" << "-";
    // 1.0.0 is below the required 2.0.0, yet a latest version of the wrong type ends in upToDate.
    // Only a missing one falls back to the required version, as in the forced row above.
    QTest::newRow("latest version not a text")
        << "1.0.0" << QByteArray(R"({"windows": "2.0.0"})") << QByteArray() << QByteArray(R"({"windows": 3})") << "" << up << "-" << "-";
    QTest::newRow("running newer than everything")
        << "3.0.0" << QByteArray(R"({"windows": "2.0.0"})") << QByteArray(R"({"windows": "2.1.0"})") << latest << ""
        << up << "-" << "-";
}

void VersionChecksTest::checkVersion()
{
    QFETCH(QString, running);
    QFETCH(QByteArray, required);
    QFETCH(QByteArray, recommended);
    QFETCH(QByteArray, latest);
    QFETCH(QString, answered);
    QFETCH(int, result);
    QFETCH(QString, version);
    QFETCH(QString, url);

    auto source = std::make_shared<FakeAppConfigDataSource>();
    if (!required.isEmpty())
        source->rows.insert(QStringLiteral("desktop_required_version"), QJsonDocument::fromJson(required).object());
    if (!recommended.isEmpty())
        source->rows.insert(QStringLiteral("desktop_recommended_version"), QJsonDocument::fromJson(recommended).object());
    if (!latest.isEmpty())
        source->rows.insert(QStringLiteral("desktop_latest_version"), QJsonDocument::fromJson(latest).object());
    auto preferences = std::make_shared<PreferencesService>();
    // Saved before the check runs, through the same service the manager is given, as if an earlier
    // start had answered.
    if (!answered.isEmpty())
        QVERIFY(QCoro::waitFor(preferences->saveRecommendedUpdateShownVersion(answered)));

    // The running version is passed in, so the results don't depend on the version of the build.
    VersionCheckManager manager(source, preferences, running);
    const VersionCheckInfo info = QCoro::waitFor(manager.checkVersion());
    QCOMPARE(int(info.result), result);
    // "-" stands for an absent value, which keeps it apart from one that is present but empty.
    QCOMPARE(info.version.value_or(QStringLiteral("-")), version);
    QCOMPARE(info.downloadUrl.value_or(QStringLiteral("-")), url);
    // A forced update has to be decided before the recommendation is looked up, so its key must
    // not be among those requested.
    if (result == int(VersionCheckResult::forceUpdate))
        QVERIFY(!source->requestedKeys.contains(QStringLiteral("desktop_recommended_version")));
}

void VersionChecksTest::answeredVersionIsTheShownOne()
{
    // Marking the shown recommendation makes the next start quiet; a higher one comes back.
    auto source = std::make_shared<FakeAppConfigDataSource>();
    source->rows.insert(QStringLiteral("desktop_recommended_version"), json(R"({"windows": "1.5.0"})"));
    // This row has an address but no version, so the version shown, and then marked, is the
    // recommended 1.5.0.
    source->rows.insert(QStringLiteral("desktop_latest_version"), json(R"({"download_url_windows": "https://dl/x"})"));
    auto preferences = std::make_shared<PreferencesService>();
    VersionCheckManager manager(source, preferences, QStringLiteral("1.4.0"));

    const VersionCheckInfo first = QCoro::waitFor(manager.checkVersion());
    QCOMPARE(int(first.result), int(VersionCheckResult::recommendedUpdate));
    QCoro::waitFor(manager.markRecommendedUpdateShown(*first.version));
    // What is stored is the version that was shown, not the running 1.4.0.
    QCOMPARE(QCoro::waitFor(preferences->loadRecommendedUpdateShownVersion()), std::optional<QString>(QStringLiteral("1.5.0")));
    QCOMPARE(int(QCoro::waitFor(manager.checkVersion()).result), int(VersionCheckResult::upToDate));

    // 1.6.0 is above the answered 1.5.0, so the offer returns. The manager is the same one as
    // before, which also shows that it reads the rows anew at each check.
    source->rows.insert(QStringLiteral("desktop_recommended_version"), json(R"({"windows": "1.6.0"})"));
    QCOMPARE(int(QCoro::waitFor(manager.checkVersion()).result), int(VersionCheckResult::recommendedUpdate));
}

// Creates a QCoreApplication, so the tests need no display but still have the event loop that
// waitFor relies on.
QTEST_GUILESS_MAIN(VersionChecksTest)
#include "version_checks_test.moc"
