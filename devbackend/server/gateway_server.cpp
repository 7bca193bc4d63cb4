#include "gateway_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <utility>

namespace kivelo {

namespace {

using Clock = std::chrono::steady_clock;

bool waitFor(int fd, short events, time_t sec, time_t usec) {
  pollfd p{fd, events, 0};
  const int timeoutMs = static_cast<int>(sec * 1000 + usec / 1000);
  int rc = 0;
  do {
    rc = ::poll(&p, 1, timeoutMs);
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                      : getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  ip = text;
}

// A socket stream that renames a non-byte `Range` header while the request head is read.
// The library reads request heads one byte at a time and bodies by length, so the stream knows
// where each head ends.
class ItemRangeStream : public httplib::Stream {
 public:
  ItemRangeStream(int sock, std::string buffered, time_t readSec, time_t readUsec, time_t writeSec,
                  time_t writeUsec)
      : _sock(sock),
        _readSec(readSec),
        _readUsec(readUsec),
        _writeSec(writeSec),
        _writeUsec(writeUsec),
        _buffer(std::move(buffered)) {}

  // A new request begins: its head and then its body must arrive before their deadlines.
  void startRequest() {
    _inHead = true;
    _deadline = Clock::now() + GatewayServer::kHeadDeadline;
  }
  // What the peer sent after the request (a pipelined next request).
  std::string takeLeftover() {
    std::string rest = _line.substr(std::min(_linePos, _line.size())) + _buffer.substr(_pos);
    _buffer.clear();
    _pos = 0;
    _line.clear();
    _linePos = 0;
    return rest;
  }
  // The request's deadline has passed: the connection is not worth keeping.
  bool expired() const { return Clock::now() >= _deadline; }

  bool is_readable() const override { return _pos < _buffer.size() || _linePos < _line.size() || waitFor(_sock, POLLIN, _readSec, _readUsec); }
  bool is_writable() const override { return waitFor(_sock, POLLOUT, _writeSec, _writeUsec); }

  ssize_t read(char* ptr, size_t size) override {
    if (_linePos < _line.size()) return fromLine(ptr, size);
    if (_inHead) {
      if (!nextHeadLine()) return -1;
      return fromLine(ptr, size);
    }
    if (_pos < _buffer.size()) {
      const size_t n = std::min(size, _buffer.size() - _pos);
      std::memcpy(ptr, _buffer.data() + _pos, n);
      _pos += n;
      return static_cast<ssize_t>(n);
    }
    if (!waitReadable()) return -1;
    return ::recv(_sock, ptr, size, 0);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return ::send(_sock, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(_sock, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(_sock, false, ip, port); }
  socket_t socket() const override { return _sock; }

 private:
  static constexpr size_t kMaxLine = 64 * 1024;

  ssize_t fromLine(char* ptr, size_t size) {
    const size_t n = std::min(size, _line.size() - _linePos);
    std::memcpy(ptr, _line.data() + _linePos, n);
    _linePos += n;
    return static_cast<ssize_t>(n);
  }

  bool fill() {
    if (_pos > 0 && _pos == _buffer.size()) {
      _buffer.clear();
      _pos = 0;
    }
    if (!waitReadable()) return false;
    char chunk[8192];
    const ssize_t n = ::recv(_sock, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    _buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }

  // Waits for bytes no longer than the read timeout, nor past the request's deadline.
  bool waitReadable() const {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(_deadline - Clock::now());
    if (left.count() <= 0) return false;
    const auto timeout = std::min(left, std::chrono::microseconds(_readSec * 1000000 + _readUsec));
    return waitFor(_sock, POLLIN, static_cast<time_t>(timeout.count() / 1000000),
                   static_cast<time_t>(timeout.count() % 1000000));
  }

  bool nextHeadLine() {
    size_t end = std::string::npos;
    while ((end = _buffer.find('\n', _pos)) == std::string::npos) {
      if (_buffer.size() - _pos > kMaxLine) {
        end = _buffer.size() - 1;  // hand it on; the library rejects overlong lines itself
        break;
      }
      if (!fill()) {
        if (_pos < _buffer.size()) {
          end = _buffer.size() - 1;
          break;
        }
        return false;
      }
    }
    _line = _buffer.substr(_pos, end + 1 - _pos);
    _pos = end + 1;
    _linePos = 0;
    if (_line == "\r\n" || _line == "\n") {
      _inHead = false;
      _deadline = Clock::now() + GatewayServer::kBodyDeadline;
    } else {
      rewrite(_line);
    }
    return true;
  }

  static void rewrite(std::string& line) {
    if (line.size() < 6 || strncasecmp(line.c_str(), "range:", 6) != 0) return;
    size_t value = 6;
    while (value < line.size() && (line[value] == ' ' || line[value] == '\t')) ++value;
    if (strncasecmp(line.c_str() + value, "bytes=", 6) == 0) return;
    line = std::string(GatewayServer::kItemRangeHeader) + ":" + line.substr(6);
  }

  int _sock;
  time_t _readSec, _readUsec, _writeSec, _writeUsec;
  std::string _buffer;
  size_t _pos = 0;
  std::string _line;
  size_t _linePos = 0;
  bool _inHead = true;
  Clock::time_point _deadline = Clock::now() + GatewayServer::kHeadDeadline;
};


// The first line break that ends a request head (an empty line), or npos.
size_t headEnd(const std::string& buffer, size_t from) {
  for (size_t i = buffer.find('\n', from); i != std::string::npos; i = buffer.find('\n', i + 1)) {
    if (i + 1 < buffer.size() && buffer[i + 1] == '\n') return i + 1;
    if (i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n') return i + 2;
  }
  return std::string::npos;
}

// The value of a header in a raw request head (the first one of that name), trimmed.
std::string headerValue(const std::string& head, const char* name) {
  const size_t nameLength = std::strlen(name);
  size_t lineStart = head.find('\n');
  while (lineStart != std::string::npos) {
    ++lineStart;
    size_t lineEnd = head.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = head.size();
    if (lineEnd - lineStart > nameLength && head[lineStart + nameLength] == ':' &&
        strncasecmp(head.c_str() + lineStart, name, nameLength) == 0) {
      size_t from = lineStart + nameLength + 1;
      size_t to = lineEnd;
      while (from < to && (head[from] == ' ' || head[from] == '\t')) ++from;
      while (to > from && std::isspace(static_cast<unsigned char>(head[to - 1]))) --to;
      return head.substr(from, to - from);
    }
    lineStart = lineEnd < head.size() ? lineEnd : std::string::npos;
  }
  return {};
}

// A short answer written without waiting (it fits an empty socket buffer), then the connection
// is closed: its body, if any, was never read.
void refuse(int sock, int status) {
  const std::string body =
      status == 504 ? R"({"code":"PGRST003","message":"Timed out acquiring connection from connection pool.","details":null,"hint":null})"
                    : R"({"code":"PGRST000","message":"Too many requests are waiting; try again shortly.","details":null,"hint":null})";
  const std::string answer = std::string("HTTP/1.1 ") +
                             (status == 504 ? "504 Gateway Timeout" : "503 Service Unavailable") +
                             "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body;
  [[maybe_unused]] const ssize_t sent = ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  // What already arrived of the body is read away, so that closing does not reset the connection
  // (and lose the answer) on the peer's side.
  char sink[8192];
  for (int i = 0; i < 16 && ::recv(sock, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
  }
  ::shutdown(sock, SHUT_WR);
}

}  // namespace

// One client connection between requests: its socket, what it sent beyond the last request, and
// until when its next head may take.
struct GatewayServer::Connection {
  int sock = -1;
  std::string peer;
  std::string buffer;
  size_t scanned = 0;  // where the search for the head's end resumes
  size_t remaining = 0;
  Clock::time_point since;
  Clock::time_point deadline;
  bool idle = false;  // kept alive, nothing of the next request yet

  ~Connection() {
    if (sock >= 0) {
      ::shutdown(sock, SHUT_RDWR);
      ::close(sock);
    }
  }
};

// The workers behind the HTTP library's accept loop; the server asks them to serve admitted
// requests until the loop shuts them down.
class GatewayServer::Workers : public httplib::TaskQueue {
 public:
  Workers(GatewayServer* server, size_t count) : _server(server), _pool(count) {
    std::lock_guard lock(server->_workersMutex);
    server->_workers = this;
  }
  void enqueue(std::function<void()> fn) override { _pool.enqueue(std::move(fn)); }
  void shutdown() override {
    {
      std::lock_guard lock(_server->_workersMutex);
      _server->_workers = nullptr;
    }
    _pool.shutdown();
  }

 private:
  GatewayServer* _server;
  httplib::ThreadPool _pool;
};

GatewayServer::GatewayServer(Identify identify) : _identify(std::move(identify)) {
  new_task_queue = [this] { return new Workers(this, kWorkers); };
  if (::pipe2(_wake, O_CLOEXEC | O_NONBLOCK) != 0) _wake[0] = _wake[1] = -1;
  _reader = std::thread([this] { readHeads(); });
}

GatewayServer::~GatewayServer() {
  _stopping = true;
  if (_wake[1] >= 0) [[maybe_unused]] const ssize_t n = ::write(_wake[1], "x", 1);
  if (_reader.joinable()) _reader.join();
  CallerSlots::shared().refuseAll();
  for (int fd : _wake) {
    if (fd >= 0) ::close(fd);
  }
}

void GatewayServer::widenBacklog() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

bool GatewayServer::process_and_close_socket(socket_t sock) {
  // Answers go out as head and body in separate writes; without this, Nagle's algorithm and the
  // peer's delayed ACK hold every small answer back by ~40 ms.
  const int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  auto conn = std::make_shared<Connection>();
  conn->sock = sock;
  int port = 0;
  addressOf(sock, true, conn->peer, port);
  conn->remaining = keep_alive_max_count_;
  conn->since = Clock::now();
  conn->deadline = conn->since + kHeadDeadline;
  handOver(std::move(conn));
  return true;
}

void GatewayServer::handOver(std::shared_ptr<Connection> conn) {
  {
    std::lock_guard lock(_incomingMutex);
    _incoming.push_back(std::move(conn));
  }
  if (_wake[1] >= 0) [[maybe_unused]] const ssize_t n = ::write(_wake[1], "x", 1);
}

bool GatewayServer::dispatch(std::function<void()> task) {
  std::lock_guard lock(_workersMutex);
  if (_workers == nullptr || _stopping) return false;
  _workers->enqueue(std::move(task));
  return true;
}

void GatewayServer::readHeads() {
  std::vector<std::shared_ptr<Connection>> pending;
  std::map<std::string, size_t> perPeer;
  std::vector<pollfd> polled;
  std::vector<std::shared_ptr<Connection>> complete;
  while (!_stopping) {
    {
      std::lock_guard lock(_incomingMutex);
      for (auto& conn : _incoming) {
        // Too many connections of one address (or in all) wait for a head: the one that has
        // waited longest, most likely one that trickles, makes room.
        const size_t& count = ++perPeer[conn->peer];
        if (count > kPendingPerPeer || pending.size() >= kPending) {
          auto oldest = pending.end();
          for (auto it = pending.begin(); it != pending.end(); ++it) {
            if ((count > kPendingPerPeer ? (*it)->peer == conn->peer : true) &&
                (oldest == pending.end() || (*it)->since < (*oldest)->since)) {
              oldest = it;
            }
          }
          if (oldest != pending.end()) {
            --perPeer[(*oldest)->peer];
            pending.erase(oldest);
          }
        }
        pending.push_back(std::move(conn));
      }
      _incoming.clear();
    }
    const auto now = Clock::now();
    CallerSlots::shared().expire(now);

    polled.clear();
    polled.push_back(pollfd{_wake[0], POLLIN, 0});
    for (const auto& conn : pending) polled.push_back(pollfd{conn->sock, POLLIN, 0});
    int rc = ::poll(polled.data(), polled.size(), 100);
    if (rc < 0 && errno != EINTR) break;
    if (polled[0].revents != 0) {
      char drain[256];
      while (::read(_wake[0], drain, sizeof drain) > 0) {
      }
    }
    const auto after = Clock::now();
    std::vector<std::shared_ptr<Connection>> kept;
    kept.reserve(pending.size());
    for (size_t i = 0; i < pending.size(); ++i) {
      auto& conn = pending[i];
      const std::string peer = conn->peer;
      bool closed = false;
      if (polled[i + 1].revents != 0) {
        char chunk[8192];
        for (;;) {
          const ssize_t n = ::recv(conn->sock, chunk, sizeof chunk, MSG_DONTWAIT);
          if (n > 0) {
            conn->buffer.append(chunk, static_cast<size_t>(n));
            if (conn->buffer.size() > kMaxHeadBytes) break;
            continue;
          }
          if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) closed = true;
          break;
        }
      }
      // Blank lines between requests are allowed and skipped.
      size_t skip = 0;
      while (skip < conn->buffer.size() && (conn->buffer[skip] == '\r' || conn->buffer[skip] == '\n')) ++skip;
      if (skip > 0) {
        conn->buffer.erase(0, skip);
        conn->scanned = 0;
      }
      if (conn->idle && !conn->buffer.empty()) {
        conn->idle = false;
        conn->deadline = after + kHeadDeadline;
      }
      const size_t end = headEnd(conn->buffer, conn->scanned);
      if (end != std::string::npos) {
        complete.push_back(std::move(conn));
      } else if (closed || conn->buffer.size() > kMaxHeadBytes || after >= conn->deadline) {
        // Dropped: the peer went away, or its head is overlong or late.
      } else {
        conn->scanned = conn->buffer.size() >= 3 ? conn->buffer.size() - 3 : 0;
        kept.push_back(std::move(conn));
        continue;
      }
      --perPeer[peer];
    }
    pending.swap(kept);
    for (auto it = perPeer.begin(); it != perPeer.end();) {
      it = it->second == 0 ? perPeer.erase(it) : std::next(it);
    }
    for (auto& conn : complete) admit(conn);
    complete.clear();
  }
  pending.clear();
  std::lock_guard lock(_incomingMutex);
  _incoming.clear();
}

void GatewayServer::admit(const std::shared_ptr<Connection>& conn) {
  const std::string head = conn->buffer.substr(0, headEnd(conn->buffer, 0) + 1);
  const CallerSlots::Caller caller =
      _identify(headerValue(head, "apikey"), headerValue(head, "Authorization"), conn->peer);
  CallerSlots::shared().admit(caller, [this, conn](CallerSlots::Slot slot, int status) {
    if (status != 0) {
      refuse(conn->sock, status);
      return;
    }
    auto held = std::make_shared<CallerSlots::Slot>(std::move(slot));
    dispatch([this, conn, held] { serve(conn, std::move(*held)); });
  });
}

void GatewayServer::serve(const std::shared_ptr<Connection>& conn, CallerSlots::Slot slot) {
  ItemRangeStream stream(conn->sock, std::move(conn->buffer), read_timeout_sec_, read_timeout_usec_,
                         write_timeout_sec_, write_timeout_usec_);
  conn->buffer.clear();
  conn->scanned = 0;
  stream.startRequest();
  bool closed = false;
  const bool ok = process_request(stream, conn->remaining <= 1, closed, nullptr);
  slot = CallerSlots::Slot();
  if (!ok || closed || stream.expired() || conn->remaining <= 1 || svr_sock_ == INVALID_SOCKET || _stopping) {
    return;  // the last owner closes the socket
  }
  --conn->remaining;
  conn->buffer = stream.takeLeftover();
  conn->since = Clock::now();
  conn->idle = conn->buffer.empty();
  conn->deadline = conn->since + (conn->idle ? std::chrono::seconds(keep_alive_timeout_sec_) : kHeadDeadline);
  handOver(conn);
}

}  // namespace kivelo
