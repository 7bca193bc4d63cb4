// The pieces of the browser sign-in that need no server: PKCE, the authorisation URL and which
// callback links are accepted.
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/auth_callback.h"
#include "supabase/pkce.h"
#include "platform/await_task.h"
#include "supabase/supabase_client.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

using namespace kivelo;

class AuthProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void challengeMatchesTheRfcExample();
    void verifiersAreLongRandomAndUrlSafe();
    void authorizeUrlCarriesExactlyTheSignInParameters();
    void signInStoresTheVerifierOfTheChallengeItOpens();
    void callbackLinks_data();
    void callbackLinks();
};

void AuthProtocolTest::challengeMatchesTheRfcExample() {
    // RFC 7636, appendix B.
    QCOMPARE(Pkce::challengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
             QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

void AuthProtocolTest::verifiersAreLongRandomAndUrlSafe() {
    const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const auto verifier = Pkce::generateVerifier();
        QVERIFY2(unreserved.match(verifier).hasMatch(), qPrintable(verifier));
        seen.insert(verifier);
    }
    QCOMPARE(seen.size(), 50);
}

void AuthProtocolTest::authorizeUrlCarriesExactlyTheSignInParameters() {
    SupabaseClient client(QUrl(QStringLiteral("https://project.example.co/")), QStringLiteral("anon"),
                          std::make_shared<MemorySecretStore>(), std::make_shared<FakeUrlOpener>());
    const auto url = client.auth().authorizeUrl(QStringLiteral("apple"), QStringLiteral("kivelo://auth-callback"),
                                                QStringLiteral("abc-_"));
    QCOMPARE(url.toString(QUrl::RemoveQuery), QStringLiteral("https://project.example.co/auth/v1/authorize"));
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("provider"), QStringLiteral("apple")},
        {QStringLiteral("redirect_to"), QStringLiteral("kivelo://auth-callback")},
        {QStringLiteral("flow_type"), QStringLiteral("pkce")},
        {QStringLiteral("code_challenge"), QStringLiteral("abc-_")},
        {QStringLiteral("code_challenge_method"), QStringLiteral("s256")},
    };
    QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded), expected);
    // The redirect URL is encoded as one value.
    QVERIFY(url.toEncoded().contains("redirect_to=kivelo%3A%2F%2Fauth-callback&"));
}

void AuthProtocolTest::signInStoresTheVerifierOfTheChallengeItOpens() {
    auto secrets = std::make_shared<MemorySecretStore>();
    auto opener = std::make_shared<FakeUrlOpener>();
    SupabaseClient client(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"), secrets, opener);

    test::awaitTask(client.auth().signInWithOAuth(QStringLiteral("google"), QStringLiteral("kivelo://auth-callback")));
    const auto firstVerifier = secrets->values().value(client.auth().verifierStorageKey());
    test::awaitTask(client.auth().signInWithOAuth(QStringLiteral("google"), QStringLiteral("kivelo://auth-callback")));
    const auto verifier = secrets->values().value(client.auth().verifierStorageKey());

    QCOMPARE(opener->opened().size(), 2);
    QVERIFY(firstVerifier != verifier);  // a second attempt replaces the first one's verifier
    const QUrlQuery query(opener->opened().last());
    QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge")), Pkce::challengeFor(QString::fromLatin1(verifier)));
    QCOMPARE(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
}

void AuthProtocolTest::callbackLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");

    QTest::newRow("code") << "kivelo://auth-callback?code=0f9c-AB_12.x~" << true << "0f9c-AB_12.x~" << "";
    QTest::newRow("code, trailing slash") << "kivelo://auth-callback/?code=abc" << true << "abc" << "";
    QTest::newRow("error description in the fragment")
        << "kivelo://auth-callback#error=access_denied&error_description=User%20cancelled" << true << ""
        << "User cancelled";
    QTest::newRow("error in the query") << "kivelo://auth-callback?error=server_error" << true << "" << "server_error";
    QTest::newRow("form-encoded spaces, literal plus")
        << "kivelo://auth-callback?error=access_denied&error_description=Denied+by+user%2B%20admin" << true << ""
        << "Denied by user+ admin";
    QTest::newRow("neither code nor error") << "kivelo://auth-callback?state=1" << false << "" << "";
    QTest::newRow("other host") << "kivelo://evil?code=abc" << false << "" << "";
    QTest::newRow("other scheme") << "https://auth-callback?code=abc" << false << "" << "";
    QTest::newRow("a path") << "kivelo://auth-callback/x?code=abc" << false << "" << "";
    QTest::newRow("user info") << "kivelo://me@auth-callback?code=abc" << false << "" << "";
    QTest::newRow("two codes") << "kivelo://auth-callback?code=abc&code=def" << false << "" << "";
    QTest::newRow("empty code") << "kivelo://auth-callback?code=" << false << "" << "";
    QTest::newRow("code with other characters") << "kivelo://auth-callback?code=ab%22c" << false << "" << "";
    QTest::newRow("oversized code") << "kivelo://auth-callback?code=" + QString(513, QLatin1Char('a')) << false << ""
                                    << "";
    QTest::newRow("code and error") << "kivelo://auth-callback?code=abc&error=x" << false << "" << "";
}

void AuthProtocolTest::callbackLinks() {
    QFETCH(QString, link);
    QFETCH(bool, accepted);
    QFETCH(QString, code);
    QFETCH(QString, error);
    const auto callback = AuthCallback::parse(QUrl(link));
    QCOMPARE(callback.has_value(), accepted);
    if (accepted) {
        QCOMPARE(callback->code(), code);
        QCOMPARE(callback->isError(), !error.isEmpty());
        QCOMPARE(callback->error(), error);
    }
}

QTEST_GUILESS_MAIN(AuthProtocolTest)
#include "test_auth_protocol.moc"
