// The Measurement Protocol requests as the local stand-in's capture endpoint receives them.
#include "analytics/analytics_manager.h"
#include "analytics/contextual_analytics.h"
#include "analytics/ga4_analytics_adapter.h"
#include "analytics/multi_analytics.h"
#include "analytics/mutable_analytics_context.h"
#include "common/backend_test_client.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace kivelo;

// Sends analytics events through a real GA4AnalyticsAdapter over HTTP, then reads back what
// arrived and checks the path, body and parameters. initTestCase connects one client that the
// tests share, and init empties the recorded requests before each test function and data row, so
// the counts and indexes in a test refer to its own traffic alone. Each send is awaited with
// QCoro::waitFor before the next one and before captured() is called, which is what makes the
// order of the recorded requests predictable. The last test points the adapter at a closed port
// instead and reads nothing back.
class AnalyticsRequestsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void debugModeFollowsTheFlavour_data();
    void debugModeFollowsTheFlavour();
    void clientIdAndEngagementTime();
    void userIdOnlyAfterAGroupIsChosen();
    void unreachableEndpointFailsQuietly();

private:
    QJsonArray captured();
    // Set once in initTestCase and used by init, captured() and the tests that build the collect
    // URL from its env().
    std::unique_ptr<BackendTestClient> _client;
};

void AnalyticsRequestsTest::initTestCase()
{
    QString error;
    const auto env = BackendTestEnv::fromEnvironment(&error);
    // A failed check here returns before _client is created. QtTest then runs none of the test
    // functions, so they can use the pointer without a null check.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client = std::make_unique<BackendTestClient>(env);
}

void AnalyticsRequestsTest::init()
{
    QCOMPARE(_client->send("DELETE", QStringLiteral("/test/v1/analytics")).status, 204);
}

// An answer without a "requests" array comes back as an empty array, so it shows up as a failed
// size check in the calling test.
QJsonArray AnalyticsRequestsTest::captured()
{
    const auto reply = _client->send("GET", QStringLiteral("/test/v1/analytics"));
    return reply.json().object().value(QStringLiteral("requests")).toArray();
}

// Both rows start from the same configured URL ending in /mp/collect; the debug flag alone has to
// make the adapter put /debug in front of that path.
void AnalyticsRequestsTest::debugModeFollowsTheFlavour_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QString>("path");
    QTest::newRow("dev") << true << "/debug/mp/collect";
    QTest::newRow("prod") << false << "/mp/collect";
}

void AnalyticsRequestsTest::debugModeFollowsTheFlavour()
{
    QFETCH(bool, debug);
    QFETCH(QString, path);
    GA4AnalyticsAdapter adapter({QStringLiteral("G-TEST1"), QStringLiteral("s3cr-t_9"), debug},
                                QUrl(_client->env().url + QStringLiteral("/mp/collect")));
    // One parameter with a value and one that is null: the first must arrive unchanged, while the
    // null one must be left out of the event instead of being sent as null.
    OrderedJsonObject parameters;
    parameters.insert(QStringLiteral("present"), QStringLiteral("yes"));
    parameters.insert(QStringLiteral("absent"), QJsonValue(QJsonValue::Null));
    QCoro::waitFor(adapter.log({QStringLiteral("probe"), parameters}));

    const QJsonArray requests = captured();
    QCOMPARE(requests.size(), 1);
    const QJsonObject request = requests.first().toObject();
    QCOMPARE(request.value(QStringLiteral("path")).toString(), path);
    QCOMPARE(request.value(QStringLiteral("measurement_id")).toString(), QStringLiteral("G-TEST1"));
    QCOMPARE(request.value(QStringLiteral("api_secret")).toString(), QStringLiteral("s3cr-t_9"));
    QCOMPARE(request.value(QStringLiteral("contentType")).toString(), QStringLiteral("application/json"));
    const QJsonObject body = request.value(QStringLiteral("body")).toObject();
    QVERIFY(!body.contains(QStringLiteral("user_id")));
    const QJsonArray events = body.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 1);
    const QJsonObject event = events.first().toObject();
    QCOMPARE(event.value(QStringLiteral("name")).toString(), QStringLiteral("probe"));
    const QJsonObject params = event.value(QStringLiteral("params")).toObject();
    QCOMPARE(params.value(QStringLiteral("present")).toString(), QStringLiteral("yes"));
    QVERIFY(!params.contains(QStringLiteral("absent")));
    QVERIFY(params.value(QStringLiteral("session_id")).isString());
    // In the non-debug row the key has to be missing altogether; a value of 0 or false would fail
    // here. In the debug row it must be a JSON number, since toInt() gives 0 for a string.
    QCOMPARE(params.contains(QStringLiteral("debug_mode")), debug);
    if (debug)
        QCOMPARE(params.value(QStringLiteral("debug_mode")).toInt(), 1);
}

void AnalyticsRequestsTest::clientIdAndEngagementTime()
{
    // The adapter reads this variable by reference through its clock, so changing it between two
    // events moves the adapter's time. It is declared before the adapter and therefore outlives
    // it.
    qint64 now = 1765000000000042;  // ends in 000042
    GA4AnalyticsAdapter adapter({QStringLiteral("G-TEST"), QStringLiteral("secret"), false},
                                QUrl(_client->env().url + QStringLiteral("/mp/collect")), [&now] { return now; });
    QCoro::waitFor(adapter.log({QStringLiteral("first"), {}}));
    now += 5000;
    QCoro::waitFor(adapter.setCurrentScreen(QStringLiteral("dashboard")));

    const QJsonArray requests = captured();
    QCOMPARE(requests.size(), 2);
    QStringList clientIds;
    QList<int> engagement;
    for (const QJsonValue& request : requests) {
        const QJsonObject body = request.toObject().value(QStringLiteral("body")).toObject();
        clientIds << body.value(QStringLiteral("client_id")).toString();
        const QJsonObject params =
            body.value(QStringLiteral("events")).toArray().first().toObject().value(QStringLiteral("params")).toObject();
        engagement << params.value(QStringLiteral("engagement_time_msec")).toInt();
    }
    // The client id is the last six digits of the clock without leading zeros, a dot, then the
    // whole clock value: 1765000000000042 ends in 000042, giving 42.1765000000000042. The second
    // event is sent at a later clock value and must still carry the first id, so the id is not
    // rebuilt per event.
    QCOMPARE(clientIds.first(), QStringLiteral("42.1765000000000042"));
    QCOMPARE(clientIds.last(), clientIds.first());
    QCOMPARE(engagement, (QList<int>{100, 5000}));
}

void AnalyticsRequestsTest::userIdOnlyAfterAGroupIsChosen()
{
    auto adapter = std::make_shared<GA4AnalyticsAdapter>(GA4Config{QStringLiteral("G-TEST"), QStringLiteral("secret"), true},
                                                         QUrl(_client->env().url + QStringLiteral("/mp/collect")));
    // The manager and the contextual layer hold the same context object. That is how a group set
    // on the manager reaches parameters added further down, before MultiAnalytics hands the event
    // to the adapter.
    auto context = std::make_shared<MutableAnalyticsContext>();
    auto contextual = std::make_shared<ContextualAnalytics>(
        std::make_shared<MultiAnalytics>(QList<std::shared_ptr<Analytics>>{adapter}), context);
    AnalyticsManager manager(contextual, context);

    QCoro::waitFor(manager.logAppOpen());
    // The group choice, in the root's order.
    QCoro::waitFor(manager.setUserId(QStringLiteral("member-7")));
    manager.setGroupId(QStringLiteral("group-3"));
    QCoro::waitFor(manager.logGroupSelected(QStringLiteral("group-3")));
    QCoro::waitFor(manager.setScreenName(QStringLiteral("calendar")));
    QCoro::waitFor(manager.logLogin());

    const QJsonArray requests = captured();
    // Six calls give four requests: setUserId and setGroupId only change state, so the indexes
    // below are app_open, group_selected, screen_view and login.
    QCOMPARE(requests.size(), 4);
    auto body = [&](int i) { return requests.at(i).toObject().value(QStringLiteral("body")).toObject(); };
    auto params = [&](int i) {
        return body(i).value(QStringLiteral("events")).toArray().first().toObject().value(QStringLiteral("params")).toObject();
    };
    auto name = [&](int i) {
        return body(i).value(QStringLiteral("events")).toArray().first().toObject().value(QStringLiteral("name")).toString();
    };

    // The name is checked first because a missing event reads as an empty object, on which the two
    // absence checks below would pass for the wrong reason.
    QCOMPARE(name(0), QStringLiteral("app_open"));
    QVERIFY(!body(0).contains(QStringLiteral("user_id")));
    QVERIFY(!params(0).contains(QStringLiteral("group_id")));

    QCOMPARE(name(1), QStringLiteral("group_selected"));
    QCOMPARE(body(1).value(QStringLiteral("user_id")).toString(), QStringLiteral("member-7"));
    QCOMPARE(params(1).value(QStringLiteral("group_id")).toString(), QStringLiteral("group-3"));

    QCOMPARE(name(2), QStringLiteral("screen_view"));
    QCOMPARE(body(2).value(QStringLiteral("user_id")).toString(), QStringLiteral("member-7"));
    QCOMPARE(params(2).value(QStringLiteral("screen_name")).toString(), QStringLiteral("calendar"));
    // A screen view gets neither id among its parameters, although the group and user are already
    // set; the user is still present at the top level of the body, which the adapter fills in.
    QVERIFY(!params(2).contains(QStringLiteral("group_id")));
    QVERIFY(!params(2).contains(QStringLiteral("user_id")));

    QCOMPARE(name(3), QStringLiteral("login"));
    QCOMPARE(params(3).value(QStringLiteral("method")).toString(), QStringLiteral("google"));
    // logLogin is given no arguments, so the group and user found in its parameters come from the
    // shared context.
    QCOMPARE(params(3).value(QStringLiteral("group_id")).toString(), QStringLiteral("group-3"));
    QCOMPARE(params(3).value(QStringLiteral("user_id")).toString(), QStringLiteral("member-7"));

    // Every body carries the same client and session.
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(body(i).value(QStringLiteral("client_id")), body(0).value(QStringLiteral("client_id")));
        QCOMPARE(params(i).value(QStringLiteral("session_id")), params(0).value(QStringLiteral("session_id")));
    }
    // No clock is injected in this test, so only the shape of the id can be checked: at most six
    // digits, a dot, then at least thirteen digits.
    QVERIFY(QRegularExpression(QStringLiteral("^[1-9]?\\d{0,5}\\.\\d{13,}$"))
                .match(body(0).value(QStringLiteral("client_id")).toString())
                .hasMatch());
}

void AnalyticsRequestsTest::unreachableEndpointFailsQuietly()
{
    // A port nobody listens on: the call completes and nothing escapes.
    GA4AnalyticsAdapter adapter({QStringLiteral("G-TEST"), QStringLiteral("secret"), false},
                                QUrl(QStringLiteral("http://127.0.0.1:1/mp/collect")));
    // waitFor rethrows an exception that leaves the awaited task, so one escaping from log() would
    // fail the test. The second call checks that the adapter can still be used after a failed
    // send.
    QCoro::waitFor(adapter.log({QStringLiteral("lost"), {}}));
    QCoro::waitFor(adapter.log({QStringLiteral("lost again"), {}}));
}

// Runs under a QCoreApplication, which supplies the event loop that the network calls and waitFor
// need without requiring a display.
QTEST_GUILESS_MAIN(AnalyticsRequestsTest)
#include "analytics_requests_test.moc"
