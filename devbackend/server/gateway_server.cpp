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
  ItemRangeStream(int sock, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec)
      : _sock(sock), _readSec(readSec), _readUsec(readUsec), _writeSec(writeSec), _writeUsec(writeUsec) {}

  // A new request begins: its head and then its body must arrive before their deadlines.
  void startRequest() {
    _inHead = true;
    _deadline = Clock::now() + GatewayServer::kHeadDeadline;
  }
  bool hasBuffered() const { return _pos < _buffer.size() || _linePos < _line.size(); }
  // The request's deadline has passed: the connection is not worth keeping.
  bool expired() const { return Clock::now() >= _deadline; }

  bool is_readable() const override { return hasBuffered() || waitFor(_sock, POLLIN, _readSec, _readUsec); }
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

}  // namespace

GatewayServer::GatewayServer() {
  new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
}

bool GatewayServer::process_and_close_socket(socket_t sock) {
  // Answers go out as head and body in separate writes; without this, Nagle's algorithm and the
  // peer's delayed ACK hold every small answer back by ~40 ms.
  const int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ItemRangeStream stream(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                         write_timeout_usec_);
  bool ok = false;
  for (size_t remaining = keep_alive_max_count_; remaining > 0 && svr_sock_ != INVALID_SOCKET; --remaining) {
    // Wait for the next request of a kept-alive connection in short steps, so stop() is prompt.
    bool readable = stream.hasBuffered();
    for (time_t waited = 0; !readable && waited < keep_alive_timeout_sec_ * 10 && svr_sock_ != INVALID_SOCKET;
         ++waited) {
      readable = waitFor(sock, POLLIN, 0, 100000);
    }
    if (!readable) break;
    stream.startRequest();
    bool closed = false;
    ok = process_request(stream, remaining == 1, closed, nullptr);
    if (!ok || closed || stream.expired()) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace kivelo
