/*
 * Tests the settings object against the values in build_config, so no address or key is spelled
 * out here. The flavour is state shared by the whole process: setFlavor changes what the one
 * Constants instance answers. Tests that switch it therefore put dev back at their end for those
 * that follow.
 */
#include "foundation/build_config.h"
#include "foundation/constants.h"

#include <QtTest>

// QCOMPARE would pick up the QString text form through argument lookup; enums are compared as
// their index instead.

using kivelo::Constants;
using kivelo::Flavor;

// The cases run in declaration order in one process: the first looks at the state before any
// setFlavor call.
class ConstantsTest : public QObject
{
    Q_OBJECT

private slots:
    void startsInDevUntilSetFlavor();
    void prodSwitchesBackendAndWorkerButNotAnalytics();
    void flavourTextForm();
    void flavourFromBuildSetting_data();
    void flavourFromBuildSetting();
    void workerUrlJoinsApiPathsWithoutDoubleSlash();
};

void ConstantsTest::startsInDevUntilSetFlavor()
{
    const Constants& c = Constants::instance();
    QCOMPARE(int(Constants::flavor()), int(Flavor::dev));
    QCOMPARE(c.supabaseUrl(), QString::fromUtf8(kivelo::build_config::kDevSupabaseUrl));
    QCOMPARE(c.supabaseAnonKey(), QString::fromUtf8(kivelo::build_config::kDevSupabaseAnonKey));
    QCOMPARE(c.r2WorkerUrl(), QString::fromUtf8(kivelo::build_config::kDevR2WorkerUrl));
    // The same address on each call means a reference kept by a caller sees later flavour changes.
    QCOMPARE(&c, &Constants::instance());
}

void ConstantsTest::prodSwitchesBackendAndWorkerButNotAnalytics()
{
    const Constants& c = Constants::instance();
    // Taken before the switch as the baseline; the same values must come back under prod.
    const QString measurementId = c.ga4MeasurementId();
    const QString apiSecret = c.ga4ApiSecret();

    Constants::setFlavor(Flavor::prod);
    QCOMPARE(int(Constants::flavor()), int(Flavor::prod));
    // Every accessor reads the flavour again at the call, through the same object.
    QCOMPARE(c.supabaseUrl(), QString::fromUtf8(kivelo::build_config::kProdSupabaseUrl));
    QCOMPARE(c.supabaseAnonKey(), QString::fromUtf8(kivelo::build_config::kProdSupabaseAnonKey));
    QCOMPARE(c.r2WorkerUrl(), QString::fromUtf8(kivelo::build_config::kProdR2WorkerUrl));
    QCOMPARE(c.ga4MeasurementId(), measurementId);
    QCOMPARE(c.ga4ApiSecret(), apiSecret);

    Constants::setFlavor(Flavor::dev);
    QCOMPARE(c.supabaseUrl(), QString::fromUtf8(kivelo::build_config::kDevSupabaseUrl));
}

void ConstantsTest::flavourTextForm()
{
    QCOMPARE(kivelo::toString(Flavor::prod), QStringLiteral("Flavor.prod"));
    QCOMPARE(kivelo::toString(Flavor::dev), QStringLiteral("Flavor.dev"));
    // The numbers are pinned too: with dev at 0, a value-initialised Flavor is dev.
    QCOMPARE(static_cast<int>(Flavor::dev), 0);
    QCOMPARE(static_cast<int>(Flavor::prod), 1);
}

void ConstantsTest::flavourFromBuildSetting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Flavor>("expected");
    QTest::newRow("dev") << "dev" << Flavor::dev;
    QTest::newRow("prod") << "prod" << Flavor::prod;
    // The match is exact and case-sensitive, so a near miss such as "Dev" selects prod, not dev.
    QTest::newRow("other case is prod") << "Dev" << Flavor::prod;
    QTest::newRow("empty is prod") << "" << Flavor::prod;
}

void ConstantsTest::flavourFromBuildSetting()
{
    QFETCH(QString, name);
    QFETCH(Flavor, expected);
    // The string_view below does not own its bytes, so the array needs a name that outlives the
    // call.
    const QByteArray utf8 = name.toUtf8();
    QCOMPARE(int(kivelo::flavorFromName(std::string_view(utf8.constData(), std::size_t(utf8.size())))), int(expected));
    // Independent of the row: the start flavour must be what the same name lookup gives for the
    // configured setting.
    QCOMPARE(int(kivelo::startFlavor()), int(kivelo::flavorFromName(kivelo::build_config::kStartFlavor)));
}

void ConstantsTest::workerUrlJoinsApiPathsWithoutDoubleSlash()
{
    for (Flavor flavor : {Flavor::dev, Flavor::prod}) {
        Constants::setFlavor(flavor);
        const QString base = Constants::instance().r2WorkerUrl();
        if (base.isEmpty())
            continue;  // prod values are supplied only for release configurations
        // The path is appended with its own leading slash, so a base ending in a slash would yield
        // "//api/signed-url/...".
        const QUrl url(base + QStringLiteral("/api/signed-url/") + QStringLiteral("group/photo.jpg"));
        QVERIFY(url.isValid());
        // Looks at the path alone, because the full URL has a "//" after its scheme.
        QVERIFY2(!url.path().contains(QStringLiteral("//")), qPrintable(kivelo::toString(flavor)));
        // This also requires the base to have no path of its own; a base ending in "/v1" would
        // fail here.
        QVERIFY(url.path().startsWith(QStringLiteral("/api/signed-url/")));
    }
    Constants::setFlavor(Flavor::dev);
}

QTEST_GUILESS_MAIN(ConstantsTest)
#include "constants_test.moc"
