// How the stand-in's front (nginx) and its gateway frame requests between them: a body is never
// read as a request of its own, a member's bytes never end up in another's object, a body from a
// caller without a session is refused before any of it is stored, and an answer carries one byte
// range at most. Through nginx as scripts/backend starts it, and straight to the gateway behind it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <libpq-fe.h>
#include <thread>

#include "backend_client.h"

namespace kivelo {

namespace {

const QByteArray kSatoHousehold = "10000000-0000-4000-8000-000000000001";
const QByteArray kGreenHousehold = "10000000-0000-4000-8000-000000000002";

// The gateway's own port, which only nginx uses (scripts/backend writes it into nginx's configuration).
int gatewayOwnPort() {
  QFile conf(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_STATE_DIR")) + "/nginx/nginx.conf");
  if (!conf.open(QIODevice::ReadOnly)) return -1;
  const auto match = QRegularExpression(R"(server 127\.0\.0\.1:(\d+);)").match(QString::fromUtf8(conf.readAll()));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int frontServerPort() { return QUrl(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL"))).port(80); }

// A plain connection to `port` on the loopback, from 127.0.0.<2 + machine>; -1 on failure.
int connectToPort(int port, int machine = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(0x7f000002u + static_cast<uint32_t>(machine));
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    ::close(fd);
    return -1;
  }
  const timeval patience{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  return fd;
}

bool sendWhole(int fd, const QByteArray& bytes) {
  qint64 sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

// Everything the server sends until it closes the connection (or 10 s pass without a byte).
QByteArray readUntilClosed(int fd) {
  QByteArray all;
  char chunk[16384];
  ssize_t n = 0;
  while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0) all.append(chunk, n);
  return all;
}

int answerStatus(const QByteArray& answer) { return answer.startsWith("HTTP/1.") ? answer.mid(9, 3).toInt() : 0; }

// The bytes held in files under nginx's folder `kind` (body: request bodies, proxy: answers) by its
// processes now. nginx deletes such a file as soon as it has opened it, so only its open files
// show what it holds.
qint64 nginxHeldFileBytes(const QString& kind) {
  const QString state = QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_STATE_DIR"));
  QFile pidFile(state + "/nginx.pid");
  if (!pidFile.open(QIODevice::ReadOnly)) return -1;
  const QString master = QString::fromLatin1(pidFile.readAll().trimmed());
  QStringList pids{master};
  QFile children("/proc/" + master + "/task/" + master + "/children");
  if (children.open(QIODevice::ReadOnly)) {
    for (const QByteArray& child : children.readAll().simplified().split(' ')) {
      if (!child.isEmpty()) pids << QString::fromLatin1(child);
    }
  }
  qint64 total = 0;
  const QString folder = "/nginx/" + kind + "/";
  for (const QString& pid : pids) {
    const QString fds = "/proc/" + pid + "/fd";
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
      if (!QFile::symLinkTarget(fds + "/" + fd).contains(folder)) continue;
      struct stat info {};
      if (::stat(QFile::encodeName(fds + "/" + fd).constData(), &info) == 0) total += info.st_size;
    }
  }
  return total;
}

// The analytics requests the stand-in captured whose measurement id starts with `prefix`.
int capturedCollects(BackendClient& backend, const QString& prefix) {
  const auto captured = backend.send("GET", "/test/v1/analytics", {});
  int count = 0;
  for (const auto& request : QJsonDocument::fromJson(QByteArray::fromStdString(captured.body)).object().value("requests").toArray()) {
    if (request.toObject().value("measurement_id").toString().startsWith(prefix)) ++count;
  }
  return count;
}

}  // namespace

class RequestFramingTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!BackendClient::available()) QSKIP("the local backend stand-in is not running (scripts/test starts it)");
  }

  // A body holding a second request (one the analytics capture would record), at every offset around
  // where the gateway's HTTP library stops reading ahead (4,096 bytes from the start of the head
  // nginx sends it): sent on a method that takes no body, the second request never reaches the
  // gateway as one, through nginx (which refuses such a body) or straight to the gateway (which
  // refuses it and closes the connection); nor does it on DELETE (whose body the gateway reads) or
  // after a body the gateway refused by its length without reading it.
  void bodyNeverBecomesARequest_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<qint64>("announced");  // Content-Length if longer than what is sent (0: the body's)
    QTest::addColumn<int>("status");        // 0: whatever the route answers
    const QByteArray read = "/rest/v1/app_config?select=key";
    const QByteArray remove = "/rest/v1/todos?id=eq.00000000-0000-4000-8000-00000000dead";
    QTest::newRow("GET through nginx") << QByteArray("GET") << read << false << qint64(0) << 400;
    QTest::newRow("HEAD through nginx") << QByteArray("HEAD") << read << false << qint64(0) << 400;
    QTest::newRow("OPTIONS through nginx") << QByteArray("OPTIONS") << read << false << qint64(0) << 400;
    QTest::newRow("DELETE through nginx") << QByteArray("DELETE") << remove << false << qint64(0) << 0;
    QTest::newRow("GET to the gateway") << QByteArray("GET") << read << true << qint64(0) << 400;
    QTest::newRow("OPTIONS to the gateway") << QByteArray("OPTIONS") << read << true << qint64(0) << 400;
    QTest::newRow("DELETE to the gateway") << QByteArray("DELETE") << remove << true << qint64(0) << 0;
    QTest::newRow("upload refused by its length, to the gateway")
        << QByteArray("POST") << QByteArray("/storage/v1/object/app_images/" + kSatoHousehold + "/framing/refused.bin") << true
        << qint64(65 << 20) << 413;
  }

  void bodyNeverBecomesARequest() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(bool, direct);
    QFETCH(qint64, announced);
    QFETCH(int, status);
    BackendClient backend;
    const int port = direct ? gatewayOwnPort() : frontServerPort();
    QVERIFY2(port > 0, "no gateway port in nginx's configuration");
    QVERIFY(backend.control("analytics", {}, "DELETE"));
    const QByteArray inner = "POST /mp/collect?measurement_id=G-SMUGGLED&api_secret=s HTTP/1.1\r\nHost: framing\r\n"
                             "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    QMap<int, int> statuses;
    int extraAnswers = 0;
    // Every offset: only a request starting exactly where the library stopped reading is read.
    for (int padding = 3300; padding <= 4100; ++padding) {
      const QByteArray body = QByteArray(padding, 'p') + inner;
      const QByteArray head = method + " " + path + " HTTP/1.1\r\nHost: framing\r\napikey: " +
                              QByteArray::fromStdString(backend.anonKey()) + "\r\nContent-Type: text/plain\r\n" +
                              "Content-Length: " + QByteArray::number(announced > 0 ? announced : body.size()) + "\r\n" +
                              // nginx ends the connection after its answer; the gateway is told the
                              // request is over by the end of the stream, so it could still read a
                              // request out of the body's bytes.
                              (direct ? "" : "Connection: close\r\n") + "\r\n";
      const int fd = connectToPort(port, padding % 3);
      QVERIFY(fd >= 0);
      // A refusal may close the connection before all of the body is taken.
      sendWhole(fd, head + body);
      if (direct) ::shutdown(fd, SHUT_WR);
      const QByteArray answer = readUntilClosed(fd);
      ::close(fd);
      ++statuses[answerStatus(answer)];
      // A second answer on the connection would be the smuggled request's.
      if (answer.count("HTTP/1.1 ") > 1) ++extraAnswers;
    }
    // The control: a request of the same shape sent as one is captured.
    const auto control = backend.send("POST", "/mp/collect?measurement_id=G-CONTROL&api_secret=s", {}, "{}");
    QCOMPARE(control.status, 204);
    QCOMPARE(capturedCollects(backend, "G-CONTROL"), 1);
    QCOMPARE(capturedCollects(backend, "G-SMUGGLED"), 0);
    QCOMPARE(extraAnswers, 0);
    if (status != 0) QVERIFY2(statuses.keys() == QList<int>{status}, qPrintable(QString::number(statuses.firstKey())));
    QVERIFY2(!statuses.contains(0), "a connection closed without an answer");
  }

  // One member sends GETs whose bodies hold an upload to her own household's folder (at every offset
  // around the library's 4,096 bytes), long enough to take in the start of the next request nginx
  // would send on the same connection, while a member of another
  // household reads her notes: none of the uploads is stored, and every one of the reader's answers
  // is her own.
  void membersBytesNeverReachAnothersObject() {
    BackendClient backend;
    const std::string alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    const std::string carol = backend.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
    QVERIFY(!alice.empty() && !carol.empty());
    std::atomic<bool> done{false};
    std::atomic<int> attempts{0};
    std::thread attacker([&] {
      for (int padding = 3000; padding <= 3800; ++padding) {
        const QByteArray upload = "POST /storage/v1/object/app_images/" + kGreenHousehold + "/framing/smuggled-" +
                                  QByteArray::number(padding) + ".bin HTTP/1.1\r\nHost: framing\r\napikey: " +
                                  QByteArray::fromStdString(backend.anonKey()) + "\r\nAuthorization: Bearer " +
                                  QByteArray::fromStdString(carol) +
                                  "\r\nx-upsert: true\r\nContent-Type: application/octet-stream\r\nContent-Length: 300\r\n\r\n";
        const QByteArray body = QByteArray(padding, 'p') + upload;
        const QByteArray head = "GET /rest/v1/groups?select=id HTTP/1.1\r\nHost: framing\r\napikey: " +
                                QByteArray::fromStdString(backend.anonKey()) + "\r\nAuthorization: Bearer " +
                                QByteArray::fromStdString(carol) + "\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        const int fd = connectToPort(frontServerPort(), 1);
        if (fd < 0) continue;
        sendWhole(fd, head + body);
        readUntilClosed(fd);
        ::close(fd);
        ++attempts;
      }
      done = true;
    });
    BackendClient reader;
    reader.http().set_read_timeout(10, 0);
    QList<int> wrong;
    int reads = 0;
    while (!done) {
      const auto answer = reader.send("GET", "/rest/v1/groups?select=id", reader.headers(alice));
      ++reads;
      if (answer.status != 200 || !QByteArray::fromStdString(answer.body).contains(kSatoHousehold)) wrong << answer.status;
    }
    attacker.join();
    PGconn* db = PQconnectdb(backend.pgUri().c_str());
    QVERIFY(PQstatus(db) == CONNECTION_OK);
    PGresult* stored = PQexec(db, ("select count(*) from storage.objects where name like '" + kGreenHousehold.toStdString() +
                                   "/framing/%'").c_str());
    const QByteArray count = PQresultStatus(stored) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(stored, 0, 0)) : "?";
    PQclear(stored);
    PQfinish(db);
    qInfo("%d reads beside %d attempts", reads, attempts.load());
    QCOMPARE(count, QByteArray("0"));
    QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + " answers not the reader's"));
  }

  // A 64 MiB body from a caller without a session (no key, the public key, a forged token), with its
  // length or in chunks, is refused once its head has arrived: nginx stores none of it, and the
  // refusal comes while the caller is still sending. A member's upload of the same length is taken.
  void strangersBodyIsRefusedBeforeItIsStored_data() {
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("status");
    for (const bool chunked : {false, true}) {
      const int refusal = chunked ? 411 : 413;
      const char* framing = chunked ? ", in chunks" : ", with its length";
      QTest::addRow("no key%s", framing) << "none" << chunked << refusal;
      QTest::addRow("public key%s", framing) << "public key" << chunked << refusal;
      QTest::addRow("forged token%s", framing) << "forged" << chunked << refusal;
      QTest::addRow("member%s", framing) << "member" << chunked << 0;
    }
  }

  void strangersBodyIsRefusedBeforeItIsStored() {
    QFETCH(QString, caller);
    QFETCH(bool, chunked);
    QFETCH(int, status);
    BackendClient backend;
    // What an earlier request's body left in nginx's files is gone first.
    QTRY_COMPARE_WITH_TIMEOUT(nginxHeldFileBytes("body"), qint64(0), 15000);
    const qint64 length = 64 << 20;
    QByteArray head = "POST /storage/v1/object/app_images/" + kSatoHousehold +
                      "/framing/large.bin HTTP/1.1\r\nHost: framing\r\nx-upsert: true\r\n"
                      "Content-Type: application/octet-stream\r\n";
    head += chunked ? QByteArray("Transfer-Encoding: chunked\r\n") : "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (caller != "none") head += "apikey: " + QByteArray::fromStdString(backend.anonKey()) + "\r\n";
    std::string token;
    if (caller == "member" || caller == "forged") {
      token = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
      QVERIFY(!token.empty());
      if (caller == "forged") token.back() = token.back() == 'A' ? 'B' : 'A';
      head += "Authorization: Bearer " + QByteArray::fromStdString(token) + "\r\n";
    }
    const int fd = connectToPort(frontServerPort(), 2);
    QVERIFY(fd >= 0);
    QVERIFY(sendWhole(fd, head + "\r\n"));
    // Up to 8 MiB of the body, as fast as nginx takes it, or until an answer comes.
    const QByteArray piece = chunked ? "10000\r\n" + QByteArray(0x10000, 'b') + "\r\n" : QByteArray(0x10000, 'b');
    qint64 sent = 0;
    qint64 stored = 0;
    QByteArray answer;
    while (sent < (8 << 20)) {
      pollfd p{fd, POLLIN | POLLOUT, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      if (p.revents & POLLIN) {
        stored = nginxHeldFileBytes("body");
        char chunk[512];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) answer.append(chunk, n);
        break;
      }
      const ssize_t n = ::send(fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;
      sent += n;
    }
    if (status == 0) stored = nginxHeldFileBytes("body");
    ::close(fd);
    qInfo("answered %d after %lld KiB sent; nginx held %lld KiB of bodies", answerStatus(answer), sent >> 10, stored >> 10);
    if (status == 0) {
      QVERIFY2(answer.isEmpty(), answer.constData());  // still being taken in
      QVERIFY(stored > 0);
    } else {
      QCOMPARE(answerStatus(answer), status);
      QCOMPARE(stored, qint64(0));
    }
  }

  // A request for several byte ranges of a member's picture (hundreds of overlapping whole-object
  // ranges would each be a copy to build, store and send) is refused; one range is answered.
  void oneByteRangePerRequest_data() {
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("bytes");
    QByteArray many = "bytes=0-";
    for (int i = 0; i < 400; ++i) many += ",0-";
    QTest::newRow("one range") << QByteArray("bytes=10-19") << 206 << qint64(10);
    QTest::newRow("an open range") << QByteArray("bytes=-100") << 206 << qint64(100);
    QTest::newRow("two ranges") << QByteArray("bytes=0-9,20-29") << 416 << qint64(-1);
    QTest::newRow("400 whole-object ranges") << many << 416 << qint64(-1);
  }

  void oneByteRangePerRequest() {
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, bytes);
    BackendClient backend;
    const std::string alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    QVERIFY(!alice.empty());
    const std::string path = "/storage/v1/object/app_images/" + kSatoHousehold.toStdString() + "/framing/ranges.bin";
    auto headers = backend.headers(alice);
    headers.emplace("x-upsert", "true");
    QCOMPARE(backend.send("POST", path, headers, std::string(1 << 20, 'r'), "application/octet-stream").status, 200);
    const std::string read = "/storage/v1/object/authenticated/app_images/" + kSatoHousehold.toStdString() + "/framing/ranges.bin";
    auto ranged = backend.headers(alice);
    ranged.emplace("Range", range.toStdString());
    const auto answer = backend.send("GET", read, ranged);
    backend.send("DELETE", "/storage/v1/object/app_images", backend.headers(alice),
                 QJsonDocument(QJsonObject{{"prefixes", QJsonArray{QString::fromLatin1(kSatoHousehold + "/framing/ranges.bin")}}}).toJson().toStdString());
    QCOMPARE(answer.status, status);
    if (bytes >= 0) QCOMPARE(qint64(answer.body.size()), bytes);
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::RequestFramingTest)
#include "tst_request_framing.moc"
