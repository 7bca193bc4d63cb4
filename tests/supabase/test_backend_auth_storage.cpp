// The browser sign-in end to end against the stand-in's auth service (authorisation URL, the
// callback handed over by a second start of the program, code exchange, the session restored by a
// new client, refresh, local sign-out while the service is down), and the storage calls.
#include "common/backend_test_client.h"
#include "common/backend_test_env.h"
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "platform/single_instance_deep_link_channel.h"
#include "supabase/supabase_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

using namespace kivelo;

namespace {

const QString kAliceId = QStringLiteral("00000000-0000-4000-8000-000000000001");
const QString kSatoFamily = QStringLiteral("10000000-0000-4000-8000-000000000001");

QUrl deadUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const auto port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

}  // namespace

class BackendAuthStorageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void browserSignInEndToEnd();
    void storageUploadSignAndRemove();
    void signedUrlsForAwkwardNames_data();
    void signedUrlsForAwkwardNames();

private:
    // Plays the browser on the stand-in's sign-in page: picks `accountId` and answers the
    // callback link the page redirects to.
    QString signInAtProvider(const QUrl& authorizeUrl, const QString& accountId);

    std::unique_ptr<BackendTestClient> _backend;
    QTemporaryDir _dir;
};

void BackendAuthStorageTest::initTestCase() {
    QString error;
    const auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _backend = std::make_unique<BackendTestClient>(env);
}

void BackendAuthStorageTest::cleanupTestCase() {
    if (_backend) {
        _backend->send("POST", QStringLiteral("/test/v1/auth/lifetimes"), R"({"accessTokenSeconds":3600})");
    }
}

QString BackendAuthStorageTest::signInAtProvider(const QUrl& authorizeUrl, const QString& accountId) {
    const auto page = _backend->send("GET", authorizeUrl.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded));
    if (page.status != 200) {
        return {};
    }
    const auto flow = QRegularExpression(QStringLiteral("name=\"flow\" value=\"([^\"]+)\"")).match(QString::fromUtf8(page.body));
    const auto confirm = _backend->send("POST", QStringLiteral("/auth/v1/authorize/confirm"),
                                        ("flow=" + flow.captured(1) + "&account=" + accountId).toUtf8(),
                                        {{"Content-Type", "application/x-www-form-urlencoded"}});
    return QString::fromUtf8(confirm.header("Location"));
}

void BackendAuthStorageTest::browserSignInEndToEnd() {
    const QUrl url(_backend->env().url);
    const auto anonKey = _backend->env().anonKey;
    auto secrets = std::make_shared<MemorySecretStore>();
    auto browser = std::make_shared<FakeUrlOpener>();
    SingleInstanceDeepLinkChannel links(_dir.filePath(QStringLiteral("links")));
    QVERIFY(links.listen());

    SupabaseClient client(url, anonKey, secrets, browser);
    QList<AuthChangeEvent> events;
    client.auth().onAuthStateChange(this, [&](const AuthEvent& e) { events.append(e.event); });
    test::awaitTask(client.initialize(&links));
    QCOMPARE(events, QList<AuthChangeEvent>{AuthChangeEvent::initialSession});
    QVERIFY(!client.auth().currentSession().has_value());

    // 1. The client opens the authorisation page.
    test::awaitTask(client.auth().signInWithOAuth(QStringLiteral("google"), QStringLiteral("kivelo://auth-callback")));
    QCOMPARE(browser->opened().size(), 1);
    const auto authorizeUrl = browser->opened().first();
    QCOMPARE(authorizeUrl.path(), QStringLiteral("/auth/v1/authorize"));
    QStringList names;
    for (const auto& [name, value] : QUrlQuery(authorizeUrl).queryItems()) {
        names.append(name);
    }
    QCOMPARE(names, (QStringList{"provider", "redirect_to", "flow_type", "code_challenge", "code_challenge_method"}));
    QCOMPARE(QUrlQuery(authorizeUrl).queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
             QStringLiteral("kivelo://auth-callback"));

    // 2. The person signs in; the browser starts the program again with the callback link, and
    //    that second start hands it to this one.
    const auto callback = signInAtProvider(authorizeUrl, kAliceId);
    QVERIFY2(callback.startsWith(QStringLiteral("kivelo://auth-callback?code=")), qPrintable(callback.left(30)));
    QProcess secondStart;
    secondStart.start(QStringLiteral(KIVELO_SECOND_START), {links.serverName(), callback});
    QVERIFY(secondStart.waitForFinished(10000));
    QCOMPARE(secondStart.exitCode(), 0);

    // 3. The code is exchanged for a session.
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events.last(), AuthChangeEvent::signedIn);
    QCOMPARE(client.auth().currentUser()->id(), kAliceId);
    QCOMPARE(client.auth().currentUser()->email(), QStringLiteral("alice@kivelo.test"));
    QVERIFY(!secrets->values().contains(client.auth().verifierStorageKey()));
    const auto members = test::awaitTask(
        client.from(QStringLiteral("users")).select().eq(QStringLiteral("user_id"), kAliceId).isNull(QStringLiteral("deleted_at")).rows());
    QVERIFY(!members.isEmpty());

    // 4. A new client (the next start) restores the stored session before anything else.
    SupabaseClient restarted(url, anonKey, secrets, std::make_shared<FakeUrlOpener>());
    test::awaitTask(restarted.initialize());
    QCOMPARE(restarted.auth().lastEvent()->event, AuthChangeEvent::initialSession);
    QCOMPARE(restarted.auth().currentUser()->id(), kAliceId);

    // 5. Refresh: on demand, and by itself shortly before the access token expires.
    const auto firstToken = restarted.auth().currentSession()->accessToken();
    QCOMPARE(_backend->send("POST", QStringLiteral("/test/v1/auth/lifetimes"), R"({"accessTokenSeconds":62})").status, 204);
    QSignalSpy refreshed(&restarted.auth(), &SupabaseAuth::authStateChanged);
    test::awaitTask(restarted.auth().refreshSession());
    QCOMPARE(refreshed.size(), 1);
    const auto shortLived = restarted.auth().currentSession()->accessToken();
    QVERIFY(shortLived != firstToken);
    // The 62-second token is due for renewal 60 seconds before it expires.
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= 2, 15000);
    QCOMPARE(refreshed.last().first().value<AuthEvent>().event, AuthChangeEvent::tokenRefreshed);
    QVERIFY(restarted.auth().currentSession()->accessToken() != shortLived);
    QVERIFY(secrets->values().value(restarted.auth().sessionStorageKey()).contains(
        restarted.auth().currentSession()->refreshToken().toUtf8()));
    QCOMPARE(_backend->send("POST", QStringLiteral("/test/v1/auth/lifetimes"), R"({"accessTokenSeconds":3600})").status, 204);

    // 6. Signing out while the auth service is down still ends the session here.
    SupabaseClient offline(deadUrl(), anonKey, secrets, std::make_shared<FakeUrlOpener>());
    secrets->values().insert(offline.auth().sessionStorageKey(), secrets->values().value(restarted.auth().sessionStorageKey()));
    test::awaitTask(offline.initialize());
    QVERIFY(offline.auth().currentSession().has_value());
    test::awaitTask(offline.auth().signOut());
    QVERIFY(!offline.auth().currentSession().has_value());
    QCOMPARE(offline.auth().lastEvent()->event, AuthChangeEvent::signedOut);
    QVERIFY(!secrets->values().contains(offline.auth().sessionStorageKey()));

    // 7. With the service up, the session is revoked there too: its refresh token stops working.
    const auto revokedRefresh = restarted.auth().currentSession()->refreshToken();
    test::awaitTask(restarted.auth().signOut());
    const auto reuse = _backend->send("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                      QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), revokedRefresh}}).toJson(),
                                      {{"apikey", anonKey.toUtf8()}});
    QCOMPARE(reuse.status, 400);
}

void BackendAuthStorageTest::storageUploadSignAndRemove() {
    const auto session = _backend->session(QStringLiteral("alice@kivelo.test"));
    QVERIFY(!session.isEmpty());
    auto secrets = std::make_shared<MemorySecretStore>();
    SupabaseClient client(QUrl(_backend->env().url), _backend->env().anonKey, secrets, std::make_shared<FakeUrlOpener>());
    secrets->values().insert(client.auth().sessionStorageKey(), QJsonDocument(session).toJson());
    test::awaitTask(client.initialize());
    const auto bucket = client.storage().from(QStringLiteral("app_images"));

    const QString path = kSatoFamily + QStringLiteral("/client-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray bytes("\x89PNG\r\n\x1a\n-probe-bytes", 20);
    const auto key = test::awaitTask(bucket.upload(path, bytes, QStringLiteral("image/png")));
    QCOMPARE(key, QStringLiteral("app_images/") + path);

    // Without upsert an existing object is not replaced.
    try {
        test::awaitTask(bucket.upload(path, "other", QStringLiteral("image/png")));
        QFAIL("an existing object was overwritten");
    } catch (const SupabaseException& error) {
        QCOMPARE(error.kind(), SupabaseException::Kind::backend);
    }

    const auto signedUrl = test::awaitTask(bucket.createSignedUrl(path, 60));
    QVERIFY(signedUrl.toString().startsWith(_backend->env().url + QStringLiteral("/storage/v1/object/sign/app_images/")));
    const auto download = _backend->send("GET", signedUrl.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded));
    QCOMPARE(download.status, 200);
    QCOMPARE(download.body, bytes);

    const auto removed = test::awaitTask(bucket.remove({path}));
    QCOMPARE(removed.size(), 1);
    QVERIFY(_backend->send("GET", signedUrl.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded)).status >= 400);

    // A path that would leave the bucket is refused before anything is sent.
    try {
        test::awaitTask(bucket.createSignedUrl(kSatoFamily + QStringLiteral("/../x"), 60));
        QFAIL("a path with .. was sent");
    } catch (const SupabaseException& error) {
        QCOMPARE(error.kind(), SupabaseException::Kind::badResponse);
    }
}


void BackendAuthStorageTest::signedUrlsForAwkwardNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("space") << QStringLiteral("summer trip.png");
    QTest::newRow("plus") << QStringLiteral("1+1.png");
    QTest::newRow("umlaut") << QStringLiteral("grüße.png");
    QTest::newRow("hash") << QStringLiteral("no#1.png");
    QTest::newRow("all together") << QStringLiteral("ü #+ .png");
}

// The storage answers the signed path as written; the URL the client builds from it must reach
// the same object, whatever the name holds.
void BackendAuthStorageTest::signedUrlsForAwkwardNames() {
    QFETCH(QString, name);
    const auto session = _backend->session(QStringLiteral("alice@kivelo.test"));
    QVERIFY(!session.isEmpty());
    auto secrets = std::make_shared<MemorySecretStore>();
    SupabaseClient client(QUrl(_backend->env().url), _backend->env().anonKey, secrets, std::make_shared<FakeUrlOpener>());
    secrets->values().insert(client.auth().sessionStorageKey(), QJsonDocument(session).toJson());
    test::awaitTask(client.initialize());
    const auto bucket = client.storage().from(QStringLiteral("app_images"));

    const QString path = kSatoFamily + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QLatin1Char('/') + name;
    QCOMPARE(test::awaitTask(bucket.upload(path, "awkward", QStringLiteral("image/png"))), QStringLiteral("app_images/") + path);
    const auto signedUrl = test::awaitTask(bucket.createSignedUrl(path, 60));
    QCOMPARE(signedUrl.path(), QStringLiteral("/storage/v1/object/sign/app_images/") + path);
    const auto download = _backend->send("GET", signedUrl.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded));
    QCOMPARE(download.status, 200);
    QCOMPARE(download.body, QByteArray("awkward"));
    QCOMPARE(test::awaitTask(bucket.remove({path})).size(), 1);
}

QTEST_GUILESS_MAIN(BackendAuthStorageTest)
#include "test_backend_auth_storage.moc"
