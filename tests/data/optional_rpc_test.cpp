// Calls of server functions a backend may lack, against the stand-in: the function's own answer
// while it exists, the fallback once the backend says it has no such function (remembered for the
// session, not asked again), and every other failure passed on as it is, never taken for "missing".

#include "common/signed_in_backend.h"
#include "data/optional_rpc.h"
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/supabase_client.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

namespace {

const QString kSato = QStringLiteral("10000000-0000-4000-8000-000000000001");
const QString kAlice = QStringLiteral("20000000-0000-4000-8000-000000000001");

// "if exists" lets the same text run before the functions are made and again at the end, whether
// or not an earlier run left any behind.
const QString kDropProbes = QStringLiteral(
    "drop function if exists public.optional_rpc_probe(integer);"
    "drop function if exists public.optional_rpc_refusing(integer);"
    "drop function if exists public.optional_rpc_broken(integer);");

// One call with counters: which of the two ran, and what came back.
struct Outcome {
    int viaFunction = 0;
    int fallback = 0;
};

// The result alone tells the two ways apart: the probe function returns x + 1, so 41 gives 42,
// while the fallback gives -1. The lambdas capture by reference, which holds because the
// parameters and args live in this coroutine's frame until the inner call is done. The caller must
// keep client and outcome alive that long.
QCoro::Task<int> callProbe(SupabaseClient *client, QString function, Outcome *outcome) {
    QJsonObject args;
    args.insert(QStringLiteral("x"), 41);
    co_return co_await OptionalRpc::call<int>(
        client, function,
        [&]() -> QCoro::Task<int> {
            // Counted before the request is awaited, so an attempt that ends in an exception is
            // counted too.
            ++outcome->viaFunction;
            const PostgrestResponse answer = co_await client->rpc(function, args).execute();
            co_return answer.data.toInt();
        },
        [&]() -> QCoro::Task<int> {
            ++outcome->fallback;
            co_return -1;
        });
}

} // namespace

class OptionalRpcTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackend> _backend;

    // Waits for the probe to finish, so a pointer to a local Outcome stays valid. Without a client
    // of its own, a test uses the one signed in by init().
    int call(const QString &function, Outcome *outcome, SupabaseClient *client = nullptr) {
        return awaitTask(callProbe(client ? client : _backend->client.get(), function, outcome));
    }

private slots:
    void initTestCase() {
        QString error;
        _backend = std::make_unique<SignedInBackend>(&error);
        if (!error.isEmpty()) QFAIL(qPrintable(error));
        // The drops go first because a plain "create function" fails when the same function
        // already exists.
        _backend->sql(kDropProbes + QStringLiteral(
            "create function public.optional_rpc_probe(x integer) returns integer language sql as $$ select x + 1 $$;"
            "create function public.optional_rpc_refusing(x integer) returns integer language plpgsql as "
            "$$ begin raise exception 'not yours' using errcode = '42501'; end $$;"
            // Exists, but calls a function that does not: PostgREST answers 404 as well (code 42883).
            "create function public.optional_rpc_broken(x integer) returns integer language plpgsql as "
            "$$ begin return public.optional_rpc_nowhere(x); end $$;"));
    }

    void cleanupTestCase() {
        // Set-up may have failed before there was a backend, and this clean-up can still be run
        // then.
        if (_backend && _backend->backend) {
            // Clears the planned faults, so one that no request used up cannot hit a later test.
            _backend->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
            _backend->sql(kDropProbes);
        }
    }

    // Each test signs in anew and so gets a fresh client. What an earlier test learned about
    // missing functions does not carry over, since that record belongs to the client.
    void init() { _backend->signIn(QStringLiteral("alice@kivelo.test"), kSato, kAlice); }

    void aPresentFunctionIsUsed() {
        Outcome outcome;
        QCOMPARE(call(QStringLiteral("optional_rpc_probe"), &outcome), 42);
        QCOMPARE(outcome.viaFunction, 1);
        QCOMPARE(outcome.fallback, 0);
        const OptionalRpc &record = OptionalRpc::of(_backend->client.get());
        QCOMPARE(record.lastPath(QStringLiteral("optional_rpc_probe")), OptionalRpc::Path::function);
        QVERIFY(!record.isMissing(QStringLiteral("optional_rpc_probe")));
    }

    void aMissingFunctionFallsBackAndIsNotAskedForAgainInTheSession() {
        const QString absent = QStringLiteral("optional_rpc_absent");
        Outcome outcome;
        QCOMPARE(call(absent, &outcome), -1);
        QCOMPARE(call(absent, &outcome), -1);
        // The first call asks the backend, learns that the function is missing and falls back; the
        // second goes straight to the fallback. That makes one attempt and two fallbacks.
        QCOMPARE(outcome.viaFunction, 1);
        QCOMPARE(outcome.fallback, 2);
        QVERIFY(OptionalRpc::of(_backend->client.get()).isMissing(absent));
        QCOMPARE(OptionalRpc::of(_backend->client.get()).lastPath(absent), OptionalRpc::Path::fallback);

        // Only that function: another one is still asked for.
        Outcome present;
        QCOMPARE(call(QStringLiteral("optional_rpc_probe"), &present), 42);

        // A new session (another client) asks the backend again.
        _backend->signIn(QStringLiteral("alice@kivelo.test"), kSato, kAlice);
        Outcome again;
        QCOMPARE(call(absent, &again), -1);
        QCOMPARE(again.viaFunction, 1);
    }

    // Each row is a failure that must reach the caller. An empty faultStatus plans no fault, and
    // an empty code means the code is not compared. Status 0 stands for a request that got no HTTP
    // answer.
    void otherFailuresStayFailures_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("faultStatus");  // a one-time fault of the gateway, or none
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // 42501 is PostgreSQL's code for insufficient privilege; PostgREST answers it with 403 for
        // a signed-in user.
        QTest::newRow("refused inside the function") << QStringLiteral("optional_rpc_refusing") << QString() << false
                                                      << 403 << QStringLiteral("42501");
        // The 404 here is about a function called further in, not the one asked for, so the status
        // alone must not lead to the fallback.
        QTest::newRow("function missing inside the function")
            << QStringLiteral("optional_rpc_broken") << QString() << false << 404 << QStringLiteral("42883");
        QTest::newRow("server error") << QStringLiteral("optional_rpc_probe") << QStringLiteral("500") << false << 500
                                      << QString();
        QTest::newRow("not found without the code")
            << QStringLiteral("optional_rpc_probe") << QStringLiteral("404") << false << 404 << QString();
        QTest::newRow("network") << QStringLiteral("optional_rpc_probe") << QString() << true << 0 << QString();
    }

    void otherFailuresStayFailures() {
        QFETCH(QString, function);
        QFETCH(QString, faultStatus);
        QFETCH(bool, unreachable);
        QFETCH(int, status);
        QFETCH(QString, code);
        if (!faultStatus.isEmpty()) {
            QJsonObject fault;
            // The fault names the path of this one function, so the sign-in and other requests
            // cannot use it up.
            fault.insert(QStringLiteral("path"), QStringLiteral("/rest/v1/rpc/") + function);
            fault.insert(QStringLiteral("status"), faultStatus.toInt());
            _backend->backend->send("POST", QStringLiteral("/test/v1/faults/fail-once"),
                                    QJsonDocument(fault).toJson(QJsonDocument::Compact));
        }
        // Port 9 (discard) has no listener on these machines: the request cannot be sent.
        SupabaseClient offline(QUrl(QStringLiteral("http://127.0.0.1:9")), _backend->backend->env().anonKey,
                               std::make_shared<MemorySecretStore>(), std::make_shared<FakeUrlOpener>());
        // The same pointer serves the call and the later look at the record, because each client
        // has a record of its own.
        SupabaseClient *client = unreachable ? &offline : _backend->client.get();

        Outcome outcome;
        bool thrown = false;
        try {
            call(function, &outcome, client);
        } catch (const SupabaseException &error) {
            thrown = true;
            QCOMPARE(error.kind(), unreachable ? SupabaseException::Kind::network : SupabaseException::Kind::backend);
            QCOMPARE(error.status(), status);
            if (!code.isEmpty()) QCOMPARE(error.code(), code);
        }
        // Without this check, a call that quietly returned the fallback's -1 would pass the catch
        // block by.
        QVERIFY(thrown);
        QCOMPARE(outcome.fallback, 0);
        // A failure recorded as "missing" would send every later call of the session to the
        // fallback, even after the backend had recovered.
        QVERIFY(!OptionalRpc::of(client).isMissing(function));

        // After a passing fault the next call goes through the function again.
        if (!faultStatus.isEmpty()) {
            // The planned fault was spent on the first call, so this one gets 42 from the
            // function. Had the 404 or 500 been remembered as "missing", the result would be -1
            // with viaFunction at 0.
            Outcome next;
            QCOMPARE(call(function, &next, client), 42);
            QCOMPARE(next.viaFunction, 1);
        }
    }
};

QTEST_GUILESS_MAIN(OptionalRpcTest)
#include "optional_rpc_test.moc"
