// What keeps one caller from harming the others and the user's data: one account's burst of slow
// calls leaves connections and workers for everyone else, and so do strangers with only the public
// key and connections that trickle their request heads; errors a function raises answer the hosted REST
// layer's status, and only the tests' throwaway cluster runs without durable writes. The gateway's
// first connections have run the costliest reads once before anyone reads.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QTcpSocket>
#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"

namespace kivelo {

class GatewayLimitsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<BackendTestClient> _client;

  static QString dropFunctions() {
    return "drop function if exists public.gateway_limits_hold(double precision);"
           "drop function if exists public.gateway_limits_raise(text);";
  }

  // Requests written by hand on connections of their own, so that all of them reach the gateway
  // at once (a client library would queue them).
  std::vector<std::unique_ptr<QTcpSocket>> flood(int count, const QByteArray& bytes) {
    const QUrl base(_client->env().url);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
      sockets.push_back(std::make_unique<QTcpSocket>());
      sockets.back()->connectToHost(base.host(), static_cast<quint16>(base.port()));
    }
    for (auto& socket : sockets) {
      if (!socket->waitForConnected(5000)) return {};
    }
    for (auto& socket : sockets) {
      socket->write(bytes);
      socket->flush();
    }
    return sockets;
  }

  QByteArray rawRequest(const QByteArray& method, const QByteArray& path, const QString& token,
                        const QByteArray& body = {}) {
    const QUrl base(_client->env().url);
    QByteArray request = method + " " + path + " HTTP/1.1\r\nHost: " + base.host().toUtf8() +
                         "\r\napikey: " + _client->env().anonKey.toUtf8() + "\r\n";
    if (!token.isEmpty()) request += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    if (!body.isEmpty()) {
      request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    return request + "Connection: close\r\n\r\n" + body;
  }

  // A read on a connection of its own, as a client opens one after its kept-alive ones closed:
  // its status and how long the caller waited for it, connecting included.
  QPair<int, qint64> freshRead(const QByteArray& path, const QString& token) {
    QElapsedTimer timer;
    timer.start();
    const QUrl base(_client->env().url);
    QTcpSocket socket;
    socket.connectToHost(base.host(), static_cast<quint16>(base.port()));
    if (!socket.waitForConnected(5000)) return {0, timer.elapsed()};
    socket.write(rawRequest("GET", path, token));
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && timer.elapsed() < 20000 &&
           (socket.bytesAvailable() > 0 || socket.waitForReadyRead(100) || socket.state() == QAbstractSocket::ConnectedState)) {
      answer += socket.readAll();
    }
    return {answer.mid(9, 3).toInt(), timer.elapsed()};
  }

 private slots:
  void initTestCase() {
    QString error;
    auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client = std::make_unique<BackendTestClient>(env);
    _client->sql(dropFunctions());
    _client->sql(
        "create function public.gateway_limits_hold(seconds double precision) returns void"
        " language sql as $$ select pg_sleep(seconds) $$;"
        "create function public.gateway_limits_raise(state text) returns void language plpgsql as"
        " $$ begin raise exception 'refused on purpose' using errcode = state; end $$;"
        "grant execute on function public.gateway_limits_hold(double precision) to authenticated, anon;"
        "grant execute on function public.gateway_limits_raise(text) to authenticated;",
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }

  void cleanupTestCase() {
    if (_client) _client->sql(dropFunctions());
  }

  // Bob sends a burst of slow calls at once: at most a few of them hold a database connection at a
  // time (the rest wait their turn and all complete), so Carol, in another household, still finds
  // one free and is answered at once.
  void oneCallerCannotTakeEveryConnection() {
    const QString bob = _client->accessToken("bob@kivelo.test");
    const QString carol = _client->accessToken("carol@kivelo.test");
    QVERIFY(!bob.isEmpty() && !carol.isEmpty());
    // One call first: the stand-in learns of the new function once, not while the burst arrives.
    QCOMPARE(_client->rest("POST", "/rest/v1/rpc/gateway_limits_hold", bob, R"({"seconds":0})").status, 204);
    // One connection per call, written by hand, so that all of them reach the gateway at once.
    const QUrl base(_client->env().url);
    const QByteArray body = R"({"seconds":1})";
    const QByteArray request = "POST /rest/v1/rpc/gateway_limits_hold HTTP/1.1\r\nHost: " + base.host().toUtf8() +
                               "\r\napikey: " + _client->env().anonKey.toUtf8() + "\r\nAuthorization: Bearer " +
                               bob.toUtf8() + "\r\nContent-Type: application/json\r\nContent-Length: " +
                               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 10; ++i) {
      held.push_back(std::make_unique<QTcpSocket>());
      held.back()->connectToHost(base.host(), static_cast<quint16>(base.port()));
      QVERIFY(held.back()->waitForConnected(5000));
      held.back()->write(request);
      held.back()->flush();
    }
    auto answered = [&] {
      return std::all_of(held.begin(), held.end(), [](const auto& call) {
        return call->bytesAvailable() >= 12 || call->state() == QAbstractSocket::UnconnectedState;
      });
    };
    // How many of Bob's calls sleep in the database at once, watched until all are answered.
    // Carol reads once they have begun, and is answered while Bob's calls are still going.
    int mostAtOnce = 0;
    bool carolRead = false;
    QElapsedTimer watch;
    watch.start();
    while (!answered() && watch.elapsed() < 30000) {
      mostAtOnce = std::max(mostAtOnce, _client->sql("select count(*) from pg_stat_activity "
                                                     "where wait_event = 'PgSleep'").toInt());
      if (mostAtOnce >= 1 && !carolRead) {
        carolRead = true;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(_client->rest("GET", "/rest/v1/groups?select=id", carol).status, 200);
        qInfo("Carol answered in %lld ms", timer.elapsed());
        QCoreApplication::processEvents();
        QVERIFY2(!answered(), "Carol was answered only once Bob's calls were");
      }
      QTest::qWait(20);
    }
    QVERIFY(carolRead);
    QVERIFY2(mostAtOnce >= 1 && mostAtOnce <= 4, qPrintable(QString::number(mostAtOnce)));
    for (auto& call : held) QCOMPARE(call->read(12), QByteArray("HTTP/1.1 204"));
  }

  // While one account floods the gateway with 200 slow calls, 48 callers with only the public key
  // send regular-expression filters that backtrack for seconds (or slow calls), or 300
  // connections trickle their request heads, another household's plain reads are answered while
  // the flood is still going (their times are printed; the README gives them). A flood gets a
  // bounded share: a few calls run, a few more wait, the rest are refused at once (503) or after a
  // bounded wait (504).
  void anotherHouseholdIsAnsweredBesideAFlood_data() {
    QTest::addColumn<QString>("flood");
    QTest::newRow("one account, 200 slow calls") << "account";
    QTest::newRow("48 anonymous costly filters") << "anonymous";
    QTest::newRow("48 anonymous slow calls") << "anonymous slow";
    QTest::newRow("300 trickled request heads") << "trickle";
  }

  void anotherHouseholdIsAnsweredBesideAFlood() {
    QFETCH(QString, flood);
    const QString bob = _client->accessToken("bob@kivelo.test");
    const QString carol = _client->accessToken("carol@kivelo.test");
    QVERIFY(!bob.isEmpty() && !carol.isEmpty());
    QCOMPARE(_client->rest("POST", "/rest/v1/rpc/gateway_limits_hold", bob, R"({"seconds":0})").status, 204);
    QCOMPARE(_client->rest("GET", "/rest/v1/groups?select=id", carol).status, 200);

    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    if (flood == "account") {
      sockets = this->flood(200, rawRequest("POST", "/rest/v1/rpc/gateway_limits_hold", bob, R"({"seconds":1})"));
    } else if (flood == "anonymous slow") {
      sockets = this->flood(48, rawRequest("POST", "/rest/v1/rpc/gateway_limits_hold", {}, R"({"seconds":1})"));
    } else if (flood == "anonymous") {
      const QByteArray pattern = QUrl::toPercentEncoding(R"(match.((.*){1,30}){1,30}\2x)");
      sockets = this->flood(48, rawRequest("GET", "/rest/v1/app_config?select=key&key=" + pattern, {}));
    } else {
      sockets = this->flood(300, "GET /rest/v1/app_config HTTP/1.1\r\nHost: slow\r\nX-Slow: ");
    }
    QVERIFY(!sockets.empty());
    QTest::qWait(300);

    qint64 slowest = 0;
    for (int i = 0; i < 5; ++i) {
      const auto [status, waited] = freshRead("/rest/v1/groups?select=id", carol);
      QCOMPARE(status, 200);
      slowest = std::max(slowest, waited);
      QTest::qWait(150);
    }
    qInfo("slowest read of another household: %lld ms", slowest);
    if (flood != "anonymous") {  // refused filters are over at once; the other floods last seconds
      QCoreApplication::processEvents();
      QVERIFY2(std::any_of(sockets.begin(), sockets.end(),
                           [](const auto& socket) {
                             return socket->bytesAvailable() == 0 && socket->state() == QAbstractSocket::ConnectedState;
                           }),
               "the reads were answered only once the flood was over");
    }

    if (flood == "trickle") return;  // the head deadline closes them; dribbledHeadIsCutOff shows that
    // Every flooding call is answered, none later than the bounded wait allows.
    QMap<QByteArray, int> statuses;
    QElapsedTimer watch;
    watch.start();
    for (auto& socket : sockets) {
      while (socket->bytesAvailable() < 12 && socket->state() == QAbstractSocket::ConnectedState &&
             watch.elapsed() < 15000) {
        socket->waitForReadyRead(100);
      }
      ++statuses[socket->read(12).mid(9, 3)];
    }
    QString seen;
    for (auto it = statuses.begin(); it != statuses.end(); ++it) {
      seen += QString::fromUtf8(it.key()) + ": " + QString::number(it.value()) + "  ";
    }
    qInfo("answers to the flood: %s", qPrintable(seen));
    if (flood == "account" || flood == "anonymous slow") {
      const int sent = flood == "account" ? 200 : 48;
      QVERIFY2(statuses.value("503") > 0 && statuses.value("204") >= 4 &&
                   statuses.value("204") + statuses.value("503") + statuses.value("504") == sent,
               qPrintable(seen));
    } else {
      QVERIFY2(statuses.value("400") + statuses.value("503") + statuses.value("504") == 48 &&
                   statuses.value("400") > 0,
               qPrintable(seen));
    }
  }

  // Filters whose cost the caller controls and the client never sends: a regular expression, an
  // overlong pattern. Refused for members and strangers alike; the service key keeps them.
  void costlyFiltersAreRefused_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("status");
    const QString longPattern = "like." + QString(1001, 'a');
    QTest::newRow("match, public key") << "anon" << "key=match.^maint" << 400;
    QTest::newRow("imatch, member") << "alice" << "key=imatch.^MAINT" << 400;
    QTest::newRow("imatch inside or, member") << "alice" << "or=(key.imatch.x,key.eq.y)" << 400;
    QTest::newRow("1,001-character like, member") << "alice" << "key=" + longPattern << 400;
    QTest::newRow("1,000-character like, member") << "alice" << "key=like." + QString(1000, 'a') << 200;
    QTest::newRow("match, service key") << "service" << "key=match.^maint" << 200;
  }

  void costlyFiltersAreRefused() {
    QFETCH(QString, who);
    QFETCH(QString, filter);
    QFETCH(int, status);
    const QString path = "/rest/v1/app_config?select=key&" + filter;
    const auto reply = who == "service" ? _client->service("GET", path)
                                        : _client->rest("GET", path,
                                                        who == "anon" ? QString() : _client->accessToken(who + "@kivelo.test"));
    QVERIFY2(reply.status == status, qPrintable(QString::number(reply.status) + reply.body));
  }

  // PostgREST's table: a plain raise is the caller's error (400), the database's own states answer
  // 5xx, and a function may name its status with PT + three digits.
  void raisedErrorsAnswerTheHostedStatus_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("status");
    QTest::newRow("raise exception") << "P0001" << 400;
    QTest::newRow("insufficient privilege") << "42501" << 403;
    QTest::newRow("check violation") << "23514" << 400;
    QTest::newRow("unique violation") << "23505" << 409;
    QTest::newRow("no data found") << "P0002" << 500;
    QTest::newRow("object not in prerequisite state") << "55000" << 500;
    QTest::newRow("serialization failure") << "40001" << 500;
    QTest::newRow("asked for 409") << "PT409" << 409;
  }

  void raisedErrorsAnswerTheHostedStatus() {
    QFETCH(QString, state);
    QFETCH(int, status);
    const QString token = _client->accessToken("alice@kivelo.test");
    const auto reply = _client->rest("POST", "/rest/v1/rpc/gateway_limits_raise", token,
                                     QJsonDocument(QJsonObject{{"state", state}}).toJson(QJsonDocument::Compact));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().object().value("code").toString(), state);
  }

  // Answers are never brotli-encoded (the library's encoder spends megabytes and milliseconds on
  // each, however small): a client that offers it gets another coding it offered, or none.
  void answersAreNotBrotliEncoded_data() {
    QTest::addColumn<QByteArray>("offered");
    QTest::newRow("brotli alone") << QByteArray("br");
    QTest::newRow("brotli first") << QByteArray("br, gzip, deflate");
    QTest::newRow("weighted, upper case") << QByteArray("BR;q=1.0 , gzip;q=0.5");
  }
  void answersAreNotBrotliEncoded() {
    QFETCH(QByteArray, offered);
    const QUrl base(_client->env().url);
    QTcpSocket socket;
    socket.connectToHost(base.host(), static_cast<quint16>(base.port()));
    QVERIFY(socket.waitForConnected(5000));
    QByteArray request = rawRequest("GET", "/rest/v1/app_config?select=key", {});
    request.insert(request.indexOf("\r\n") + 2, "Accept-Encoding: " + offered + "\r\n");
    socket.write(request);
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(10000))) {
      answer += socket.readAll();
    }
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(200).constData());
    const QByteArray head = answer.left(answer.indexOf("\r\n\r\n")).toLower();
    const qsizetype at = head.indexOf("\r\ncontent-encoding:");
    const QByteArray found = at < 0 ? QByteArray() : head.mid(at + 19, head.indexOf("\r\n", at + 2) - at - 19).trimmed();
    QVERIFY2(found.isEmpty() || found == "gzip" || found == "deflate", found.constData());
  }

  // The gateway opens a few connections ahead once the SQL is in place and runs the costliest
  // reads once on each for no household, in every profile (the "hosted" one lacks some of them);
  // the warm-up is the service role's alone.
  void connectionsAreWarmedAhead() {
    QVERIFY(_client->sql("select count(*) >= 4 from pg_stat_activity where usename = 'authenticator'") == "t");
    QString error;
    const QString asService = QStringLiteral(
        "begin; select set_config('role', 'service_role', true),"
        " set_config('request.jwt.claims', '{\"role\":\"service_role\"}', true);"
        " select private.warm_up_connection(); commit;");
    _client->sql(asService, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client->sql(QString(asService).replace("service_role", "authenticated"), &error);
    QVERIFY2(error.contains("permission denied"), qPrintable(error));
  }

  // The user's demo cluster writes durably; only `--test` (this run's throwaway cluster) does not.
  void onlyTheTestClusterSkipsDurability() {
    QCOMPARE(_client->sql("show fsync"), QString("off"));
    auto optionsFor = [](int testMode) {
      QProcess bash;
      const QString script = QStringLiteral(
          "test_mode=%1; eval \"$(sed -n '/^durability_options()/,/^}/p' \"$0\")\"; durability_options")
                                 .arg(testMode);
      bash.start("bash", {"-c", script, QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../scripts/backend")});
      bash.waitForFinished(10000);
      return QString::fromUtf8(bash.readAllStandardOutput()).trimmed();
    };
    const QString demo = optionsFor(0);
    QVERIFY2(demo.contains("fsync=on") && demo.contains("synchronous_commit=on") &&
                 demo.contains("full_page_writes=on"),
             qPrintable(demo));
    QVERIFY2(optionsFor(1).contains("fsync=off"), qPrintable(optionsFor(1)));
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::GatewayLimitsTest)
#include "tst_gateway_limits.moc"
