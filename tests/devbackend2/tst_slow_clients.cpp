// The stand-in (nginx in front of the gateway) under slow, stalled or hostile clients: connections
// that dribble a request head or body, hold bodies open, send them without a length, churn, or read
// an answer slowly, must neither hold the gateway's workers, slots or memory nor keep a normal
// request or a member's sign-in waiting. Several loopback addresses stand in for other machines.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <numeric>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backend_client.h"

namespace kivelo {

namespace {

std::unique_ptr<QTcpSocket> startSlowRequest(const QUrl& url) {
  auto socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
  if (!socket->waitForConnected(3000)) return nullptr;
  socket->write("GET /rest/v1/app_config HTTP/1.1\r\nHost: slow\r\n");
  socket->waitForBytesWritten(1000);
  return socket;
}

// A connection from another loopback address (127.0.0.2 …), as another machine would open one.
std::unique_ptr<QTcpSocket> connectFrom(int machine) {
  const QUrl url(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL")));
  auto socket = std::make_unique<QTcpSocket>();
  if (!socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(machine + 2)))) return nullptr;
  socket->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
  if (!socket->waitForConnected(3000)) return nullptr;
  return socket;
}

// The status of each answer (0: the connection closed without one), waiting at most `ms` in all.
QMap<int, int> statusesOf(const std::vector<std::unique_ptr<QTcpSocket>>& sockets, int ms) {
  QMap<int, int> statuses;
  QElapsedTimer watch;
  watch.start();
  for (const auto& socket : sockets) {
    while (socket->bytesAvailable() < 12 && socket->state() == QAbstractSocket::ConnectedState &&
           watch.elapsed() < ms) {
      socket->waitForReadyRead(100);
    }
    ++statuses[socket->read(12).mid(9, 3).toInt()];
  }
  return statuses;
}

QString describe(const QMap<int, int>& statuses) {
  QString text;
  for (auto it = statuses.begin(); it != statuses.end(); ++it) text += QStringLiteral("%1: %2  ").arg(it.key()).arg(it.value());
  return text;
}

// A plain socket to the stand-in from 127.0.0.<2 + machine>, connected, with a receive window of
// `window` bytes (0: the system's); -1 on failure.
int rawConnectFrom(int machine, int window = 0) {
  const QUrl url(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL")));
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (window > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(0x7f000002u + static_cast<uint32_t>(machine));
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(url.port(80)));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the server's end of the connection `fd` has stopped being established (closed, or
// closing with the answer it had sent still unread before its close: a peer that takes nothing
// never sees that close, though the server no longer holds the connection).
bool serverLetGo(int fd) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return true;
  // /proc/net/tcp names an address as its 32-bit value in hex, as stored, and a port in hex.
  const QByteArray peer = QByteArray::number(local.sin_addr.s_addr, 16).toUpper().rightJustified(8, '0') + ':' +
                          QByteArray::number(ntohs(local.sin_port), 16).toUpper().rightJustified(4, '0');
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // The server's end: the peer's address is its remote one; state 01 is established.
    if (fields.size() > 3 && fields[2] == peer) return fields[3] != "01";
  }
  return true;
}

bool sendAll(int fd, const QByteArray& bytes) {
  return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// Request bodies sent as a stranger without a session would send them: on many connections from
// four addresses, each stopping one byte short of the length its head announced, either as fast
// as the gateway takes them or a few bytes at a time. A thread of its own keeps them coming while
// the test's members make their requests.
class StrangersBodies {
 public:
  StrangersBodies(const QByteArray& head, qint64 length, int perAddress, int stepBytes, int stepMs)
      : _stepBytes(stepBytes), _stepMs(stepMs) {
    for (int i = 0; i < 4 * perAddress; ++i) {
      const int fd = rawConnectFrom(i % 4);
      if (fd < 0 || !sendAll(fd, head + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n")) {
        if (fd >= 0) ::close(fd);
        return;
      }
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      _connections.push_back({fd, length - 1, false});
    }
    _ok = true;
    _thread = std::thread([this] { run(); });
  }
  // Reset rather than closed: a close would queue its end behind the body the gateway is not
  // reading, and the connections would count against the strangers' share until their deadline,
  // into the next test.
  ~StrangersBodies() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
    const linger reset{1, 0};
    for (const auto& c : _connections) {
      ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(c.fd);
    }
  }
  bool ok() const { return _ok; }
  int count() const { return int(_connections.size()); }
  // Connections the gateway has not closed (nor answered).
  int open() const { return count() - _closed.load(); }
  qint64 sent() const { return _sent.load(); }

 private:
  struct Connection {
    int fd;
    qint64 left;
    bool closed;
  };

  void run() {
    static const std::vector<char> zeros(256 * 1024, '0');
    std::vector<pollfd> polled;
    while (!_stop) {
      polled.clear();
      for (const auto& c : _connections) {
        polled.push_back({c.closed ? -1 : c.fd, short(POLLIN | (c.left > 0 ? POLLOUT : 0)), 0});
      }
      ::poll(polled.data(), polled.size(), _stepMs > 0 ? _stepMs : 50);
      for (size_t i = 0; i < _connections.size(); ++i) {
        auto& c = _connections[i];
        if (c.closed) continue;
        bool gone = (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        if (!gone && (polled[i].revents & POLLOUT) != 0) {
          const size_t step = size_t(std::min<qint64>(c.left, _stepBytes > 0 ? _stepBytes : qint64(zeros.size())));
          const ssize_t n = ::send(c.fd, zeros.data(), step, MSG_NOSIGNAL | MSG_DONTWAIT);
          if (n > 0) {
            c.left -= n;
            _sent += n;
          }
          gone = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        }
        if (gone) {
          c.closed = true;
          ++_closed;
        }
      }
      if (_stepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(_stepMs));
    }
  }

  int _stepBytes;
  int _stepMs;
  bool _ok = false;
  std::vector<Connection> _connections;
  std::atomic<bool> _stop{false};
  std::atomic<int> _closed{0};
  std::atomic<qint64> _sent{0};
  std::thread _thread;
};

// The gateway's process, for its memory (the stand-in writes its id into its state folder).
QString gatewayProc() {
  QFile pid(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_STATE_DIR")) + "/gateway.pid");
  if (!pid.open(QIODevice::ReadOnly)) return {};
  return "/proc/" + QString::fromLatin1(pid.readAll().trimmed());
}

// A figure of /proc/<pid>/status in MiB (VmRSS: resident now, VmHWM: the most since it was reset).
qint64 memoryMiB(const QString& proc, const QByteArray& field) {
  QFile status(proc + "/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field + ":")) return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() / 1024;
  }
  return -1;
}

// Restarts the count of the most memory resident (VmHWM) from now.
bool resetPeakMemory(const QString& proc) {
  QFile clear(proc + "/clear_refs");
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Hostile callers kept at it by a thread of their own while the test's members make requests:
// each connection sends `head` and then `body` (`firstBytes` at once, then `stepBytes` every
// `stepMs`); a connection the server answers or closes is opened again, from the same address.
// With `churn`, each connection sends its head and is reset at once, as fast as it goes.
class HostileCallers {
 public:
  struct Plan {
    QList<QByteArray> heads;  // one per connection, cycled through the addresses
    int addresses = 1;
    int firstAddress = 0;  // the addresses are 127.0.0.<2 + firstAddress> onwards
    qint64 firstBytes = 0;
    int stepBytes = 0;
    int stepMs = 100;
    bool churn = false;
  };

  explicit HostileCallers(Plan plan) : _plan(std::move(plan)) {
    for (int i = 0; i < _plan.heads.size(); ++i) {
      _connections.push_back({-1, _plan.firstAddress + i % _plan.addresses, _plan.heads[i], 0});
    }
    _thread = std::thread([this] { run(); });
  }
  ~HostileCallers() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
    for (auto& c : _connections) drop(c);
  }
  qint64 sent() const { return _sent.load(); }
  qint64 opened() const { return _opened.load(); }
  // The statuses the server answered with, by status.
  QMap<int, int> statuses() const {
    std::lock_guard lock(_mutex);
    return _statuses;
  }

 private:
  struct Connection {
    int fd;
    int machine;
    QByteArray head;
    qint64 bodySent;
  };

  static void drop(Connection& c) {
    if (c.fd < 0) return;
    const linger reset{1, 0};
    ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(c.fd);
    c.fd = -1;
  }

  bool open(Connection& c) {
    c.fd = rawConnectFrom(c.machine);
    if (c.fd < 0) return false;
    ++_opened;
    c.bodySent = 0;
    if (!sendAll(c.fd, c.head)) {
      drop(c);
      return false;
    }
    ::fcntl(c.fd, F_SETFL, ::fcntl(c.fd, F_GETFL) | O_NONBLOCK);
    return true;
  }

  void push(Connection& c, qint64 bytes) {
    static const std::vector<char> zeros(1024 * 1024, '0');
    while (bytes > 0) {
      const ssize_t n = ::send(c.fd, zeros.data(), size_t(std::min<qint64>(bytes, qint64(zeros.size()))), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) return;
      bytes -= n;
      c.bodySent += n;
      _sent += n;
    }
  }

  void run() {
    auto lastStep = std::chrono::steady_clock::now();
    while (!_stop) {
      for (auto& c : _connections) {
        if (_stop) break;
        if (_plan.churn) {
          if (open(c)) drop(c);
          continue;
        }
        if (c.fd < 0 && !open(c)) continue;
        char answer[512];
        const ssize_t n = ::recv(c.fd, answer, sizeof answer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
          drop(c);
          continue;
        }
        if (n >= 12) {
          std::lock_guard lock(_mutex);
          ++_statuses[QByteArray(answer, 12).mid(9, 3).toInt()];
          drop(c);
          continue;
        }
        if (c.bodySent < _plan.firstBytes) push(c, _plan.firstBytes - c.bodySent);
      }
      if (_plan.churn) continue;
      const auto now = std::chrono::steady_clock::now();
      if (_plan.stepBytes > 0 && now - lastStep >= std::chrono::milliseconds(_plan.stepMs)) {
        lastStep = now;
        for (auto& c : _connections) {
          if (c.fd >= 0 && c.bodySent >= _plan.firstBytes) push(c, _plan.stepBytes);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  Plan _plan;
  std::vector<Connection> _connections;
  std::atomic<bool> _stop{false};
  std::atomic<qint64> _sent{0};
  std::atomic<qint64> _opened{0};
  mutable std::mutex _mutex;
  QMap<int, int> _statuses;
  std::thread _thread;
};

// Connections the system holds for nginx's port that nginx has not yet accepted (a listening
// socket's receive queue in /proc/net/tcp); -1 when it is not found.
int unacceptedConnections() {
  const int port = QUrl(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL"))).port(80);
  QFile table("/proc/net/tcp");
  if (!table.open(QIODevice::ReadOnly)) return -1;
  const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() > 4 && fields[1] == local && fields[3] == "0A") return fields[4].split(':').value(1).toInt(nullptr, 16);
  }
  return -1;
}

// nginx's processes (its master and workers), for their memory.
QStringList nginxProcs() {
  QFile pid(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_STATE_DIR")) + "/nginx.pid");
  if (!pid.open(QIODevice::ReadOnly)) return {};
  const QString master = QString::fromLatin1(pid.readAll().trimmed());
  QStringList procs{"/proc/" + master};
  QFile children("/proc/" + master + "/task/" + master + "/children");
  if (children.open(QIODevice::ReadOnly)) {
    for (const QByteArray& child : children.readAll().simplified().split(' ')) {
      if (!child.isEmpty()) procs << "/proc/" + QString::fromLatin1(child);
    }
  }
  return procs;
}

qint64 nginxMemoryMiB() {
  qint64 total = 0;
  for (const QString& proc : nginxProcs()) total += std::max<qint64>(0, memoryMiB(proc, "VmRSS"));
  return total;
}

// The most the README lets the gateway hold in all, and what the strangers below may make it grow
// by (bodies never complete, so never served: at most 52 MiB of them, and their heads), in MiB.
constexpr qint64 kGatewayMemoryMiB = 1024;
constexpr qint64 kStrangersMemoryMiB = 96;
// The most the README lets nginx hold in all (its master and two workers, 4,096 bodies held
// open among its connections), in MiB.
constexpr qint64 kNginxMemoryMiB = 512;
// Connections one address may hold at once, whatever they have sent (README, "Slots and deadlines").
constexpr int kConnectionsPerAddress = 512;

}  // namespace

class SlowClientsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!BackendClient::available())
      QSKIP("the local backend stand-in is not running (scripts/test starts it)");
  }

  // Delays never outlive a test, even a failed one.
  void cleanup() {
    if (!BackendClient::available()) return;
    BackendClient backend;
    backend.control("faults", {}, "DELETE");
  }

  void normalRequestIsServedBesideFiftySlowOnes() {
    const QUrl url(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL")));
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 50; ++i) {
      auto socket = startSlowRequest(url);
      QVERIFY(socket);
      slow.push_back(std::move(socket));
    }
    QTest::qWait(300);  // every slow connection has been accepted

    BackendClient backend;
    QElapsedTimer timer;
    timer.start();
    const auto answer = backend.send("GET", "/rest/v1/app_config?select=key", backend.headers());
    qInfo("answered in %lld ms beside 50 slow heads", timer.elapsed());
    QCOMPARE(answer.status, 200);
    // Answered while the slow heads are still there, not once their deadline has closed them.
    QCoreApplication::processEvents();
    QVERIFY(std::all_of(slow.begin(), slow.end(),
                        [](const auto& socket) { return socket->state() == QAbstractSocket::ConnectedState; }));
  }

  // A head that keeps coming, one line every few seconds, is cut off once nginx has waited 10 s
  // for the whole of it.
  void dribbledHeadIsCutOff() {
    const QUrl url(QString::fromLocal8Bit(qgetenv("KIVELO_BACKEND_URL")));
    auto socket = startSlowRequest(url);
    QVERIFY(socket);
    QElapsedTimer timer;
    timer.start();
    bool closed = false;
    for (int line = 0; line < 8 && !closed; ++line) {
      socket->write(QByteArray("X-Slow-") + QByteArray::number(line) + ": 1\r\n");
      socket->waitForBytesWritten(1000);
      closed = socket->state() != QAbstractSocket::ConnectedState || socket->waitForDisconnected(3000);
    }
    qInfo("cut off after %lld ms", timer.elapsed());
    QVERIFY2(closed, "the server kept a dribbling connection open");
  }

  // One address opens more connections than it may hold and sends nothing on them: those past its
  // share are closed at once, the rest stay open (until their head's time is up), and members on
  // another address are answered within a second meanwhile. A closed one frees its place.
  void oneAddressHoldsNoMoreThanItsShareOfConnections() {
    const int machine = 40;  // an address no other test uses
    std::vector<int> held;
    auto closeAll = qScopeGuard([&] {
      for (const int fd : held) ::close(fd);
    });
    for (int i = 0; i < kConnectionsPerAddress + 64; ++i) {
      const int fd = rawConnectFrom(machine);
      QVERIFY(fd >= 0);
      held.push_back(fd);
    }
    const auto isClosed = [](int fd) {
      pollfd p{fd, POLLRDHUP, 0};
      return ::poll(&p, 1, 0) > 0;
    };
    const auto closedCount = [&] { return int(std::count_if(held.begin(), held.end(), isClosed)); };
    QTRY_COMPARE_WITH_TIMEOUT(closedCount(), 64, 5000);
    // The ones refused are the last to come, not some of those already held.
    QVERIFY(std::none_of(held.begin(), held.begin() + kConnectionsPerAddress, isClosed));

    BackendClient member;
    const std::string carol = member.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
    QVERIFY(!carol.empty());
    QElapsedTimer timer;
    timer.start();
    const int read = member.send("GET", "/rest/v1/groups?select=id", member.headers(carol)).status;
    const qint64 readMs = timer.restart();
    const bool signedIn = member.signIn("bob@kivelo.test").contains("access_token");
    const qint64 signInMs = timer.elapsed();
    qInfo("read in %lld ms, sign-in in %lld ms beside %d held connections", readMs, signInMs, kConnectionsPerAddress);
    QCOMPARE(read, 200);
    QVERIFY(signedIn);
    QVERIFY2(readMs < 1000 && signInMs < 1000, qPrintable(QString::number(std::max(readMs, signInMs))));

    // A place given back is taken by the address's next connection.
    ::close(held.front());
    held.erase(held.begin());
    QTest::qWait(200);
    const int again = rawConnectFrom(machine);
    QVERIFY(again >= 0);
    held.push_back(again);
    QVERIFY(sendAll(again, "GET /releases/appcast.xml HTTP/1.1\r\nHost: again\r\nConnection: close\r\n\r\n"));
    char status[12] = {};
    const timeval patience{5, 0};
    ::setsockopt(again, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    QCOMPARE(::recv(again, status, sizeof status, MSG_WAITALL), ssize_t(sizeof status));
    QCOMPARE(QByteArray(status, 12).mid(9, 3), QByteArray("200"));
  }

  // 48 public-key calls from twelve addresses that each take a while: a member's sign-in code
  // exchange and session refresh have slots of their own and are answered at once.
  void signInIsAnsweredBesideSlowPublicKeyCalls_data() {
    QTest::addColumn<QString>("grant");
    QTest::newRow("code exchange") << "pkce";
    QTest::newRow("session refresh") << "refresh_token";
  }

  void signInIsAnsweredBesideSlowPublicKeyCalls() {
    QFETCH(QString, grant);
    BackendClient backend;
    QJsonObject body;
    if (grant == "pkce") {
      const std::string verifier = BackendClient::newVerifier();
      const auto page = backend.openAuthorize(BackendClient::challengeOf(verifier));
      QCOMPARE(page.status, 200);
      const std::string code = BackendClient::queryValue(backend.choose(page.body, "alice@kivelo.test"), "code");
      QVERIFY(!code.empty());
      body = {{"auth_code", QString::fromStdString(code)}, {"code_verifier", QString::fromStdString(verifier)}};
    } else {
      const QJsonObject session = backend.signIn("bob@kivelo.test");
      QVERIFY(!session.isEmpty());
      body = {{"refresh_token", session.value("refresh_token")}};
    }

    QVERIFY(backend.control("faults/delay", {{"ms", 1500}, {"path", "/rest/v1/app_config"}}));
    const QByteArray call = "GET /rest/v1/app_config?select=key HTTP/1.1\r\nHost: slow\r\napikey: " +
                            QByteArray::fromStdString(backend.anonKey()) + "\r\nConnection: close\r\n\r\n";
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 48; ++i) {
      auto socket = connectFrom(i % 12);
      QVERIFY(socket);
      socket->write(call);
      socket->flush();
      slow.push_back(std::move(socket));
    }
    QTest::qWait(300);  // four of them run, the others wait for the public key's slots

    QElapsedTimer timer;
    timer.start();
    const auto answer = backend.postJson("/auth/v1/token?grant_type=" + grant.toStdString(), body, backend.headers());
    const qint64 waited = timer.elapsed();
    // Answered while slow calls still wait for the public key's slots, not after them.
    QCoreApplication::processEvents();
    const auto stillWaiting = std::count_if(slow.begin(), slow.end(), [](const auto& socket) {
      return socket->bytesAvailable() == 0 && socket->state() == QAbstractSocket::ConnectedState;
    });
    QVERIFY(backend.control("faults", {}, "DELETE"));  // the waiting calls now run at once
    qInfo("%s answered in %lld ms beside 48 slow public-key calls", qPrintable(grant), waited);
    QVERIFY2(answer.status == 200 && answer.json.contains("access_token"), answer.body.c_str());
    QVERIFY2(stillWaiting > 0, "answered only once the slow calls were");
    // The slow calls themselves are all answered: served, or refused while they were too many.
    const auto statuses = statusesOf(slow, 15000);
    QVERIFY2(statuses.value(200) >= 4 && statuses.value(200) + statuses.value(503) + statuses.value(504) == 48,
             qPrintable(describe(statuses)));
  }

  // 16 request bodies trickling in from sixteen addresses (as many as there are slots) are read
  // before any slot is taken: another caller is answered at once meanwhile, and each body arrives
  // whole once it is complete.
  void slowBodiesHoldNoSlot_data() {
    QTest::addColumn<QString>("caller");
    QTest::newRow("a member's read") << "member";
    QTest::newRow("a public-key read") << "public key";
  }

  void slowBodiesHoldNoSlot() {
    QFETCH(QString, caller);
    BackendClient backend;
    QVERIFY(backend.control("analytics", {}, "DELETE"));
    std::string token;
    if (caller == "member") {
      token = backend.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
      QVERIFY(!token.empty());
    }
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    std::vector<QByteArray> bodies;
    for (int i = 0; i < 16; ++i) {
      bodies.push_back(QJsonDocument(QJsonObject{{"client_id", QStringLiteral("slow-%1").arg(i)}, {"events", QJsonArray()}})
                           .toJson(QJsonDocument::Compact));
      auto socket = connectFrom(i);
      QVERIFY(socket);
      socket->write("POST /mp/collect?measurement_id=G-SLOW&api_secret=s HTTP/1.1\r\nHost: slow\r\n"
                    "Content-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(bodies.back().size()) + "\r\nConnection: close\r\n\r\n");
      socket->flush();
      slow.push_back(std::move(socket));
    }
    auto trickle = [&](int index) {
      for (size_t i = 0; i < slow.size(); ++i) {
        if (index < bodies[i].size()) {
          slow[i]->write(bodies[i].mid(index, 1));
          slow[i]->flush();
        }
      }
    };
    for (int index = 0; index < 3; ++index) {
      trickle(index);
      QTest::qWait(100);
    }

    QElapsedTimer timer;
    timer.start();
    const auto answer = backend.send("GET", caller == "member" ? "/rest/v1/groups?select=id" : "/rest/v1/app_config?select=key",
                                     backend.headers(token));
    const qint64 waited = timer.elapsed();
    qInfo("%s answered in %lld ms while 16 bodies trickle", qPrintable(caller), waited);
    QCOMPARE(answer.status, 200);
    // Answered while the bodies still trickle, not once their deadline has closed them.
    QCoreApplication::processEvents();
    QVERIFY(std::all_of(slow.begin(), slow.end(),
                        [](const auto& socket) { return socket->state() == QAbstractSocket::ConnectedState; }));

    for (int index = 3; index < 64; ++index) {
      trickle(index);
      QTest::qWait(20);
    }
    const auto statuses = statusesOf(slow, 10000);
    QVERIFY2(statuses.value(204) == 16, qPrintable(describe(statuses)));
    const auto captured = backend.send("GET", "/test/v1/analytics", {});
    QStringList received;
    for (const auto& request : QJsonDocument::fromJson(QByteArray::fromStdString(captured.body)).object().value("requests").toArray()) {
      received << request.toObject().value("body").toObject().value("client_id").toString();
    }
    received.sort();
    QStringList sent;
    for (int i = 0; i < 16; ++i) sent << QStringLiteral("slow-%1").arg(i);
    sent.sort();
    QCOMPARE(received, sent);
  }

  // A body that stops coming, or an answer nobody reads, is cut off by nginx once it has waited
  // its time (10 s for the body's next bytes, 30 s for the peer to take more of the answer); the
  // gateway never sees the unfinished body.
  void stalledPeerIsCutOff_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("body stopped") << "body" << 10000;
    QTest::newRow("answer not read") << "answer" << 30000;
  }

  void stalledPeerIsCutOff() {
    QFETCH(QString, part);
    QFETCH(int, waitMs);
    BackendClient backend;
    QVERIFY(backend.control("analytics", {}, "DELETE"));
    const int fileSize = 16 * 1024 * 1024;
    if (part == "answer") {
      QVERIFY(backend.control("release/file",
                              {{"name", "slow-reader.bin"}, {"content", QString::fromLatin1(QByteArray(fileSize, 'k').toBase64())}}));
    }
    // A plain socket with a small receive window: nothing reads ahead of the test.
    const int fd = rawConnectFrom(0, 16 * 1024);
    QVERIFY(fd >= 0);
    QVERIFY(sendAll(fd, part == "body" ? QByteArray("POST /mp/collect?measurement_id=G-SLOW&api_secret=s HTTP/1.1\r\n"
                                                    "Host: slow\r\nContent-Type: application/json\r\n"
                                                    "Content-Length: 1000\r\n\r\n{\"client_id\"")
                                       : QByteArray("GET /releases/files/slow-reader.bin HTTP/1.1\r\nHost: slow\r\n\r\n")));
    QElapsedTimer timer;
    timer.start();
    // The peer then waits without reading; the server's close (or reset) ends the wait, or its end
    // of the connection leaving the established state (its close then waits behind the answer's
    // unread bytes).
    pollfd p{fd, POLLRDHUP, 0};
    while (timer.elapsed() < waitMs + 15000 && ::poll(&p, 1, 100) == 0 && !serverLetGo(fd)) {
    }
    const qint64 cutAfter = timer.elapsed();
    ::close(fd);
    if (part == "answer") QVERIFY(backend.control("release/file", {{"name", "slow-reader.bin"}, {"content", ""}}));
    qInfo("%s cut off after %lld ms", qPrintable(part), cutAfter);
    QVERIFY2(cutAfter >= waitMs - 1000 && cutAfter < waitMs + 15000, qPrintable(QString::number(cutAfter)));
    if (part == "body") {
      const auto captured = backend.send("GET", "/test/v1/analytics", {});
      QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(captured.body)).object().value("requests").toArray().size(), 0);
    }
  }

  // A body longer than its route takes is refused by its announced length, before any of it is
  // sent: the token endpoint takes kilobytes, REST and a stranger's upload a few megabytes, only
  // a member's upload more.
  void bodyOverItsRoutesLimitIsRefusedByItsLength_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("who");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("status");
    const QByteArray upload = "POST /storage/v1/object/app_images/10000000-0000-4000-8000-000000000001/gateway/limit.bin";
    QTest::newRow("token endpoint, 64 KiB + 1") << QByteArray("POST /auth/v1/token?grant_type=refresh_token") << "public key"
                                                << qint64(64 * 1024 + 1) << 413;
    QTest::newRow("token endpoint, 64 KiB") << QByteArray("POST /auth/v1/token?grant_type=refresh_token") << "public key"
                                            << qint64(64 * 1024) << 100;
    QTest::newRow("REST, 4 MiB + 1, public key") << QByteArray("POST /rest/v1/rpc/get_note_folders_with_total_note")
                                                 << "public key" << qint64(4 * 1024 * 1024 + 1) << 413;
    QTest::newRow("REST, 4 MiB + 1, member") << QByteArray("POST /rest/v1/rpc/get_note_folders_with_total_note") << "member"
                                             << qint64(4 * 1024 * 1024 + 1) << 413;
    QTest::newRow("upload, 4 MiB + 1, public key") << upload << "public key" << qint64(4 * 1024 * 1024 + 1) << 413;
    QTest::newRow("upload, 4 MiB + 1, no key") << upload << "none" << qint64(4 * 1024 * 1024 + 1) << 413;
    QTest::newRow("upload, 4 MiB + 1, member") << upload << "member" << qint64(4 * 1024 * 1024 + 1) << 100;
    QTest::newRow("upload, 64 MiB + 1, member") << upload << "member" << qint64(64 * 1024 * 1024 + 1) << 413;
  }

  void bodyOverItsRoutesLimitIsRefusedByItsLength() {
    QFETCH(QByteArray, request);
    QFETCH(QString, who);
    QFETCH(qint64, length);
    QFETCH(int, status);
    BackendClient backend;
    QByteArray head = request + " HTTP/1.1\r\nHost: limits\r\nContent-Type: application/octet-stream\r\n";
    if (who != "none") head += "apikey: " + QByteArray::fromStdString(backend.anonKey()) + "\r\n";
    if (who == "member") {
      const std::string token = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
      QVERIFY(!token.empty());
      head += "Authorization: Bearer " + QByteArray::fromStdString(token) + "\r\n";
    }
    const int fd = rawConnectFrom(0);
    QVERIFY(fd >= 0);
    QVERIFY(sendAll(fd, head + "Expect: 100-continue\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n"));
    const timeval patience{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char answer[12] = {};
    const ssize_t n = ::recv(fd, answer, sizeof answer, MSG_WAITALL);
    ::close(fd);
    QCOMPARE(n, ssize_t(sizeof answer));
    QCOMPARE(QByteArray(answer, 12).mid(9, 3).toInt(), status);
  }

  // A stranger without a session streams request bodies that stop one byte short, from four
  // addresses, as fast as nginx takes them or a few bytes at a time, within or past what a caller
  // without a session may send: members' reads, writes and session refreshes are answered while all
  // those bodies are still open (those past their limit are refused by their length at once), and
  // the gateway keeps within the memory the README gives it.
  void strangersBodiesLeaveMembersAnswered_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("stepBytes");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<bool>("refused");
    const QByteArray anon = "apikey: " + QByteArray::fromStdString(BackendClient().anonKey()) + "\r\n";
    const QByteArray rest = "POST /rest/v1/rpc/get_note_folders_with_total_note HTTP/1.1\r\nHost: stranger\r\n"
                            "Content-Type: application/json\r\n";
    const QByteArray token = "POST /auth/v1/token?grant_type=refresh_token HTTP/1.1\r\nHost: stranger\r\n"
                             "Content-Type: application/json\r\n";
    QTest::newRow("REST bodies of 16 KiB, public key") << rest + anon << qint64(16 << 10) << 0 << 0 << false;
    QTest::newRow("REST bodies of 16 KiB, no key, trickled") << rest << qint64(16 << 10) << 64 << 100 << false;
    QTest::newRow("token bodies of 64 KiB") << token + anon << qint64(64 << 10) << 0 << 0 << false;
    // Larger ones need a session: refused once their head is read.
    QTest::newRow("REST bodies of 4 MiB, public key") << rest + anon << qint64(4 << 20) << 0 << 0 << true;
    QTest::newRow("REST bodies of 4 MiB, no key, trickled") << rest << qint64(4 << 20) << 512 << 100 << true;
    QTest::newRow("bodies of 64 MiB, past every limit") << rest + anon << qint64(64 << 20) << 0 << 0 << true;
  }

  void strangersBodiesLeaveMembersAnswered() {
    QFETCH(QByteArray, head);
    QFETCH(qint64, length);
    QFETCH(int, stepBytes);
    QFETCH(int, stepMs);
    QFETCH(bool, refused);
    BackendClient backend;
    const QString proc = gatewayProc();
    QVERIFY2(memoryMiB(proc, "VmRSS") > 0, qPrintable("no gateway process at " + proc));
    const std::string alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    const std::string carol = backend.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
    const QJsonObject bob = backend.signIn("bob@kivelo.test");
    QVERIFY(!alice.empty() && !carol.empty() && !bob.isEmpty());
    const qint64 before = memoryMiB(proc, "VmRSS");
    const bool peakKnown = resetPeakMemory(proc);

    StrangersBodies strangers(head, length, 32, stepBytes, stepMs);
    QVERIFY(strangers.ok());
    QTest::qWait(1000);  // nginx has read what it takes of them

    BackendClient member;
    member.http().set_connection_timeout(8, 0);
    member.http().set_read_timeout(8, 0);
    member.http().set_write_timeout(8, 0);
    QElapsedTimer timer;
    timer.start();
    const auto read = member.send("GET", "/rest/v1/groups?select=id", member.headers(carol));
    const qint64 readMs = timer.restart();
    const auto write = member.postJson("/rest/v1/rpc/get_note_folders_with_total_note",
                                       {{"p_group_id", "10000000-0000-4000-8000-000000000001"}}, member.headers(alice));
    const qint64 writeMs = timer.restart();
    const auto refresh = member.postJson("/auth/v1/token?grant_type=refresh_token",
                                         {{"refresh_token", bob.value("refresh_token")}}, member.headers());
    const qint64 refreshMs = timer.restart();
    const int open = strangers.open();
    const qint64 now = memoryMiB(proc, "VmRSS");
    const qint64 peak = peakKnown ? memoryMiB(proc, "VmHWM") : now;
    const qint64 nginx = nginxMemoryMiB();
    qInfo("read %lld ms, write %lld ms, refresh %lld ms beside %d strangers' bodies (%lld MiB sent); "
          "gateway %lld MiB before, %lld MiB now, %lld MiB at most; nginx %lld MiB",
          readMs, writeMs, refreshMs, strangers.count(), strangers.sent() >> 20, before, now, peak, nginx);
    QCOMPARE(read.status, 200);
    QCOMPARE(write.status, 200);
    QVERIFY2(refresh.status == 200 && refresh.json.contains("access_token"), refresh.body.c_str());
    QCOMPARE(open, refused ? 0 : strangers.count());
    QVERIFY2(nginx > 0 && nginx < kNginxMemoryMiB, qPrintable(QString::number(nginx) + " MiB"));
    QVERIFY2(peak < kGatewayMemoryMiB && peak - before < kStrangersMemoryMiB, qPrintable(QString::number(peak) + " MiB"));
  }

  // The faults a hostile stranger or member found before nginx took the connections: a member's
  // read, write, upload and session refresh are each answered within a second while
  //  - a stranger sends POST bodies with no length, trickling, from 16 addresses (refused with
  //    411 before any of it is read: the gateway never sees them);
  //  - two accounts (one in no household) hold two 64 MiB uploads each, one byte short;
  //  - 17 addresses hold sign-in bodies open, a byte now and then;
  //  - 8 addresses open and reset connections as fast as they can;
  //  - 16 addresses hold 256 bodies each (4,096 connections, a byte now and then), while 8 more churn;
  // and the gateway and nginx stay within the memory the README gives them.
  void membersAnswerWithinASecondBesideHostileCallers_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("length-less bodies from 16 addresses") << "lengthless";
    QTest::newRow("two accounts hold 64 MiB uploads") << "uploads";
    QTest::newRow("17 addresses hold sign-in bodies") << "sign-in";
    QTest::newRow("8 addresses churn connections") << "churn";
    QTest::newRow("16 addresses hold 4,096 bodies, 8 churn") << "doors";
  }

  void membersAnswerWithinASecondBesideHostileCallers() {
    QFETCH(QString, fault);
    BackendClient backend;
    const QString proc = gatewayProc();
    QVERIFY2(memoryMiB(proc, "VmRSS") > 0, qPrintable("no gateway process at " + proc));
    const std::string alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    const std::string carol = backend.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
    const QJsonObject bob = backend.signIn("bob@kivelo.test");
    const std::string dave = backend.signIn("dave@kivelo.test").value("access_token").toString().toStdString();
    QVERIFY(!alice.empty() && !carol.empty() && !bob.isEmpty() && !dave.empty());
    const QByteArray anon = "apikey: " + QByteArray::fromStdString(backend.anonKey()) + "\r\n";
    const QByteArray uploadPath = "/storage/v1/object/app_images/10000000-0000-4000-8000-000000000001/gateway/";

    HostileCallers::Plan plan;
    qint64 mustSend = 0;
    if (fault == "lengthless") {
      for (int i = 0; i < 64; ++i) {
        plan.heads << "POST /rest/v1/rpc/get_note_folders_with_total_note HTTP/1.1\r\nHost: stranger\r\n"
                      "Content-Type: application/json\r\n\r\n";
      }
      plan.addresses = 16;
      plan.stepBytes = 64;
      plan.stepMs = 100;
    } else if (fault == "uploads") {
      const qint64 length = 64 << 20;
      for (int i = 0; i < 4; ++i) {
        const std::string token = i < 2 ? bob.value("access_token").toString().toStdString() : dave;
        plan.heads << "POST " + uploadPath + "held-" + QByteArray::number(i) + ".bin HTTP/1.1\r\nHost: member\r\n" + anon +
                          "Authorization: Bearer " + QByteArray::fromStdString(token) +
                          "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(length) +
                          "\r\n\r\n";
      }
      plan.addresses = 2;
      plan.firstBytes = length - 1;
      mustSend = 4 * (length - 1);
    } else if (fault == "sign-in") {
      for (int i = 0; i < 34; ++i) {
        plan.heads << "POST /auth/v1/token?grant_type=refresh_token HTTP/1.1\r\nHost: stranger\r\n" + anon +
                          "Content-Type: application/json\r\nContent-Length: 65536\r\n\r\n";
      }
      plan.addresses = 17;
      plan.firstBytes = 1024;
      plan.stepBytes = 1;
      plan.stepMs = 2000;
      mustSend = 34 * 1024;
    } else if (fault == "doors") {
      for (int i = 0; i < 16 * 256; ++i) {
        plan.heads << "POST /rest/v1/rpc/get_note_folders_with_total_note HTTP/1.1\r\nHost: stranger\r\n"
                      "Content-Type: application/json\r\nContent-Length: 16384\r\n\r\n";
      }
      plan.addresses = 16;
      plan.firstBytes = 1024;
      plan.stepBytes = 1;
      plan.stepMs = 2000;
      mustSend = 16 * 256 * 1024;
    } else {
      for (int i = 0; i < 8; ++i) plan.heads << "GET /rest/v1/app_config?select=key HTTP/1.1\r\nHost: churn\r\n" + anon + "\r\n";
      plan.addresses = 8;
      plan.churn = true;
    }
    HostileCallers::Plan churn;
    if (fault == "doors") {
      for (int i = 0; i < 8; ++i) churn.heads << "GET /rest/v1/app_config?select=key HTTP/1.1\r\nHost: churn\r\n" + anon + "\r\n";
      churn.addresses = 8;
      churn.firstAddress = 16;
      churn.churn = true;
    }
    const qint64 before = memoryMiB(proc, "VmRSS");
    const bool peakKnown = resetPeakMemory(proc);
    HostileCallers hostile(plan);
    // The hostile callers are under way: their bodies sent as far as they go, or churning.
    QTRY_VERIFY_WITH_TIMEOUT(hostile.sent() >= mustSend && hostile.opened() >= (plan.churn ? 200 : plan.heads.size()), 60000);
    // The connections opened at the start have been taken in: what the members meet is the
    // callers holding them (and churning), not the burst of their arrival, which the system queues
    // for nginx (a member's new connection that finds that queue full waits for its retry, 1 s).
    if (!plan.churn) QTRY_VERIFY_WITH_TIMEOUT(unacceptedConnections() < 64, 30000);
    std::unique_ptr<HostileCallers> churning;
    if (!churn.heads.isEmpty()) {
      churning = std::make_unique<HostileCallers>(churn);
      QTRY_VERIFY_WITH_TIMEOUT(churning->opened() >= 200, 60000);
    }

    BackendClient member;
    member.http().set_connection_timeout(5, 0);
    member.http().set_read_timeout(5, 0);
    member.http().set_write_timeout(5, 0);
    auto uploadHeaders = member.headers(alice);
    uploadHeaders.emplace("x-upsert", "true");
    QMap<QString, qint64> slowest;
    QMap<QString, int> statuses;
    QElapsedTimer timer;
    for (int round = 0; round < 3; ++round) {
      timer.start();
      statuses["read"] = member.send("GET", "/rest/v1/groups?select=id", member.headers(carol)).status;
      slowest["read"] = std::max(slowest["read"], timer.restart());
      statuses["write"] = member.postJson("/rest/v1/rpc/get_note_folders_with_total_note",
                                          {{"p_group_id", "10000000-0000-4000-8000-000000000001"}}, member.headers(alice)).status;
      slowest["write"] = std::max(slowest["write"], timer.restart());
      statuses["upload"] = member.send("POST", (uploadPath + "member.bin").toStdString(), uploadHeaders,
                                       std::string(256 * 1024, 'm'), "application/octet-stream").status;
      slowest["upload"] = std::max(slowest["upload"], timer.restart());
      statuses["refresh"] = member.postJson("/auth/v1/token?grant_type=refresh_token",
                                            {{"refresh_token", round == 0 ? bob.value("refresh_token") : QJsonValue()}},
                                            member.headers()).status;
      slowest["refresh"] = std::max(slowest["refresh"], timer.restart());
      if (round == 0) QCOMPARE(statuses["refresh"], 200);
      statuses.remove("refresh");  // later rounds send no token: answered, and refused
    }
    const qint64 now = memoryMiB(proc, "VmRSS");
    const qint64 peak = peakKnown ? memoryMiB(proc, "VmHWM") : now;
    const qint64 nginx = nginxMemoryMiB();
    const auto answered = hostile.statuses();
    qInfo("slowest read %lld ms, write %lld ms, upload %lld ms, refresh %lld ms; hostile: %lld MiB sent, %lld "
          "connections (%lld churned beside them), answers %s; gateway %lld MiB before, %lld MiB at most; nginx %lld MiB",
          slowest["read"], slowest["write"], slowest["upload"], slowest["refresh"], hostile.sent() >> 20,
          hostile.opened(), churning ? churning->opened() : 0, qPrintable(describe(answered)), before, peak, nginx);
    member.send("DELETE", "/storage/v1/object/app_images", member.headers(alice),
                QJsonDocument(QJsonObject{{"prefixes", QJsonArray{"10000000-0000-4000-8000-000000000001/gateway/member.bin"}}})
                    .toJson()
                    .toStdString());
    QCOMPARE(statuses, (QMap<QString, int>{{"read", 200}, {"upload", 200}, {"write", 200}}));
    for (auto it = slowest.begin(); it != slowest.end(); ++it) QVERIFY2(it.value() < 1000, qPrintable(it.key()));
    if (fault == "lengthless") {
      // Every one refused for its missing length, none served.
      QVERIFY2(answered.value(411) > 0 && answered.value(411) == std::accumulate(answered.begin(), answered.end(), 0),
               qPrintable(describe(answered)));
    } else if (fault != "churn") {
      QVERIFY2(answered.isEmpty(), qPrintable(describe(answered)));  // still held open
    }
    QVERIFY2(peak < kGatewayMemoryMiB && peak - before < kStrangersMemoryMiB, qPrintable(QString::number(peak) + " MiB"));
    QVERIFY2(nginx > 0 && nginx < kNginxMemoryMiB, qPrintable(QString::number(nginx) + " MiB"));
  }

  // One member reads her own large picture slowly over twenty signed-URL connections from sixteen
  // addresses (each address would find a slot kept for callers with nothing running): the
  // downloads take her slots, not everyone's, so another household's reads are answered meanwhile
  // (rather than waiting for a slot until the wait ends in 504).
  void slowSignedDownloadsTakeTheSignersSlots() {
    BackendClient backend;
    const std::string alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    const std::string carol = backend.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
    QVERIFY(!alice.empty() && !carol.empty());
    const std::string path = "10000000-0000-4000-8000-000000000001/gateway/slow-download.bin";
    auto headers = backend.headers(alice);
    headers.emplace("x-upsert", "true");
    const auto uploaded = backend.send("POST", "/storage/v1/object/app_images/" + path, headers,
                                       std::string(8 * 1024 * 1024, 'p'), "application/octet-stream");
    QVERIFY2(uploaded.status == 200, uploaded.body.c_str());
    const auto signedUrl = backend.postJson("/storage/v1/object/sign/app_images/" + path, {{"expiresIn", 600}},
                                            backend.headers(alice));
    QVERIFY2(signedUrl.status == 200, signedUrl.body.c_str());
    const QByteArray url = "/storage/v1" + signedUrl.json.value("signedURL").toString().toUtf8();

    std::vector<int> downloads;
    for (int i = 0; i < 20; ++i) {
      const int fd = rawConnectFrom(i % 16, 4096);
      QVERIFY(fd >= 0);
      downloads.push_back(fd);
      QVERIFY(sendAll(fd, "GET " + url + " HTTP/1.1\r\nHost: slow\r\n\r\n"));
    }
    QTest::qWait(500);  // four of them are being written, the others wait for her slots

    BackendClient other;
    other.http().set_connection_timeout(5, 0);
    other.http().set_read_timeout(5, 0);
    QList<int> statuses;
    for (int i = 0; i < 5; ++i) statuses << other.send("GET", "/rest/v1/groups?select=id", other.headers(carol)).status;
    for (const int fd : downloads) ::close(fd);
    backend.send("DELETE", "/storage/v1/object/app_images", backend.headers(alice),
                 QJsonDocument(QJsonObject{{"prefixes", QJsonArray{QString::fromStdString(path)}}}).toJson().toStdString());
    QCOMPARE(statuses, QList<int>({200, 200, 200, 200, 200}));
  }

  // An answer the peer takes steadily is never cut, however long it takes as a whole: 8 MiB read
  // at 2 MiB/s, and a member's 4 MiB picture read at 50 KiB/s (82 s), arrive whole.
  void steadyDownloadOutlastsTheWriteDeadline_data() {
    QTest::addColumn<bool>("picture");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<int>("bytesPerSecond");
    QTest::newRow("8 MiB at 2 MiB/s") << false << qint64(8 << 20) << (2 << 20);
    QTest::newRow("a 4 MiB picture at 50 KiB/s") << true << qint64(4 << 20) << (50 << 10);
  }

  void steadyDownloadOutlastsTheWriteDeadline() {
    QFETCH(bool, picture);
    QFETCH(qint64, fileSize);
    QFETCH(int, bytesPerSecond);
    BackendClient backend;
    const std::string alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    QVERIFY(!alice.empty());
    const std::string object = "10000000-0000-4000-8000-000000000001/gateway/steady.png";
    QByteArray request;
    if (picture) {
      auto headers = backend.headers(alice);
      headers.emplace("x-upsert", "true");
      QCOMPARE(backend.send("POST", "/storage/v1/object/app_images/" + object, headers, std::string(size_t(fileSize), 's'),
                            "image/png").status,
               200);
      request = "GET /storage/v1/object/authenticated/app_images/" + QByteArray::fromStdString(object) +
                " HTTP/1.1\r\nHost: steady\r\napikey: " + QByteArray::fromStdString(backend.anonKey()) +
                "\r\nAuthorization: Bearer " + QByteArray::fromStdString(alice) + "\r\nConnection: close\r\n\r\n";
    } else {
      QVERIFY(backend.control("release/file", {{"name", "steady-reader.bin"},
                                               {"content", QString::fromLatin1(QByteArray(int(fileSize), 's').toBase64())}}));
      request = "GET /releases/files/steady-reader.bin HTTP/1.1\r\nHost: steady\r\nConnection: close\r\n\r\n";
    }
    const int fd = rawConnectFrom(0, 64 * 1024);
    QVERIFY(fd >= 0);
    QVERIFY(sendAll(fd, request));
    const timeval patience{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    const double bytesPerMs = double(bytesPerSecond) / 1000;
    QByteArray answer;
    std::vector<char> chunk(16 * 1024);
    QElapsedTimer timer;
    timer.start();
    ssize_t n = 0;
    while ((n = ::recv(fd, chunk.data(), chunk.size(), 0)) > 0) {
      answer.append(chunk.data(), n);
      const qint64 due = qint64(double(answer.size()) / bytesPerMs) - timer.elapsed();
      if (due > 0) QTest::qSleep(int(due));
    }
    ::close(fd);
    if (picture) {
      backend.send("DELETE", "/storage/v1/object/app_images", backend.headers(alice),
                   QJsonDocument(QJsonObject{{"prefixes", QJsonArray{QString::fromStdString(object)}}}).toJson().toStdString());
    } else {
      QVERIFY(backend.control("release/file", {{"name", "steady-reader.bin"}, {"content", ""}}));
    }
    const qint64 body = answer.size() - (answer.indexOf("\r\n\r\n") + 4);
    qInfo("%lld of %lld bytes in %lld ms", body, fileSize, timer.elapsed());
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(40).constData());
    QCOMPARE(body, fileSize);
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::SlowClientsTest)
#include "tst_slow_clients.moc"
