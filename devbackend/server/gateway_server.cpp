#include "gateway_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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
                  time_t writeUsec, const GatewayServer::Deadlines& deadlines, bool expectAnswered)
      : _sock(sock),
        _readSec(readSec),
        _readUsec(readUsec),
        _writeSec(writeSec),
        _writeUsec(writeUsec),
        _deadlines(deadlines),
        _expectAnswered(expectAnswered),
        _buffer(std::move(buffered)) {}

  // A new request begins. Its head and body were read before it was admitted; should the library
  // want more than that, it gets it within the body deadline. Its answer must be written within
  // the write deadline, counted from the first byte written.
  void startRequest() {
    _inHead = true;
    _deadline = Clock::now() + _deadlines.body;
    _writing = false;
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
  bool is_writable() const override {
    const auto limit = std::chrono::microseconds(_writeSec * 1000000 + _writeUsec);
    const auto timeout =
        _writing ? std::min(limit, std::chrono::duration_cast<std::chrono::microseconds>(_writeDeadline - Clock::now()))
                 : limit;
    if (timeout.count() <= 0) return false;
    return waitFor(_sock, POLLOUT, static_cast<time_t>(timeout.count() / 1000000),
                   static_cast<time_t>(timeout.count() % 1000000));
  }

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
    if (!_writing) {
      _writing = true;
      _writeDeadline = Clock::now() + _deadlines.write;
    }
    // Never a blocking send: it would wait until the peer took the whole buffer, however slowly,
    // and the deadline would pass unnoticed.
    for (;;) {
      if (!is_writable()) return -1;
      const ssize_t sent = ::send(_sock, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return sent;
    }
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
      _deadline = Clock::now() + _deadlines.body;
    } else {
      rewrite(_line);
    }
    return true;
  }

  void rewrite(std::string& line) const {
    // The reader already told the peer to go on sending its body; the library must not again.
    if (_expectAnswered && line.size() >= 7 && strncasecmp(line.c_str(), "expect:", 7) == 0) {
      line = "X-Kivelo-Expect-Answered:" + line.substr(7);
      return;
    }
    if (line.size() < 6 || strncasecmp(line.c_str(), "range:", 6) != 0) return;
    size_t value = 6;
    while (value < line.size() && (line[value] == ' ' || line[value] == '\t')) ++value;
    if (strncasecmp(line.c_str() + value, "bytes=", 6) == 0) return;
    line = std::string(GatewayServer::kItemRangeHeader) + ":" + line.substr(6);
  }

  int _sock;
  time_t _readSec, _readUsec, _writeSec, _writeUsec;
  GatewayServer::Deadlines _deadlines;
  bool _expectAnswered;
  bool _writing = false;
  Clock::time_point _writeDeadline;
  std::string _buffer;
  size_t _pos = 0;
  std::string _line;
  size_t _linePos = 0;
  bool _inHead = true;
  Clock::time_point _deadline = Clock::now() + _deadlines.body;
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
  const char* reason = "503 Service Unavailable";
  std::string body = R"({"code":"PGRST000","message":"Too many requests are waiting; try again shortly.","details":null,"hint":null})";
  if (status == 504) {
    reason = "504 Gateway Timeout";
    body = R"({"code":"PGRST003","message":"Timed out acquiring connection from connection pool.","details":null,"hint":null})";
  } else if (status == 413) {
    reason = "413 Payload Too Large";
    body = R"({"code":"PGRST413","message":"Request body too large","details":null,"hint":null})";
  }
  const std::string answer = std::string("HTTP/1.1 ") + reason +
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

bool isMethodWithBody(const std::string& method) {
  // The methods whose body the HTTP library reads; for any other it reads none.
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "PRI" || method == "DELETE";
}

}  // namespace

// The bytes of request bodies buffered before their requests were admitted, per peer address
// and in all. Shared by the reader and the connections, which give theirs back when they go.
struct GatewayServer::BodyBudget {
  std::mutex mutex;
  std::map<std::string, std::size_t> byPeer;
  std::size_t total = 0;

  void change(const std::string& peer, std::size_t from, std::size_t to) {
    if (from == to) return;
    std::lock_guard lock(mutex);
    auto& own = byPeer[peer];
    own = own + to - from;
    total = total + to - from;
    if (own == 0) byPeer.erase(peer);
  }
  bool full(const std::string& peer) {
    std::lock_guard lock(mutex);
    const auto it = byPeer.find(peer);
    return total >= kBuffered || (it != byPeer.end() && it->second >= kBufferedPerPeer);
  }
};

// One client connection between requests: its socket, what it sent of the next request (and
// beyond), and until when the part still missing may take.
struct GatewayServer::Connection {
  enum class Body { None, Length, Chunked, TooLarge };

  int sock = -1;
  std::string peer;
  std::string buffer;
  size_t scanned = 0;  // where the search for the head's end resumes
  size_t remaining = 0;
  Clock::time_point since;
  Clock::time_point deadline;
  bool idle = false;  // kept alive, nothing of the next request yet

  // Once the head is complete: its length, and how the body's end is found.
  size_t headLength = 0;
  Body body = Body::None;
  size_t bodyEnd = 0;      // Length: where the body ends in `buffer`
  size_t discard = 0;      // TooLarge: bytes still to be read away before the refusal
  size_t chunkAt = 0;      // Chunked: where the next chunk's size line starts
  bool lastChunk = false;  // Chunked: the empty chunk came, one line more ends the body
  bool expectAnswered = false;
  bool peerClosed = false;

  std::shared_ptr<BodyBudget> budget;
  size_t counted = 0;  // bytes of `buffer` counted against the budget

  void count(size_t bytes) {
    if (budget) budget->change(peer, counted, bytes);
    counted = bytes;
  }

  // Whether the whole body has arrived (the library then reads it without waiting).
  bool bodyComplete() {
    switch (body) {
      case Body::None:
        return true;
      case Body::Length:
        return buffer.size() >= bodyEnd;
      case Body::TooLarge:
        return discard == 0;
      case Body::Chunked:
        // The framing the library reads: a hexadecimal size line, that many bytes and a line end,
        // up to the empty chunk and the line after it.
        for (;;) {
          const size_t lineEnd = buffer.find('\n', chunkAt);
          if (lineEnd == std::string::npos) return false;
          if (lastChunk) return true;
          const char* line = buffer.c_str() + chunkAt;
          char* parsed = nullptr;
          const unsigned long size = std::strtoul(line, &parsed, 16);
          if (parsed == line || size == 0 || size > buffer.max_size()) {
            // An empty chunk, or a size the library refuses (it answers 400 without more).
            lastChunk = parsed != line && size == 0;
            chunkAt = lineEnd + 1;
            if (!lastChunk) return true;
            continue;
          }
          const size_t dataEnd = lineEnd + 1 + size;
          if (dataEnd >= buffer.size()) return false;
          const size_t afterData = buffer.find('\n', dataEnd);
          if (afterData == std::string::npos) return false;
          chunkAt = afterData + 1;
        }
    }
    return true;
  }

  ~Connection() {
    count(0);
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

GatewayServer::GatewayServer(Identify identify)
    : _identify(std::move(identify)), _budget(std::make_shared<BodyBudget>()) {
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

GatewayServer::Deadlines GatewayServer::deadlines() const {
  Deadlines deadlines;
  deadlines.head = std::chrono::milliseconds(_headMs.load());
  deadlines.body = std::chrono::milliseconds(_bodyMs.load());
  deadlines.write = std::chrono::milliseconds(_writeMs.load());
  return deadlines;
}

void GatewayServer::setDeadlines(const Deadlines& deadlines) {
  _headMs = deadlines.head.count();
  _bodyMs = deadlines.body.count();
  _writeMs = deadlines.write.count();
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
  conn->budget = _budget;
  conn->remaining = keep_alive_max_count_;
  conn->since = Clock::now();
  conn->deadline = conn->since + deadlines().head;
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

bool GatewayServer::receive(Connection& conn) {
  char chunk[8192];
  for (;;) {
    // A head is bounded by its own limit; a body by the budget of buffered bodies.
    const bool discarding = conn.body == Connection::Body::TooLarge;
    if (discarding ? conn.discard == 0
                   : conn.headLength == 0 ? conn.buffer.size() > kMaxHeadBytes : _budget->full(conn.peer)) {
      return true;
    }
    const ssize_t n =
        ::recv(conn.sock, chunk, discarding ? std::min(sizeof chunk, conn.discard) : sizeof chunk, MSG_DONTWAIT);
    if (n > 0 && discarding) {
      conn.discard -= static_cast<size_t>(n);
      continue;
    }
    if (n > 0) {
      conn.buffer.append(chunk, static_cast<size_t>(n));
      if (conn.headLength != 0) conn.count(conn.buffer.size());
      continue;
    }
    return !(n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR));
  }
}

void GatewayServer::startBody(Connection& conn) {
  const std::string head = conn.buffer.substr(0, conn.headLength);
  const std::string method = head.substr(0, head.find(' '));
  conn.body = Connection::Body::None;
  if (!isMethodWithBody(method)) return;
  // The library's order: chunks when the transfer coding says so, else the length, else none.
  const std::string length = headerValue(head, "Content-Length");
  const bool waitsToBeAsked = strcasecmp(headerValue(head, "Expect").c_str(), "100-continue") == 0;
  if (strcasecmp(headerValue(head, "Transfer-Encoding").c_str(), "chunked") == 0) {
    conn.body = Connection::Body::Chunked;
    conn.chunkAt = conn.headLength;
  } else {
    const unsigned long long bytes = std::strtoull(length.c_str(), nullptr, 10);
    if (bytes > payload_max_length_) {
      // Refused without taking a slot; what the peer sends is read away first, so that it reads
      // the answer rather than a reset connection.
      conn.body = Connection::Body::TooLarge;
      // A peer that waits to be asked sends nothing more: it is refused at once.
      const size_t arrived = conn.buffer.size() - conn.headLength;
      conn.discard = waitsToBeAsked || bytes <= arrived ? 0 : static_cast<size_t>(bytes - arrived);
      conn.buffer.resize(conn.headLength);
      return;
    }
    if (bytes == 0) return;
    conn.body = Connection::Body::Length;
    conn.bodyEnd = conn.headLength + static_cast<size_t>(bytes);
  }
  // A peer that waits to be asked for its body is asked now, before any slot is taken.
  if (waitsToBeAsked) {
    conn.expectAnswered = true;
    if (!conn.bodyComplete()) {
      static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      [[maybe_unused]] const ssize_t sent =
          ::send(conn.sock, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
  }
  conn.count(conn.buffer.size());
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
        // Too many connections of one address (or in all) wait for a request: the one that has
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
    for (const auto& conn : pending) {
      // A body whose address has buffered its share waits (its deadline runs on).
      const bool held =
          conn->headLength != 0 && conn->body != Connection::Body::TooLarge && _budget->full(conn->peer);
      polled.push_back(pollfd{conn->sock, static_cast<short>(held ? 0 : POLLIN), 0});
    }
    int rc = ::poll(polled.data(), polled.size(), 100);
    if (rc < 0 && errno != EINTR) break;
    if (polled[0].revents != 0) {
      char drain[256];
      while (::read(_wake[0], drain, sizeof drain) > 0) {
      }
    }
    const auto after = Clock::now();
    const Deadlines limits = deadlines();
    std::vector<std::shared_ptr<Connection>> kept;
    kept.reserve(pending.size());
    for (size_t i = 0; i < pending.size(); ++i) {
      auto& conn = pending[i];
      const std::string peer = conn->peer;
      bool closed = false;
      const short revents = polled[i + 1].revents;
      if (polled[i + 1].events == 0) {
        closed = (revents & (POLLHUP | POLLERR)) != 0;
      } else if (revents != 0) {
        closed = !receive(*conn);
      }
      bool ready = false;
      if (conn->headLength == 0) {
        // Blank lines between requests are allowed and skipped.
        size_t skip = 0;
        while (skip < conn->buffer.size() && (conn->buffer[skip] == '\r' || conn->buffer[skip] == '\n')) ++skip;
        if (skip > 0) {
          conn->buffer.erase(0, skip);
          conn->scanned = 0;
        }
        if (conn->idle && !conn->buffer.empty()) {
          conn->idle = false;
          conn->deadline = after + limits.head;
        }
        const size_t end = headEnd(conn->buffer, conn->scanned);
        if (end != std::string::npos) {
          conn->headLength = end + 1;
          conn->deadline = after + limits.body;
          startBody(*conn);
        } else {
          conn->scanned = conn->buffer.size() >= 3 ? conn->buffer.size() - 3 : 0;
        }
      }
      if (conn->headLength != 0) {
        if (closed) conn->peerClosed = true;
        ready = conn->bodyComplete();
      }
      if (ready && conn->body == Connection::Body::TooLarge) {
        refuse(conn->sock, 413);
      } else if (ready) {
        complete.push_back(std::move(conn));
      } else if (closed || conn->buffer.size() > (conn->headLength == 0 ? kMaxHeadBytes : conn->headLength + payload_max_length_) ||
                 after >= conn->deadline) {
        // Dropped: the peer went away, or its head or body is overlong or late.
      } else {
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
  const std::string head = conn->buffer.substr(0, conn->headLength);
  RequestHead request;
  const size_t methodEnd = head.find(' ');
  request.method = head.substr(0, methodEnd);
  if (methodEnd != std::string::npos) {
    const size_t targetEnd = head.find_first_of(" \r\n", methodEnd + 1);
    const std::string target = head.substr(methodEnd + 1, targetEnd == std::string::npos ? std::string::npos : targetEnd - methodEnd - 1);
    request.path = target.substr(0, target.find('?'));
  }
  request.apikey = headerValue(head, "apikey");
  request.authorization = headerValue(head, "Authorization");
  request.peer = conn->peer;
  CallerSlots::shared().admit(_identify(request), [this, conn](CallerSlots::Slot slot, int status) {
    if (status != 0) {
      refuse(conn->sock, status);
      return;
    }
    auto held = std::make_shared<CallerSlots::Slot>(std::move(slot));
    dispatch([this, conn, held] { serve(conn, std::move(*held)); });
  });
}

void GatewayServer::serve(const std::shared_ptr<Connection>& conn, CallerSlots::Slot slot) {
  const Deadlines limits = deadlines();
  ItemRangeStream stream(conn->sock, std::move(conn->buffer), read_timeout_sec_, read_timeout_usec_,
                         write_timeout_sec_, write_timeout_usec_, limits, conn->expectAnswered);
  conn->buffer.clear();
  conn->count(0);
  conn->scanned = 0;
  conn->headLength = 0;
  conn->body = Connection::Body::None;
  conn->lastChunk = false;
  conn->expectAnswered = false;
  stream.startRequest();
  bool closed = false;
  const bool ok = process_request(stream, conn->remaining <= 1, closed, nullptr);
  slot = CallerSlots::Slot();
  if (!ok || closed || conn->peerClosed || stream.expired() || conn->remaining <= 1 ||
      svr_sock_ == INVALID_SOCKET || _stopping) {
    return;  // the last owner closes the socket
  }
  --conn->remaining;
  conn->buffer = stream.takeLeftover();
  conn->since = Clock::now();
  conn->idle = conn->buffer.empty();
  conn->deadline = conn->since + (conn->idle ? std::chrono::seconds(keep_alive_timeout_sec_) : limits.head);
  handOver(conn);
}

}  // namespace kivelo
