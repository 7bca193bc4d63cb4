// The stand-in's auth service: browser sign-in with PKCE, code exchange, token lifetimes, refresh
// rotation and sign-out, against the running stand-in.
#include <libpq-fe.h>

#include <QDateTime>
#include <QJsonArray>
#include <QTest>
#include <thread>

#include "backend_client.h"

namespace kivelo {

namespace {

// A missing or non-string value reads as an empty string, so a numeric `code` has to be read from
// the object directly.
std::string text(const QJsonObject& object, const char* name) {
  return object.value(name).toString().toStdString();
}

}  // namespace

// Each test builds its own client, but they share the backend's accounts and lifetimes. Tests that
// shorten a lifetime therefore set it back themselves, normally before their comparisons, because
// a failed QCOMPARE or QVERIFY returns at once and would skip the reset for later tests.
class AuthServiceTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before each test function and each data row, and a skip here keeps the test
  // body from running.
  void init() {
    if (!BackendClient::available())
      QSKIP("the local backend stand-in is not running (scripts/test starts it)");
  }

  // Takes the sign-in step by step instead of through `signIn`, since it needs the code and the
  // verifier in hand to try a wrong verifier first and a second exchange afterwards.
  void signInThroughBrowserPage() {
    BackendClient backend;
    const std::string verifier = BackendClient::newVerifier();
    const auto page = backend.openAuthorize(BackendClient::challengeOf(verifier));
    QCOMPARE(page.status, 200);
    QVERIFY(QString::fromStdString(page.body).contains("alice@kivelo.test"));

    const std::string callback = backend.choose(page.body, "alice@kivelo.test");
    QVERIFY2(callback.rfind("kivelo://auth-callback?code=", 0) == 0, callback.c_str());
    const std::string code = BackendClient::queryValue(callback, "code");

    // A wrong verifier is refused and does not use the code up.
    const auto wrong = backend.exchange(code, BackendClient::newVerifier());
    QCOMPARE(wrong.status, 400);
    QCOMPARE(text(wrong.json, "error_code"), std::string("bad_code_verifier"));

    // Uses the very code that was just refused with another verifier, so success here proves that
    // the failed attempt left it valid.
    const auto session = backend.exchange(code, verifier);
    QCOMPARE(session.status, 200);
    QCOMPARE(text(session.json, "token_type"), std::string("bearer"));
    QVERIFY(!text(session.json, "refresh_token").empty());
    const auto user = session.json.value("user").toObject();
    QCOMPARE(text(user, "id"), std::string("00000000-0000-4000-8000-000000000001"));
    QCOMPARE(text(user, "email"), std::string("alice@kivelo.test"));
    QCOMPARE(user.value("app_metadata").toObject().value("provider").toString(), QString("google"));
    // The token's claims have to agree with the session JSON around it: `sub` is the user's id,
    // and `exp` equals `expires_at`.
    const auto claims = BackendClient::jwtClaims(text(session.json, "access_token"));
    QCOMPARE(claims.value("sub").toString(), QString("00000000-0000-4000-8000-000000000001"));
    QCOMPARE(claims.value("email").toString(), QString("alice@kivelo.test"));
    QCOMPARE(claims.value("role").toString(), QString("authenticated"));
    QCOMPARE(claims.value("aud").toString(), QString("authenticated"));
    const qint64 expiresAt = session.json.value("expires_at").toInteger();
    QCOMPARE(claims.value("exp").toInteger(), expiresAt);
    QCOMPARE(expiresAt - QDateTime::currentSecsSinceEpoch(), session.json.value("expires_in").toInteger());

    // Codes are single-use.
    const auto reused = backend.exchange(code, verifier);
    // A used code is reported as not found with 404, unlike a wrong verifier or an expired code,
    // which both answer 400.
    QCOMPARE(reused.status, 404);
    QCOMPARE(text(reused.json, "error_code"), std::string("flow_state_not_found"));

    const auto me = backend.send("GET", "/auth/v1/user", backend.headers(text(session.json, "access_token")));
    QCOMPARE(me.status, 200);
    QCOMPARE(text(me.json, "email"), std::string("alice@kivelo.test"));
  }

  void authorizeRefusesUnsafeRequests_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("redirectTo");
    QTest::addColumn<QString>("challenge");
    QTest::addColumn<int>("status");
    // No code is exchanged in these rows, so the verifier can be any text; only the 43-character
    // shape of its hash matters.
    const QString good = QString::fromStdString(BackendClient::challengeOf("x"));
    QTest::newRow("google to the app") << "google"
                                       << "kivelo://auth-callback" << good << 200;
    // A loopback address is accepted with a port and a path of its own, not just the app's scheme.
    QTest::newRow("apple to a loopback page") << "apple"
                                              << "http://127.0.0.1:8123/cb" << good << 200;
    QTest::newRow("unknown provider") << "github"
                                      << "kivelo://auth-callback" << good << 400;
    QTest::newRow("foreign web site") << "google"
                                      << "https://evil.example/cb" << good << 400;
    QTest::newRow("loopback look-alike") << "google"
                                         << "http://127.0.0.1.evil.example/cb" << good << 400;
    // The host really is loopback here; the user name in front of it is what must cause the
    // refusal.
    QTest::newRow("credentials in redirect") << "google"
                                             << "http://user@127.0.0.1/cb" << good << 400;
    QTest::newRow("other app path") << "google"
                                    << "kivelo://other" << good << 400;
    QTest::newRow("no challenge") << "google"
                                  << "kivelo://auth-callback"
                                  << "" << 400;
    // Five characters, where an unpadded base64url SHA-256 has 43.
    QTest::newRow("challenge not S256-shaped") << "google"
                                               << "kivelo://auth-callback"
                                               << "short" << 400;
  }
  void authorizeRefusesUnsafeRequests() {
    QFETCH(QString, provider);
    QFETCH(QString, redirectTo);
    QFETCH(QString, challenge);
    QFETCH(int, status);
    BackendClient backend;
    const auto page =
        backend.openAuthorize(challenge.toStdString(), redirectTo.toStdString(), provider.toStdString());
    QCOMPARE(page.status, status);
  }

  // Puts an account with HTML markup in its email straight into the database, so that the
  // authorize page has to render it among the accounts to pick from.
  void pageEscapesAccountText() {
    BackendClient backend;
    PGconn* conn = PQconnectdb(backend.pgUri().c_str());
    QVERIFY(PQstatus(conn) == CONNECTION_OK);
    const char* email = "<b>mallory\"'&@kivelo.test";
    // The email holds both kinds of quote, so it is bound as `$1` rather than joined into the SQL
    // text.
    const char* params[] = {email};
    PQclear(PQexecParams(conn, "insert into auth.users (email) values ($1)", 1, nullptr, params, nullptr,
                         nullptr, 0));
    // The page is fetched while the row exists, and the row is deleted before the first check on
    // the page. A failed check would otherwise leave the odd account behind for other tests.
    const auto page = backend.openAuthorize(BackendClient::challengeOf("x"));
    PQclear(PQexecParams(conn, "delete from auth.users where email = $1", 1, nullptr, params, nullptr,
                         nullptr, 0));
    PQfinish(conn);
    QCOMPARE(page.status, 200);
    const QString html = QString::fromStdString(page.body);
    // The five special characters `<`, `>`, `"`, `'` and `&` each become an entity, while `@`
    // stays as it is.
    QVERIFY(html.contains("&lt;b&gt;mallory&quot;&#39;&amp;@kivelo.test"));
    QVERIFY(!html.contains("<b>mallory"));
  }

  void cancelReturnsAccessDenied() {
    BackendClient backend;
    const auto page = backend.openAuthorize(BackendClient::challengeOf(BackendClient::newVerifier()));
    // An empty email makes `choose` send `cancel=1` in place of an account.
    const std::string callback = backend.choose(page.body, "");
    QCOMPARE(BackendClient::queryValue(callback, "error"), std::string("access_denied"));
    QVERIFY(!BackendClient::queryValue(callback, "error_description").empty());
    // The error is expected in the query and again in the fragment. `queryValue` does not see the
    // fragment, so the raw callback is searched for it.
    QVERIFY(QString::fromStdString(callback).contains("#error=access_denied&error_description="));
    QVERIFY(BackendClient::queryValue(callback, "code").empty());
    // The cancelled sign-in cannot be completed afterwards.
    QVERIFY(backend.choose(page.body, "alice@kivelo.test").empty());
  }

  void expiredCodeIsRefused() {
    BackendClient backend;
    // The lifetime has to be zero before the code is issued and stay so through the exchange; it
    // is restored only after the answer is in.
    QVERIFY(backend.control("auth/lifetimes", {{"authCodeSeconds", 0}}));
    const std::string verifier = BackendClient::newVerifier();
    const auto page = backend.openAuthorize(BackendClient::challengeOf(verifier));
    const std::string code = BackendClient::queryValue(backend.choose(page.body, "bob@kivelo.test"), "code");
    const auto answer = backend.exchange(code, verifier);
    QVERIFY(backend.control("auth/lifetimes", {{"authCodeSeconds", 300}}));
    QCOMPARE(answer.status, 400);
    QCOMPARE(text(answer.json, "error_code"), std::string("flow_state_expired"));
  }

  // Signs in with a one-second access token, waits it out, and checks that the auth and REST
  // endpoints both refuse it while the refresh token keeps working.
  void expiredAccessTokenIsRefused() {
    BackendClient backend;
    QVERIFY(backend.control("auth/lifetimes", {{"accessTokenSeconds", 1}}));
    const auto session = backend.signIn("carol@kivelo.test");
    // Restored right after sign-in: the issued token keeps its own one-second expiry, and the
    // refresh further down gets a token of normal length.
    QVERIFY(backend.control("auth/lifetimes", {{"accessTokenSeconds", 3600}}));
    QCOMPARE(session.value("expires_in").toInt(), 1);
    // Expiry counts whole seconds. A token issued at 10.9 s expires at 11, and after 2.1 s the
    // clock reads 13.0; even one issued at 10.0 is checked at 12.1, a full second past its expiry.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const std::string token = text(session, "access_token");
    const auto user = backend.send("GET", "/auth/v1/user", backend.headers(token));
    QCOMPARE(user.status, 403);
    QCOMPARE(text(user.json, "error_code"), std::string("bad_jwt"));
    const auto rows = backend.send("GET", "/rest/v1/users?select=id", backend.headers(token));
    // The same dead token gets 401 from the REST side, with the reason in `code`, where the auth
    // service gives 403 and `error_code`.
    QCOMPARE(rows.status, 401);
    QCOMPARE(text(rows.json, "code"), std::string("PGRST303"));
    // The refresh token still gives a fresh session.
    const auto refreshed =
        backend.postJson("/auth/v1/token?grant_type=refresh_token",
                         {{"refresh_token", session.value("refresh_token")}}, backend.headers());
    QCOMPARE(refreshed.status, 200);
    QCOMPARE(
        backend.send("GET", "/auth/v1/user", backend.headers(text(refreshed.json, "access_token"))).status,
        200);
  }

  // Only a missing token is unauthorised; one that is there but unusable is forbidden. A client
  // that names the API version gets errors as {code, message} and the version back.
  void userRefusesUnusableTokens_data() {
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<QString>("apiVersion");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // Keeps the first two dot-separated parts, header and claims, and swaps the signature: `h.p.s`
    // becomes `h.p.AAAA`.
    const QString forged = QString::fromStdString(BackendClient().anonKey()).section('.', 0, 1) + ".AAAA";
    QTest::newRow("malformed") << "Bearer not-a-jwt" << "" << 403 << "bad_jwt";
    QTest::newRow("forged signature") << "Bearer " + forged << "" << 403 << "bad_jwt";
    QTest::newRow("project key, no user") << "Bearer " + QString::fromStdString(BackendClient().anonKey()) << ""
                                          << 403 << "bad_jwt";
    QTest::newRow("none") << "" << "" << 401 << "no_authorization";
    QTest::newRow("malformed, versioned") << "Bearer not-a-jwt" << "2024-01-01" << 403 << "bad_jwt";
    QTest::newRow("none, versioned") << "" << "2024-01-01" << 401 << "no_authorization";
    // One day before the first version with the new error shape, so the answer must keep the old
    // one and echo no version.
    QTest::newRow("before the versioned shape") << "Bearer not-a-jwt" << "2023-12-31" << 403 << "bad_jwt";
  }
  void userRefusesUnusableTokens() {
    QFETCH(QString, authorization);
    QFETCH(QString, apiVersion);
    QFETCH(int, status);
    QFETCH(QString, code);
    BackendClient backend;
    // Starts with `apikey` alone, because the rows hold the complete Authorization value, `Bearer
    // ` included. An empty cell means the header is not sent at all.
    httplib::Headers headers = backend.headers();
    if (!authorization.isEmpty()) headers.emplace("Authorization", authorization.toStdString());
    if (!apiVersion.isEmpty()) headers.emplace("X-Supabase-Api-Version", apiVersion.toStdString());
    const auto answer = backend.send("GET", "/auth/v1/user", headers);
    QCOMPARE(answer.status, status);
    // Dates written as year-month-day sort correctly as text: `2023-12-31` comes before
    // `2024-01-01`, and an empty version comes before both.
    const bool versioned = apiVersion >= "2024-01-01";
    const auto echoed = answer.headers.find("X-Supabase-Api-Version");
    QCOMPARE(echoed != answer.headers.end(), versioned);
    if (versioned) {
      QCOMPARE(QString::fromStdString(echoed->second), apiVersion);
      QCOMPARE(answer.json.value("code").toString(), code);
      QVERIFY(!answer.json.value("message").toString().isEmpty());
      QVERIFY(!answer.json.contains("msg") && !answer.json.contains("error_code"));
    } else {
      // In the older shape `code` is a number repeating the HTTP status and the name sits in
      // `error_code`; in the versioned shape `code` is the name itself.
      QCOMPARE(answer.json.value("code").toInt(), status);
      QCOMPARE(answer.json.value("error_code").toString(), code);
      QVERIFY(!answer.json.value("msg").toString().isEmpty());
    }
  }

  // Builds a chain from one sign-in: `first` is traded for `second`, and the token in `second` is
  // traded twice, giving `third` and `retry`. The chain is then broken by replaying `first`.
  void refreshRotatesTokens() {
    BackendClient backend;
    const auto session = backend.signIn("bob@kivelo.test");
    const QJsonValue first = session.value("refresh_token");
    const auto refresh = [&](const QJsonValue& token) {
      return backend.postJson("/auth/v1/token?grant_type=refresh_token", {{"refresh_token", token}},
                              backend.headers());
    };
    const auto second = refresh(first);
    QCOMPARE(second.status, 200);
    QVERIFY(second.json.value("refresh_token") != first);
    QCOMPARE(second.json.value("user").toObject().value("email").toString(), QString("bob@kivelo.test"));
    // Rotation replaces the tokens but not the session, so `session_id` must stay the same across
    // refreshes.
    QCOMPARE(BackendClient::jwtClaims(text(second.json, "access_token")).value("session_id"),
             BackendClient::jwtClaims(text(session, "access_token")).value("session_id"));

    const auto third = refresh(second.json.value("refresh_token"));
    QCOMPARE(third.status, 200);

    // Just after rotation a replaced token still works (a second window, a retry after a lost
    // answer) and keeps the session.
    const auto retry = refresh(second.json.value("refresh_token"));
    QCOMPARE(retry.status, 200);
    QCOMPARE(BackendClient::jwtClaims(text(retry.json, "access_token")).value("session_id"),
             BackendClient::jwtClaims(text(session, "access_token")).value("session_id"));

    // Past that window a rotated token is dead, and presenting it ends the session it came from.
    QVERIFY(backend.control("auth/lifetimes", {{"refreshReuseSeconds", 0}}));
    // With a reuse window of zero, `first` counts as replayed. The window goes back to 10 before
    // the checks, so a failed one cannot leave it at zero.
    const auto replay = refresh(first);
    QVERIFY(backend.control("auth/lifetimes", {{"refreshReuseSeconds", 10}}));
    QCOMPARE(replay.status, 400);
    QCOMPARE(text(replay.json, "error_code"), std::string("refresh_token_already_used"));
    // Neither of these tokens had been used yet, so their refusal comes from the session having
    // ended, not from their own rotation.
    QCOMPARE(refresh(third.json.value("refresh_token")).status, 400);
    QCOMPARE(refresh(retry.json.value("refresh_token")).status, 400);

    QCOMPARE(refresh(QJsonValue("not-a-token")).status, 400);
    QCOMPARE(backend.postJson("/auth/v1/token?grant_type=password", {}, backend.headers()).status, 400);
    // No headers are passed, so the missing `apikey` gives 401 before the state of the token
    // matters.
    QCOMPARE(
        backend.postJson("/auth/v1/token?grant_type=refresh_token", {{"refresh_token", first}}, {}).status,
        401);
  }

  void logoutEndsTheSession() {
    BackendClient backend;
    const auto session = backend.signIn("alice@kivelo.test");
    // A second sign-in to the same account is a separate session, and serves to show what a local
    // sign-out leaves alone.
    const auto other = backend.signIn("alice@kivelo.test");
    const std::string token = text(session, "access_token");
    QCOMPARE(backend.send("POST", "/auth/v1/logout?scope=local", {{"apikey", backend.anonKey()}}).status,
             401);
    // An unknown scope is refused without signing out: the next call succeeds with the same token.
    QCOMPARE(backend.send("POST", "/auth/v1/logout?scope=everything", backend.headers(token)).status, 400);
    QCOMPARE(backend.send("POST", "/auth/v1/logout?scope=local", backend.headers(token)).status, 204);

    // This token was accepted a moment ago by the logout itself, so the refusal shows that the
    // ended session counts, not only the token's expiry.
    QCOMPARE(backend.send("GET", "/auth/v1/user", backend.headers(token)).status, 403);
    const auto refresh = [&](const QJsonObject& s) {
      return backend
          .postJson("/auth/v1/token?grant_type=refresh_token", {{"refresh_token", s.value("refresh_token")}},
                    backend.headers())
          .status;
    };
    // Calls `postJson` directly because the error code is needed too, and the `refresh` helper
    // returns just the status.
    const auto signedOut = backend.postJson("/auth/v1/token?grant_type=refresh_token",
                                            {{"refresh_token", session.value("refresh_token")}}, backend.headers());
    QCOMPARE(signedOut.status, 400);
    // A signed-out session's token is reported as not found, whereas a replayed one is reported as
    // already used.
    QCOMPARE(text(signedOut.json, "error_code"), std::string("refresh_token_not_found"));
    // Local scope leaves the account's other sessions alone; global ends them.
    QCOMPARE(refresh(other), 200);
    // The first session is gone, so a new one is needed to ask for the global sign-out, which must
    // end the calling session as well.
    const auto third = backend.signIn("alice@kivelo.test");
    QCOMPARE(
        backend.send("POST", "/auth/v1/logout?scope=global", backend.headers(text(third, "access_token")))
            .status,
        204);
    QCOMPARE(refresh(third), 400);
  }
};

}  // namespace kivelo

// Runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(kivelo::AuthServiceTest)
#include "tst_auth_service.moc"
