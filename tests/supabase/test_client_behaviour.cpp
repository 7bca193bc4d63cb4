// How the client copes with answers and situations the real backend produces only rarely:
// unreadable or wrongly shaped answers, error answers, silence, an unreachable server, rejected
// or failing token refreshes and sign-out while the auth service is down. A small loopback HTTP
// server plays the backend.
#include "platform/fake_deep_link_channel.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/supabase_client.h"
#include "platform/await_task.h"
#include "i18n/locale_settings.h"
#include "tiny_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <vector>

using namespace kivelo;

using Finisher = std::function<void(SupabaseClient&)>;
// Needed so that the tables below can hold whole requests and expected failure kinds as column
// values.
Q_DECLARE_METATYPE(Finisher)
Q_DECLARE_METATYPE(kivelo::SupabaseException::Kind)

namespace {

using Answer = TinyHttpServer::Answer;

// Serves two purposes with one shape: the token endpoint's answer and the text kept in the secret
// store. expiresAt is in seconds since the epoch, not milliseconds.
QByteArray sessionJson(const QString& accessToken, const QString& refreshToken, qint64 expiresAt) {
    return QJsonDocument(QJsonObject{{QStringLiteral("access_token"), accessToken},
                                     {QStringLiteral("refresh_token"), refreshToken},
                                     {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                     {QStringLiteral("expires_at"), expiresAt},
                                     {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")},
                                                                          {QStringLiteral("email"), QStringLiteral("a@example.org")}}}})
        .toJson(QJsonDocument::Compact);
}

// Far enough ahead that a session isn't due for renewal while a test runs.
qint64 inOneHour() {
    return QDateTime::currentSecsSinceEpoch() + 3600;
}

// Wires one client to one server and one secret store, so tests using it share no stored session.
// The handler decides the answer to each request and often captures locals of the test by
// reference, so those have to be declared before the fixture.
struct Fixture {
    explicit Fixture(TinyHttpServer::Handler handler)
        : server(std::move(handler)),
          secrets(std::make_shared<MemorySecretStore>()),
          client(server.url(), QStringLiteral("anon-key"), secrets, std::make_shared<FakeUrlOpener>()) {}

    // Call it before client.initialize(), which is where the stored session is read. The key comes
    // from the client, as initialize() looks under that same one.
    void storeSession(const QByteArray& json) { secrets->values().insert(client.auth().sessionStorageKey(), json); }
    // The cast is there because auth() isn't available on a const client; only the storage key is
    // read.
    bool hasStoredSession() const {
        return secrets->values().contains(const_cast<SupabaseClient&>(client).auth().sessionStorageKey());
    }

    // The order of these members matters: the client's constructor needs the server's URL and the
    // store, so both come first. Destruction runs backwards, so the client is gone before its
    // server.
    TinyHttpServer server;
    std::shared_ptr<MemorySecretStore> secrets;
    SupabaseClient client;
};

// An address on which nothing listens.
QUrl deadUrl() {
    QTcpServer probe;
    // Port 0 makes the system choose a free port. Its number has to be read while the socket is
    // still listening; after close() connections to it are refused.
    probe.listen(QHostAddress::LocalHost, 0);
    const auto port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// Reports the kind of the SupabaseException the action throws, for comparison by the caller. Any
// other exception type passes through.
SupabaseException::Kind failureKind(const std::function<void()>& action) {
    try {
        action();
    } catch (const SupabaseException& error) {
        return error.kind();
    }
    // This helper must return a value, so it can't use QFAIL; an action that succeeds unexpectedly
    // ends the whole test program instead.
    qFatal("expected a SupabaseException");
}

}  // namespace

// Each test creates its own client and secret store, so none depends on a session left by another.
// The language setting is the exception: it is shared, and busyTextFollowsTheLanguage() sets it
// back to English.
class ClientBehaviourTest : public QObject {
    Q_OBJECT

private slots:
    void unusableAnswers_data();
    void unusableAnswers();
    void backendErrorsKeepTheirDetails();
    void busyBackendIsTriedOnceMoreWhenSafe_data();
    void busyBackendIsTriedOnceMoreWhenSafe();
    void busyTextFollowsTheLanguage();
    void answersArriveWhole_data();
    void answersArriveWhole();
    void aClientGoneMidAnswerLeavesItsRequestAlone();
    void silenceIsATimeout();
    void unreachableServerIsANetworkError();
    void callbackCompletesTheSignInAndEveryRequestCarriesTheToken();
    void expiredSessionIsRestoredThenRefreshed();
    void rejectedRefreshSignsOut();
    void refreshWithoutNetworkKeepsTheSession();
    void renewalStaysSaneWhateverTheExpiry_data();
    void renewalStaysSaneWhateverTheExpiry();
    void unreadableStoredSessionSignsOut();
    void signOutAlwaysEndsTheLocalSession_data();
    void signOutAlwaysEndsTheLocalSession();
};

// Separates two kinds of failure: badResponse for a successful status whose content can't be used,
// and backend for an error status or for more rows than the request allows.
void ClientBehaviourTest::unusableAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Finisher>("finish");
    QTest::addColumn<SupabaseException::Kind>("kind");

    // The same answer can be fine for one finisher and wrong for another, so each row of the table
    // names the one it goes through.
    const Finisher rows = [](SupabaseClient& c) { test::awaitTask(c.from(QStringLiteral("t")).select().rows()); };
    const Finisher single = [](SupabaseClient& c) { test::awaitTask(c.from(QStringLiteral("t")).select().single()); };
    const Finisher maybeSingle = [](SupabaseClient& c) {
        test::awaitTask(c.from(QStringLiteral("t")).select().maybeSingle());
    };
    // Asks for object g/x in bucket b. The signed-URL cases below are judged against exactly that
    // path.
    const Finisher signedUrl = [](SupabaseClient& c) {
        test::awaitTask(c.storage().from(QStringLiteral("b")).createSignedUrl(QStringLiteral("g/x"), 60));
    };
    using K = SupabaseException::Kind;
    QTest::newRow("html instead of rows") << 200 << QByteArray("<html>oops</html>") << rows << K::badResponse;
    QTest::newRow("truncated JSON") << 200 << QByteArray(R"([{"id":)") << rows << K::badResponse;
    QTest::newRow("an object where rows belong") << 200 << QByteArray(R"({"id":1})") << rows << K::badResponse;
    // single() expects the bare object, so even a list with one entry is refused.
    QTest::newRow("rows where one object belongs") << 200 << QByteArray(R"([{"id":1}])") << single << K::badResponse;
    QTest::newRow("several rows where at most one belongs") << 200 << QByteArray(R"([{"id":1},{"id":2}])")
                                                            << maybeSingle << K::backend;
    // An absolute address on another host must not be handed on as a storage link.
    QTest::newRow("a signed URL that is not ours") << 200 << QByteArray(R"({"signedURL":"https://evil.example/x"})")
                                                   << signedUrl << K::badResponse;
    // The path is well formed but leads to g/y although g/x was requested.
    QTest::newRow("a signed URL for another object")
        << 200 << QByteArray(R"({"signedURL":"/object/sign/b/g/y?token=abc"})") << signedUrl << K::badResponse;
    // Bucket, object and token are right; only the fragment after the token is out of place, so a
    // check of the path alone would let it pass.
    QTest::newRow("a signed URL whose token leaves the query")
        << 200 << QByteArray(R"({"signedURL":"/object/sign/b/g/x?token=abc#frag"})") << signedUrl << K::badResponse;
    // The body isn't JSON here either, yet the error status decides, and the failure counts as the
    // backend's.
    QTest::newRow("a gateway error page") << 502 << QByteArray("<html>Bad gateway</html>") << rows << K::backend;
}

void ClientBehaviourTest::unusableAnswers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(Finisher, finish);
    QFETCH(SupabaseException::Kind, kind);
    Fixture f([&](const auto&) { return Answer{status, body, {}}; });
    QCOMPARE(failureKind([&] { finish(f.client); }), kind);
}

// Each field of the error body must arrive in its own accessor. The text form has only the message
// after "Exception: ", so code, details and hint have to be read separately.
void ClientBehaviourTest::backendErrorsKeepTheirDetails() {
    Fixture f([](const auto&) {
        return Answer{409,
                      R"({"code":"23505","message":"duplicate key","details":"Key (id)=(1) exists.","hint":"use upsert"})",
                      {{"Content-Type", "application/json"}}};
    });
    try {
        test::awaitTask(f.client.from(QStringLiteral("t")).insert(QJsonObject{{QStringLiteral("id"), 1}}).execute());
        QFAIL("no exception");
    } catch (const SupabaseException& error) {
        QCOMPARE(error.status(), 409);
        QCOMPARE(error.code(), QStringLiteral("23505"));
        QCOMPARE(error.message(), QStringLiteral("duplicate key"));
        QCOMPARE(error.details(), QStringLiteral("Key (id)=(1) exists."));
        QCOMPARE(error.hint(), QStringLiteral("use upsert"));
        QCOMPARE(error.toString(), QStringLiteral("Exception: duplicate key"));
    }
}

// Each row gives the first status, the Retry-After value, the status of later answers, the number
// of requests the server should see and the text a user would read. In most rows expecting a
// single request the later status is 200, so an unwanted repeat would show up as success as well
// as in the count.
void ClientBehaviourTest::busyBackendIsTriedOnceMoreWhenSafe_data() {
    QTest::addColumn<Finisher>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<int>("laterStatus");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("failure");  // empty: the request succeeds

    const Finisher read = [](SupabaseClient& c) { test::awaitTask(c.from(QStringLiteral("t")).select().rows()); };
    const Finisher insert = [](SupabaseClient& c) {
        test::awaitTask(c.from(QStringLiteral("t")).insert(QJsonObject{{QStringLiteral("id"), 1}}).execute());
    };
    const Finisher remove = [](SupabaseClient& c) {
        test::awaitTask(c.from(QStringLiteral("t")).delete_().eq(QStringLiteral("id"), 1).execute());
    };
    // Reads and writes get different wording when the backend is busy; the rows below expect this
    // one for reads and the next for writes.
    const QString loadFailed = QStringLiteral("Failed to load");
    const QString occurred = QStringLiteral("An error occurred");
    // Retry-After may also be an HTTP date. One that lies a minute back means there is nothing
    // left to wait for.
    const QByteArray pastDate = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::RFC2822Date).toLatin1();

    QTest::newRow("read: 503 with seconds, then rows") << read << 503 << QByteArray("0") << 200 << 2 << QString();
    QTest::newRow("read: 504 with a date, then rows") << read << 504 << pastDate << 200 << 2 << QString();
    // The header asks for an hour, but the test sets the longest wait to 50 ms. The wait is cut to
    // that bound and the repeat still takes place.
    QTest::newRow("read: 429 far beyond the bound, then rows") << read << 429 << QByteArray("3600") << 200 << 2
                                                              << QString();
    QTest::newRow("read: busy again is not tried a third time") << read << 503 << QByteArray("0") << 503 << 2
                                                                << loadFailed;
    // Without a usable Retry-After there is no repeat. The next two rows say the same for a word
    // and for a negative number.
    QTest::newRow("read: no Retry-After") << read << 503 << QByteArray() << 200 << 1 << loadFailed;
    QTest::newRow("read: unreadable Retry-After") << read << 504 << QByteArray("soon") << 200 << 1 << loadFailed;
    QTest::newRow("read: negative Retry-After") << read << 503 << QByteArray("-5") << 200 << 1 << loadFailed;
    // Repeating an insert could write the row twice, so even a 503 with a valid Retry-After is
    // final.
    QTest::newRow("insert: never repeated") << insert << 503 << QByteArray("0") << 200 << 1 << occurred;
    QTest::newRow("delete: repeated when not taken on") << remove << 503 << QByteArray("0") << 200 << 2 << QString();
    // A gateway time-out leaves open whether the delete was carried out, unlike the 503 above, so
    // it isn't sent again.
    QTest::newRow("delete: not repeated after a gateway time-out") << remove << 504 << QByteArray("0") << 200 << 1
                                                                   << occurred;
    // A 500 isn't treated as busy, even with a Retry-After: one request, and the backend's message
    // instead of the general wording.
    QTest::newRow("read: other errors keep the backend's words")
        << read << 500 << QByteArray("0") << 200 << 1
        << QStringLiteral("Exception: Timed out acquiring connection from connection pool.");
}

// The outcome is checked from both ends: the text a caller could show, and the requests that
// actually reached the server.
void ClientBehaviourTest::busyBackendIsTriedOnceMoreWhenSafe() {
    QFETCH(Finisher, request);
    QFETCH(int, status);
    QFETCH(QByteArray, retryAfter);
    QFETCH(int, laterStatus);
    QFETCH(int, requests);
    QFETCH(QString, failure);
    const QByteArray busyBody = R"({"code":"PGRST003","message":"Timed out acquiring connection from connection pool."})";
    // Counts the answers given so far: the first one uses status, any later one laterStatus.
    int answered = 0;
    Fixture f([&](const TinyHttpServer::Request&) {
        const int answerStatus = answered++ == 0 ? status : laterStatus;
        Answer answer{answerStatus, answerStatus == 200 ? QByteArray("[]") : busyBody,
                      {{"Content-Type", "application/json"}}};
        // An empty column value means the header is left out altogether, which is a different case
        // from a header with an unreadable value.
        if (!retryAfter.isEmpty()) answer.headers.append({"Retry-After", retryAfter});
        return answer;
    });
    // Keeps the 3600-second case short; the bound is a setting of the client's HTTP layer.
    f.client.http().setLongestBusyWait(std::chrono::milliseconds{50});
    QString text;
    try {
        request(f.client);
    } catch (const SupabaseException& error) {
        // Turns the failure into its display text, which differs from message() for busy answers.
        // If the request succeeds, text stays empty and matches the empty column.
        text = Exception::textOf(std::make_exception_ptr(error));
        // The backend's own words stay for the log.
        QCOMPARE(error.message(), QStringLiteral("Timed out acquiring connection from connection pool."));
    }
    QCOMPARE(text, failure);
    QCOMPARE(f.server.requests().size(), requests);
    // The repeat is the same request.
    if (requests == 2) {
        QCOMPARE(f.server.requests().at(1).method, f.server.requests().at(0).method);
        QCOMPARE(f.server.requests().at(1).target, f.server.requests().at(0).target);
        QCOMPARE(f.server.requests().at(1).body, f.server.requests().at(0).body);
    }
}

void ClientBehaviourTest::answersArriveWhole_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("one row") << 1;
    // Several megabytes: the body is taken in slice by slice as the network hands it over.
    QTest::newRow("several megabytes") << 50000;
}

// Builds a list of numbered, padded rows and reads it back through the client. A row takes about
// 120 bytes, so 50000 of them come to roughly 6 MB, far more than arrives in one piece.
void ClientBehaviourTest::answersArriveWhole() {
    QFETCH(int, rows);
    // Each row carries its place: a slice lost, repeated or taken in out of order shows.
    QByteArray body = "[";
    for (int i = 0; i < rows; ++i) {
        if (i > 0) body += ',';
        body += R"({"n":)" + QByteArray::number(i) + R"(,"pad":")" + QByteArray(100, 'x') + R"("})";
    }
    body += ']';
    Fixture f([&](const auto&) { return Answer{200, body, {{"Content-Type", "application/json"}}}; });
    const QJsonArray read = test::awaitTask(f.client.from(QStringLiteral("t")).select().rows());
    // The size is compared first, so a lost row is reported as such before the positions are
    // checked one by one.
    QCOMPARE(read.size(), rows);
    for (int i = 0; i < rows; ++i) {
        if (read.at(i).toObject().value(QStringLiteral("n")).toInt() != i) QFAIL(qPrintable(QStringLiteral("row %1 out of place").arg(i)));
    }
}

// A request still taking in its answer when its client goes (a page closed, a backend torn down):
// the reply goes with the client's network manager, and the request must neither read it nor
// delete it again when it next wakes. The client goes after each number of event-loop turns in
// turn, so one of them falls between two slices of the answer.
QCoro::Task<void> readIgnoringFailure(QCoro::Task<QJsonArray> read) {
    // The task was passed by value and so lives in this coroutine's own frame, independent of the
    // loop that started it. A failure caused by the client's end is an accepted outcome.
    try {
        (void)co_await std::move(read);
    } catch (const SupabaseException&) {
    }
}

// Makes no statement about the rows: the test passes if the program survives all forty rounds.
// Round 0 destroys the client as soon as the request is seen, round 39 after 39 passes of the
// event loop. Body and server are declared before the loop and serve all the clients.
void ClientBehaviourTest::aClientGoneMidAnswerLeavesItsRequestAlone() {
    QByteArray body = "[";
    for (int i = 0; i < 50000; ++i) {
        if (i > 0) body += ',';
        body += R"({"n":)" + QByteArray::number(i) + R"(,"pad":")" + QByteArray(100, 'x') + R"("})";
    }
    body += ']';
    TinyHttpServer server([&](const auto&) { return Answer{200, body, {{"Content-Type", "application/json"}}}; });
    std::vector<QCoro::Task<void>> reads; // kept until the end, as a page's launched task outlives it
    for (int turns = 0; turns < 40; ++turns) {
        auto client = std::make_unique<SupabaseClient>(server.url(), QStringLiteral("anon-key"),
                                                       std::make_shared<MemorySecretStore>(),
                                                       std::make_shared<FakeUrlOpener>());
        // The server keeps the requests of earlier rounds, so arrival of the new one is recognised
        // by growth beyond this number.
        const qsizetype asked = server.requests().size();
        reads.push_back(readIgnoringFailure(client->from(QStringLiteral("t")).select().rows()));
        // Ending the client before its request has arrived would test a cancelled request, not one
        // with an answer under way.
        QVERIFY(QTest::qWaitFor([&] { return server.requests().size() > asked; }, 5000));
        for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
        // Destroys the client while the read may still be suspended; its task stays alive in the
        // vector.
        client.reset();
        // Gives late events time to wake the suspended read, which is when touching the deleted
        // reply would do harm.
        QTest::qWait(20);
    }
}

// The same captured exception is turned into text under three languages. The wording must
// therefore be chosen when the text is asked for, not when the failure happens. The 503 has no
// Retry-After, so the read fails after one request.
void ClientBehaviourTest::busyTextFollowsTheLanguage() {
    Fixture f([](const auto&) {
        return Answer{503, R"({"message":"Timed out acquiring connection from connection pool."})", {}};
    });
    std::exception_ptr failure;
    try {
        test::awaitTask(f.client.from(QStringLiteral("t")).select().rows());
    } catch (const SupabaseException&) {
        // Keeps the exception alive beyond the catch block for the checks below.
        failure = std::current_exception();
    }
    QVERIFY(failure);
    // setLocale() returns the language now in force, which confirms the switch before the text is
    // compared.
    QCOMPARE(test::awaitTask(LocaleSettings::instance().setLocale(AppLocale::ja)), AppLocale::ja);
    QCOMPARE(Exception::textOf(failure), QStringLiteral("読み込みに失敗しました"));
    test::awaitTask(LocaleSettings::instance().setLocale(AppLocale::ar));
    QCOMPARE(Exception::textOf(failure), QStringLiteral("فشل التحميل"));
    // Besides being the third check, this puts the shared setting back, since other tests here
    // compare English text.
    test::awaitTask(LocaleSettings::instance().setLocale(AppLocale::en));
    QCOMPARE(Exception::textOf(failure), QStringLiteral("Failed to load"));
}

// The server accepts the request but the handler gives no answer, so only the client's own time
// limit can end the wait. It is lowered to 300 ms to keep the test short.
void ClientBehaviourTest::silenceIsATimeout() {
    Fixture f([](const auto&) { return std::nullopt; });
    f.client.http().setTimeout(std::chrono::milliseconds{300});
    QCOMPARE(failureKind([&] { test::awaitTask(f.client.from(QStringLiteral("t")).select().rows()); }),
             SupabaseException::Kind::timeout);
}

// A refused connection must be told apart from silence: this failure is of kind network, the one
// above of kind timeout.
void ClientBehaviourTest::unreachableServerIsANetworkError() {
    SupabaseClient client(deadUrl(), QStringLiteral("anon-key"), std::make_shared<MemorySecretStore>(),
                          std::make_shared<FakeUrlOpener>());
    QCOMPARE(failureKind([&] { test::awaitTask(client.rpc(QStringLiteral("f")).execute()); }),
             SupabaseException::Kind::network);
}

// Follows a whole sign-in: starting it stores a verifier, the callback link brings a code, and the
// client exchanges both for a session. Requests before and after show which token is sent, and two
// further links at the end show that a completed sign-in isn't disturbed.
void ClientBehaviourTest::callbackCompletesTheSignInAndEveryRequestCarriesTheToken() {
    QByteArray verifierSent;
    Fixture f([&](const TinyHttpServer::Request& request) -> std::optional<Answer> {
        // Plays the token endpoint and records the verifier it receives. Any code but the expected
        // one is refused; other paths get an empty list.
        if (request.target == "/auth/v1/token?grant_type=pkce") {
            const auto body = QJsonDocument::fromJson(request.body).object();
            verifierSent = body.value(QStringLiteral("code_verifier")).toString().toLatin1();
            if (body.value(QStringLiteral("auth_code")).toString() != QStringLiteral("the-code")) {
                return Answer{400, R"({"error":"invalid_grant"})", {}};
            }
            return Answer{200, sessionJson(QStringLiteral("access-1"), QStringLiteral("refresh-1"), inOneHour()), {}};
        }
        return Answer{200, "[]", {}};
    });
    FakeDeepLinkChannel links;
    test::awaitTask(f.client.auth().signInWithOAuth(QStringLiteral("google"), QStringLiteral("kivelo://auth-callback")));
    // Has to be copied now, because the exchange removes it from the store.
    const auto verifier = f.secrets->values().value(f.client.auth().verifierStorageKey());

    // Without a session requests go out with the anonymous key.
    test::awaitTask(f.client.from(QStringLiteral("app_config")).select().rows());
    QCOMPARE(f.server.requests().last().headers.value("apikey"), QByteArray("anon-key"));
    QCOMPARE(f.server.requests().last().headers.value("authorization"), QByteArray("Bearer anon-key"));

    // The callback arrives before the client watches the channel (it was the start argument).
    links.deliver(QStringLiteral("kivelo://auth-callback?code=the-code"));
    QList<AuthChangeEvent> events;
    // Registered before initialize(), otherwise the initial event would reach it only as a replay,
    // if at all.
    f.client.auth().onAuthStateChange(this, [&](const AuthEvent& e) { events.append(e.event); });
    test::awaitTask(f.client.initialize(&links));
    // The exchange may still be running when initialize() returns, so this keeps the event loop
    // turning until the second event is in.
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events, (QList<AuthChangeEvent>{AuthChangeEvent::initialSession, AuthChangeEvent::signedIn}));
    // A later listener first hears the latest event.
    std::optional<AuthEvent> replayed;
    f.client.auth().onAuthStateChange(this, [&](const AuthEvent& e) { replayed = e; });
    // No waiting here: the replay happens within the registration call itself.
    QVERIFY(replayed.has_value());
    QCOMPARE(replayed->event, AuthChangeEvent::signedIn);
    QCOMPARE(replayed->session->user().id(), QStringLiteral("u1"));

    // The verifier is what ties the exchange to the sign-in begun on this device, so the server
    // must get the stored one unchanged; afterwards it is gone from the store.
    QCOMPARE(verifierSent, verifier);
    QVERIFY(!f.secrets->values().contains(f.client.auth().verifierStorageKey()));
    QVERIFY(f.hasStoredSession());
    QCOMPARE(f.client.auth().currentUser()->id(), QStringLiteral("u1"));
    QCOMPARE(f.client.auth().currentUser()->email(), QStringLiteral("a@example.org"));

    test::awaitTask(f.client.from(QStringLiteral("users")).select().rows());
    // The API key stays the same after sign-in; only the bearer token changes from the anonymous
    // key to the user's.
    QCOMPARE(f.server.requests().last().headers.value("apikey"), QByteArray("anon-key"));
    QCOMPARE(f.server.requests().last().headers.value("authorization"), QByteArray("Bearer access-1"));

    // A link that is not a callback, and a second use of the same code, change nothing.
    links.deliver(QStringLiteral("kivelo://somewhere-else?code=x"));
    // Set up just before the code is delivered again, so it records what this second use reports.
    QSignalSpy errors(&f.client.auth(), &SupabaseAuth::authError);
    links.deliver(QStringLiteral("kivelo://auth-callback?code=the-code"));
    QTRY_COMPARE(errors.size(), 1);  // no verifier any more
    // The failed exchange must not cost the user the session that is already there.
    QCOMPARE(f.client.auth().currentSession()->accessToken(), QStringLiteral("access-1"));
}

// Starts with a session that ran out ten minutes ago. It must be usable at once, be renewed only
// once although two parties want it, and end up in the store in its new form.
void ClientBehaviourTest::expiredSessionIsRestoredThenRefreshed() {
    QByteArray refreshTokenSent;
    Fixture f([&](const TinyHttpServer::Request& request) -> std::optional<Answer> {
        if (request.target == "/auth/v1/token?grant_type=refresh_token") {
            // Records which refresh token was used, to be compared with the stored one further
            // down.
            refreshTokenSent = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("refresh_token")).toString().toLatin1();
            return Answer{200, sessionJson(QStringLiteral("access-2"), QStringLiteral("refresh-2"), inOneHour()), {}};
        }
        return Answer{200, "[]", {}};
    });
    f.storeSession(sessionJson(QStringLiteral("access-1"), QStringLiteral("refresh-1"), QDateTime::currentSecsSinceEpoch() - 600));

    test::awaitTask(f.client.initialize());
    // Current at once, before any refresh, so the start-up check sees a signed-in user.
    QVERIFY(f.client.auth().currentSession().has_value());
    QCOMPARE(f.client.auth().lastEvent()->event, AuthChangeEvent::initialSession);

    // A request made right away waits for the renewed token instead of sending the expired one,
    // and shares the one refresh with the background renewal.
    QSignalSpy events(&f.client.auth(), &SupabaseAuth::authStateChanged);
    test::awaitTask(f.client.from(QStringLiteral("t")).select().rows());
    QCOMPARE(f.server.requests().last().headers.value("authorization"), QByteArray("Bearer access-2"));
    QTest::qWait(50); // nothing may follow: no second refresh within this time
    // Counts by path, since the server's list also contains the ordinary table request.
    QCOMPARE(std::count_if(f.server.requests().begin(), f.server.requests().end(),
                           [](const auto& r) { return r.target.startsWith("/auth/v1/token"); }),
             1);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>().event, AuthChangeEvent::tokenRefreshed);
    QCOMPARE(refreshTokenSent, QByteArray("refresh-1"));
    QCOMPARE(f.client.auth().currentSession()->accessToken(), QStringLiteral("access-2"));
    // If the old refresh token stayed in the store, the next start would try to renew with one
    // that has already been used.
    QVERIFY(f.secrets->values().value(f.client.auth().sessionStorageKey()).contains("refresh-2"));
}

// The stored session has an hour left, so start-up needs no renewal and the explicit refresh meets
// the refusal. The caller gets the exception and the session ends as well: no current one, a
// signedOut event and nothing left in the store.
void ClientBehaviourTest::rejectedRefreshSignsOut() {
    Fixture f([](const auto&) { return Answer{400, R"({"error":"invalid_grant","error_description":"Refresh Token Not Found"})", {}}; });
    f.storeSession(sessionJson(QStringLiteral("a"), QStringLiteral("r"), inOneHour()));
    test::awaitTask(f.client.initialize());

    QCOMPARE(failureKind([&] { test::awaitTask(f.client.auth().refreshSession()); }), SupabaseException::Kind::backend);
    QVERIFY(!f.client.auth().currentSession().has_value());
    QCOMPARE(f.client.auth().lastEvent()->event, AuthChangeEvent::signedOut);
    QVERIFY(!f.hasStoredSession());
}

// The counterpart to the rejected refresh: an unreachable server says nothing about whether the
// token is still good, so the session, the last event and the stored copy all stay. Both the
// thrown exception and one authError signal report the failure.
void ClientBehaviourTest::refreshWithoutNetworkKeepsTheSession() {
    auto secrets = std::make_shared<MemorySecretStore>();
    SupabaseClient offline(deadUrl(), QStringLiteral("anon-key"), secrets, std::make_shared<FakeUrlOpener>());
    secrets->values().insert(offline.auth().sessionStorageKey(),
                             sessionJson(QStringLiteral("a"), QStringLiteral("r"), inOneHour()));
    test::awaitTask(offline.initialize());
    QSignalSpy errors(&offline.auth(), &SupabaseAuth::authError);

    QCOMPARE(failureKind([&] { test::awaitTask(offline.auth().refreshSession()); }), SupabaseException::Kind::network);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(offline.auth().currentSession()->refreshToken(), QStringLiteral("r"));
    QCOMPARE(offline.auth().lastEvent()->event, AuthChangeEvent::initialSession);
    QVERIFY(secrets->values().contains(offline.auth().sessionStorageKey()));
}

// Feeds in ordinary, past and absurd expiry values. Each row gives the expected expiry after
// clamping and the window in seconds in which the renewal should fall due.
void ClientBehaviourTest::renewalStaysSaneWhateverTheExpiry_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    // A double, as JSON numbers are read as doubles, so a stored value can lie far outside the
    // 64-bit range.
    QTest::addColumn<qint64>("expiresAt");  // -1: about now plus the value
    QTest::addColumn<int>("minDueSecs");
    QTest::addColumn<int>("maxDueSecs");
    // The longest delay expected before a renewal, however distant the expiry.
    const int day = 24 * 60 * 60;
    const int minDelay = static_cast<int>(SupabaseAuth::kMinRefreshDelay.count());
    // Renewal is due one minute before the end: 3600 - 60 = 3540 seconds, with one second of slack
    // either way.
    QTest::newRow("in one hour") << "expires_in" << 3600.0 << qint64(-1) << 3600 - 61 << 3600 - 59;
    // An expiry in the past doesn't mean renewing instantly; the minimum delay applies, so
    // repeated failures can't turn into a tight loop.
    QTest::newRow("expired long ago") << "expires_at" << 1.0 << qint64(1) << minDelay - 1 << minDelay;
    // 2^63 is one more than a signed 64-bit integer can hold, so it has to be limited before
    // conversion.
    QTest::newRow("expires_at 2^63") << "expires_at" << 9223372036854775808.0 << AuthSession::kLatestExpiry
                                     << day - 1 << day;
    // Negative values are raised to 0, which counts as long expired.
    QTest::newRow("expires_at -2^63") << "expires_at" << -9223372036854775808.0 << qint64(0) << minDelay - 1
                                      << minDelay;
    // This fits into 64 bits by itself, but adding the current time would overflow, so the sum has
    // to be limited and not just the input.
    QTest::newRow("expires_in near the 64-bit limit") << "expires_in" << 9223372036854775000.0
                                                      << AuthSession::kLatestExpiry << day - 1 << day;
    QTest::newRow("expires_in 1e300") << "expires_in" << 1e300 << AuthSession::kLatestExpiry << day - 1 << day;
}

void ClientBehaviourTest::renewalStaysSaneWhateverTheExpiry() {
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(qint64, expiresAt);
    QFETCH(int, minDueSecs);
    QFETCH(int, maxDueSecs);
    Fixture f([](const auto&) { return Answer{200, "[]", {}}; });
    // Starts from a normal session and takes out its expiry, so the column under test is the only
    // source for it.
    QJsonObject stored = QJsonDocument::fromJson(sessionJson(QStringLiteral("a"), QStringLiteral("r"), 0)).object();
    stored.remove(QStringLiteral("expires_at"));
    stored.insert(key, value);
    f.storeSession(QJsonDocument(stored).toJson(QJsonDocument::Compact));
    test::awaitTask(f.client.initialize());

    const auto session = f.client.auth().currentSession();
    QVERIFY(session.has_value());
    // For -1 the exact expiry depends on the moment of reading, so only the due time is checked.
    if (expiresAt >= 0) {
        QCOMPARE(session->expiresAt(), expiresAt);
    }
    // The renewal is neither a busy loop nor past the timer's range (coarse timers may run 5 % late).
    const auto due = f.client.auth().refreshDueIn();
    QVERIFY(due.has_value());
    // Compares in milliseconds: the lower bound is exact, the upper one 5 % wider. For the
    // one-hour row that is 3539000 to 3718050 ms.
    QVERIFY2(due->count() >= minDueSecs * 1000LL && due->count() <= maxDueSecs * 1050LL,
             qPrintable(QString::number(due->count())));
}

// The server never answers, so the decision has to be made from the stored text alone.
// initialize() must not throw, and the text is removed so that the next start doesn't meet it
// again.
void ClientBehaviourTest::unreadableStoredSessionSignsOut() {
    Fixture f([](const auto&) { return std::nullopt; });
    f.storeSession("{not json");
    test::awaitTask(f.client.initialize());
    QVERIFY(!f.client.auth().currentSession().has_value());
    QCOMPARE(f.client.auth().lastEvent()->event, AuthChangeEvent::signedOut);
    QVERIFY(!f.hasStoredSession());
}

// Only the last row throws, yet all six must end the local session. 401, 403 and 404 count as
// success because the session is already of no use to the server.
void ClientBehaviourTest::signOutAlwaysEndsTheLocalSession_data() {
    QTest::addColumn<int>("status");  // 0: the auth service is down
    QTest::addColumn<bool>("throws");
    QTest::newRow("revoked") << 204 << false;
    QTest::newRow("session already unknown") << 404 << false;
    QTest::newRow("token already invalid") << 401 << false;
    QTest::newRow("forbidden") << 403 << false;
    QTest::newRow("auth service down") << 0 << false;
    QTest::newRow("auth service fails") << 500 << true;
}

// Works without Fixture, because one case needs a client pointed at an address where nobody
// listens.
void ClientBehaviourTest::signOutAlwaysEndsTheLocalSession() {
    QFETCH(int, status);
    QFETCH(bool, throws);
    TinyHttpServer server([&](const auto&) { return Answer{status, {}, {}}; });
    auto secrets = std::make_shared<MemorySecretStore>();
    SupabaseClient client(status == 0 ? deadUrl() : server.url(), QStringLiteral("anon-key"), secrets,
                          std::make_shared<FakeUrlOpener>());
    secrets->values().insert(client.auth().sessionStorageKey(),
                             sessionJson(QStringLiteral("access-1"), QStringLiteral("r"), inOneHour()));
    // Stands for a sign-in that was begun but not finished; signing out has to remove this as
    // well.
    secrets->values().insert(client.auth().verifierStorageKey(), "pending-verifier");
    test::awaitTask(client.initialize());

    bool threw = false;
    // The exception is only noted, not allowed to end the test, because the local state below must
    // hold whether or not signOut() throws.
    try {
        test::awaitTask(client.auth().signOut());
    } catch (const SupabaseException&) {
        threw = true;
    }
    QCOMPARE(threw, throws);
    QVERIFY(!client.auth().currentSession().has_value());
    QCOMPARE(client.auth().lastEvent()->event, AuthChangeEvent::signedOut);
    // Neither the session nor the pending verifier may be left behind.
    QVERIFY(secrets->values().isEmpty());
    if (status != 0) {
        // Exactly one request, so a failed sign-out isn't repeated. It asks to end only this
        // session and still has the user's token, which must therefore be read before the local
        // session is cleared.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().target, QByteArray("/auth/v1/logout?scope=local"));
        QCOMPARE(server.requests().first().headers.value("authorization"), QByteArray("Bearer access-1"));
    }
}

// The loopback server and the client share this program's event loop, so the tests need an
// application object but no display.
QTEST_GUILESS_MAIN(ClientBehaviourTest)
#include "test_client_behaviour.moc"
