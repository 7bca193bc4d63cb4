#include "gateway_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <new>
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

// An Accept-Encoding line without its `br` coding: "Accept-Encoding: gzip, br;q=1, deflate"
// becomes "Accept-Encoding: gzip, deflate".
std::string withoutBrotli(const std::string& line) {
  const size_t colon = line.find(':');
  size_t end = line.find_last_not_of("\r\n");
  end = end == std::string::npos ? line.size() : end + 1;
  std::string kept;
  for (size_t at = colon + 1; at < end;) {
    size_t next = line.find(',', at);
    if (next == std::string::npos || next > end) next = end;
    std::string coding = line.substr(at, next - at);
    const size_t first = coding.find_first_not_of(" \t");
    const size_t last = coding.find_last_not_of(" \t");
    coding = first == std::string::npos ? std::string() : coding.substr(first, last - first + 1);
    std::string name = coding.substr(0, coding.find(';'));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (!coding.empty() && strcasecmp(name.c_str(), "br") != 0) {
      kept += kept.empty() ? " " : ", ";
      kept += coding;
    }
    at = next + 1;
  }
  return line.substr(0, colon + 1) + kept + line.substr(end);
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
  // want more than that, it gets it within the body deadline. Its answer must keep moving: within
  // each write deadline, counted from its first byte and again from each time it kept pace, the
  // peer must take kMinWriteRate bytes a second of it.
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
    if (!_writing) {
      const auto limit = std::chrono::microseconds(_writeSec * 1000000 + _writeUsec);
      return waitFor(_sock, POLLOUT, static_cast<time_t>(limit.count() / 1000000),
                     static_cast<time_t>(limit.count() % 1000000));
    }
    // A slow peer frees room in the socket's buffer only now and then: progress is looked at
    // every second, whether or not there is room yet.
    for (;;) {
      const auto now = Clock::now();
      if (!keepsPace(now)) return false;
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(_paceSince + _deadlines.write - now);
      const auto timeout = std::min(left, std::chrono::microseconds(1000000));
      if (waitFor(_sock, POLLOUT, static_cast<time_t>(timeout.count() / 1000000),
                  static_cast<time_t>(timeout.count() % 1000000))) {
        return true;
      }
    }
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
      // The library has its own copy of the body now: this one goes at once, not when the
      // answer has been written.
      if (_pos == _buffer.size()) {
        std::string().swap(_buffer);
        _pos = 0;
      }
      return static_cast<ssize_t>(n);
    }
    if (!waitReadable()) return -1;
    return ::recv(_sock, ptr, size, 0);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!_writing) {
      _writing = true;
      _paceSince = Clock::now();
      _paceDelivered = 0;
      _written = 0;
    }
    // Never a blocking send: it would wait until the peer took the whole buffer, however slowly,
    // and the deadline would pass unnoticed.
    for (;;) {
      if (!is_writable()) return -1;
      const ssize_t sent = ::send(_sock, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) _written += static_cast<size_t>(sent);
      if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return sent;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(_sock, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(_sock, false, ip, port); }
  socket_t socket() const override { return _sock; }

 private:
  static constexpr size_t kMaxLine = 64 * 1024;

  // The bytes of the answer the peer has taken: those written less those still in the socket's
  // queue (not yet acknowledged). What the kernel merely buffered is no progress.
  size_t delivered() const {
    int queued = 0;
    if (::ioctl(_sock, SIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
    return _written - std::min(_written, static_cast<size_t>(queued));
  }

  // Whether the answer still keeps pace: each time the peer has taken the minimum rate's worth
  // of one write deadline since the last time it did, its time starts again.
  bool keepsPace(Clock::time_point now) const {
    const size_t taken = delivered();
    const auto windowMs = std::max<long long>(1, _deadlines.write.count());
    const size_t due = static_cast<size_t>(GatewayServer::kMinWriteRate * windowMs / 1000);
    if (taken - _paceDelivered >= due) {
      _paceSince = now;
      _paceDelivered = taken;
    }
    return now < _paceSince + _deadlines.write;
  }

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
    // The library's brotli encoder runs at its highest quality with a 4 MiB window: each answer,
    // however small, costs megabytes of fresh memory and milliseconds of a worker, so a page of
    // pictures signing its URLs queued behind it. Answers are offered gzip (or nothing) instead.
    if (line.size() >= 16 && strncasecmp(line.c_str(), "accept-encoding:", 16) == 0) {
      line = withoutBrotli(line);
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
  size_t _written = 0;
  mutable Clock::time_point _paceSince;
  mutable size_t _paceDelivered = 0;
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

// What admission and the body limit look at, from a complete raw head.
GatewayServer::RequestHead requestHeadOf(const std::string& head, const std::string& peer) {
  GatewayServer::RequestHead request;
  const size_t methodEnd = head.find(' ');
  request.method = head.substr(0, methodEnd);
  if (methodEnd != std::string::npos) {
    const size_t targetEnd = head.find_first_of(" \r\n", methodEnd + 1);
    const std::string target =
        head.substr(methodEnd + 1, targetEnd == std::string::npos ? std::string::npos : targetEnd - methodEnd - 1);
    const size_t query = target.find('?');
    request.path = target.substr(0, query);
    for (size_t at = query; at != std::string::npos && at < target.size();) {
      const size_t end = target.find('&', at + 1);
      const std::string pair = target.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      if (pair.rfind("token=", 0) == 0) {
        request.token = pair.substr(6);
        break;
      }
      at = end;
    }
  }
  request.apikey = headerValue(head, "apikey");
  request.authorization = headerValue(head, "Authorization");
  request.peer = peer;
  return request;
}

// A body's room is kept in small pages. The allocator may hand large blocks out in the system's
// large pages (scripts/backend asks it to, for the answers of megabytes the gateway passes on at
// once); in those, the first bytes of each waiting body would make 2 MiB resident, far past what
// the bodies' budget counts of them.
void withoutLargePages(std::string& buffer) {
  constexpr std::size_t kLargePage = 2u * 1024u * 1024u;
  if (buffer.capacity() < kLargePage) return;  // never given large pages
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data()) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.capacity());
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_NOHUGEPAGE);
}

bool isMethodWithBody(const std::string& method) {
  // The methods whose body the HTTP library reads; for any other it reads none.
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "PRI" || method == "DELETE";
}

}  // namespace

// The bytes of request bodies buffered, from the head's arrival until their request has been
// served, per caller and per pool. Callers of one pool never take another pool's room, so
// strangers filling theirs leave the members' and the token endpoint's untouched. Shared by the
// reader and the connections, which give theirs back when they go.
struct GatewayServer::BodyBudget {
  enum class Pool { Accounts, Keyless, SignIn, Service };

  std::mutex mutex;
  std::map<std::string, std::size_t> byCaller;
  std::size_t pools[4] = {};

  static Pool poolOf(const CallerSlots::Caller& caller) {
    if (caller.key.empty()) return Pool::Service;
    if (caller.signIn) return Pool::SignIn;
    return caller.account ? Pool::Accounts : Pool::Keyless;
  }
  // Whom a body is counted against: the account, else the address.
  static std::string keyOf(const CallerSlots::Caller& caller) {
    switch (poolOf(caller)) {
      case Pool::Accounts:
        return caller.owner;
      case Pool::SignIn:
        return "signin@" + caller.peer;
      case Pool::Keyless:
        return "keyless@" + caller.peer;
      case Pool::Service:
        break;
    }
    return "service";
  }
  static std::pair<std::size_t, std::size_t> limitsOf(Pool pool) {
    switch (pool) {
      case Pool::Accounts:
        return {kBufferedPerAccount, kBufferedAccounts};
      case Pool::Keyless:
        return {kBufferedPerAddress, kBufferedKeyless};
      case Pool::SignIn:
        return {kBufferedSignInPerAddress, kBufferedSignIn};
      case Pool::Service:
        break;
    }
    return {SIZE_MAX, SIZE_MAX};  // the service key is trusted, as with its slots
  }

  void change(Pool pool, const std::string& key, std::size_t from, std::size_t to) {
    if (from == to) return;
    std::lock_guard lock(mutex);
    auto& own = byCaller[key];
    own = own + to - from;
    auto& all = pools[static_cast<int>(pool)];
    all = all + to - from;
    if (own == 0) byCaller.erase(key);
  }
  // Whether the caller's other bodies (or its pool's) already hold their share: a body alone is
  // never held by its own bytes, so any body within its route's limit can complete.
  bool full(Pool pool, const std::string& key, std::size_t mine) {
    const auto [perCaller, inAll] = limitsOf(pool);
    std::lock_guard lock(mutex);
    const auto it = byCaller.find(key);
    const std::size_t own = it != byCaller.end() ? it->second : 0;
    return pools[static_cast<int>(pool)] - std::min(mine, pools[static_cast<int>(pool)]) >= inAll ||
           own - std::min(mine, own) >= perCaller;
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

  // Once the head is complete: who sends it, the largest body its route takes.
  CallerSlots::Caller caller;
  GatewayServer::RequestHead request;
  size_t bodyLimit = 0;

  std::shared_ptr<BodyBudget> budget;
  BodyBudget::Pool pool = BodyBudget::Pool::Keyless;
  std::string budgetKey;
  size_t counted = 0;  // bytes counted against the budget

  void count(size_t bytes) {
    if (budget) budget->change(pool, budgetKey, counted, bytes);
    counted = bytes;
  }
  // Whether this connection's caller has buffered its share (or its pool is full).
  bool held() const { return budget && body != Body::TooLarge && budget->full(pool, budgetKey, counted); }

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

GatewayServer::GatewayServer(Identify identify, BodyLimit bodyLimit)
    : _identify(std::move(identify)), _bodyLimit(std::move(bodyLimit)), _budget(std::make_shared<BodyBudget>()) {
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
  // One slice per turn: the other connections' heads are read before this one sends more.
  for (size_t taken = 0; taken < kReadSlice;) {
    // A head is bounded by its own limit; a body by its route's limit and its caller's budget.
    const bool discarding = conn.body == Connection::Body::TooLarge;
    if (discarding ? conn.discard == 0
                   : conn.headLength == 0 ? conn.buffer.size() > kMaxHeadBytes
                                          : conn.held() || conn.buffer.size() > conn.headLength + conn.bodyLimit) {
      return true;
    }
    const ssize_t n =
        ::recv(conn.sock, chunk, discarding ? std::min(sizeof chunk, conn.discard) : sizeof chunk, MSG_DONTWAIT);
    if (n > 0) taken += static_cast<size_t>(n);
    if (n > 0 && discarding) {
      conn.discard -= static_cast<size_t>(n);
      continue;
    }
    if (n > 0) {
      const size_t before = conn.buffer.size();
      conn.buffer.append(chunk, static_cast<size_t>(n));
      if (conn.headLength != 0) {
        conn.count(conn.buffer.size());
      } else if (headEnd(conn.buffer, before >= 3 ? before - 3 : 0) != std::string::npos) {
        // The head is in: the body is read only once its caller is known and counted against.
        return true;
      }
      continue;
    }
    return !(n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR));
  }
  return true;
}

void GatewayServer::startBody(Connection& conn) {
  const std::string head = conn.buffer.substr(0, conn.headLength);
  conn.request = requestHeadOf(head, conn.peer);
  conn.caller = _identify(conn.request);
  conn.count(0);
  conn.pool = BodyBudget::poolOf(conn.caller);
  conn.budgetKey = BodyBudget::keyOf(conn.caller);
  conn.bodyLimit = _bodyLimit ? std::min(_bodyLimit(conn.request, conn.caller), payload_max_length_) : payload_max_length_;
  const std::string& method = conn.request.method;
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
    if (bytes > conn.bodyLimit) {
      // Refused by its length alone, without taking a slot or keeping a byte; what the peer sends
      // is read away first (a slice at a time, within the body deadline), so that it reads the
      // answer rather than a reset connection.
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
    // Room for the whole body at once: growing the buffer step by step would copy it over and
    // over and hold up to twice its size. Untouched room costs no memory until the bytes come
    // (where the system refuses to promise it, the buffer grows as before).
    try {
      conn.buffer.reserve(conn.bodyEnd);
      withoutLargePages(conn.buffer);
    } catch (const std::bad_alloc&) {
    }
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
      // A body whose caller has buffered its share waits (its deadline runs on).
      const bool held = conn->headLength != 0 && conn->held();
      // A held body is still watched for its peer going away, so that its bytes stop counting
      // against the caller's share at once rather than at its deadline.
      polled.push_back(pollfd{conn->sock, static_cast<short>(held ? POLLRDHUP : POLLIN), 0});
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
      if (polled[i + 1].events == POLLRDHUP) {
        closed = (revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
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
      const bool overlong = conn->headLength != 0 && conn->body == Connection::Body::Chunked &&
                            conn->buffer.size() > conn->headLength + conn->bodyLimit;
      if ((ready && conn->body == Connection::Body::TooLarge) || overlong) {
        refuse(conn->sock, 413);
      } else if (ready) {
        complete.push_back(std::move(conn));
      } else if (closed || (conn->headLength == 0 && conn->buffer.size() > kMaxHeadBytes) ||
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
  CallerSlots::shared().admit(conn->caller, [this, conn](CallerSlots::Slot slot, int status) {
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
  conn->scanned = 0;
  conn->headLength = 0;
  conn->body = Connection::Body::None;
  conn->lastChunk = false;
  conn->expectAnswered = false;
  stream.startRequest();
  bool closed = false;
  const bool ok = process_request(stream, conn->remaining <= 1, closed, nullptr);
  slot = CallerSlots::Slot();
  conn->count(0);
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
