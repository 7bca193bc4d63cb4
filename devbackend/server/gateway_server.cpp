#include "gateway_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <utility>

namespace kivelo {

namespace {

// The slot of the request this worker serves, from admission until its answer is ready.
thread_local std::optional<CallerSlots::Slot> servedSlot;

// A connection from nginx, read through one buffer from its first request to its last (the
// library's own reads each request through a fresh one, dropping whatever it had read ahead), and
// counting every byte handed to the library, so the end of each request's body is known.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
      : _sock(sock), _readTimeoutMs(readTimeoutMs), _writeTimeoutMs(writeTimeoutMs) {}

  bool is_readable() const override { return buffered() || waitFor(POLLIN, _readTimeoutMs); }
  bool is_writable() const override { return waitFor(POLLOUT, _writeTimeoutMs); }

  ssize_t read(char* ptr, size_t size) override {
    if (!buffered()) {
      if (!waitFor(POLLIN, _readTimeoutMs)) return -1;
      // A large read goes straight into the caller's memory (a body), past the buffer.
      if (size >= _buffer.size()) {
        const ssize_t n = receive(ptr, size);
        if (n > 0) _consumed += std::uint64_t(n);
        return n;
      }
      const ssize_t n = receive(_buffer.data(), _buffer.size());
      if (n <= 0) return n;
      _begin = 0;
      _end = std::size_t(n);
    }
    const std::size_t n = std::min(size, _end - _begin);
    std::memcpy(ptr, _buffer.data() + _begin, n);
    _begin += n;
    _consumed += n;
    return ssize_t(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n = 0;
    do {
      n = ::send(_sock, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(false, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(true, ip, port); }
  socket_t socket() const override { return _sock; }

  bool buffered() const { return _begin < _end; }
  // Bytes of the connection the library has read so far.
  std::uint64_t consumed() const { return _consumed; }

  // Ends the connection after an answer whose request's body was not read whole: the answer goes
  // out with the end of the stream, and the unread bytes are taken and dropped for a moment (closed
  // on them, the connection would be reset, and nginx might lose the answer).
  void drain() {
    ::shutdown(_sock, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!waitFor(POLLIN, 100)) continue;
      if (receive(_buffer.data(), _buffer.size()) <= 0) break;
    }
    _begin = _end = 0;
  }

  // Waits for the next request's first bytes, up to `seconds`, giving up once the server stops.
  bool awaitRequest(time_t seconds, const std::atomic<socket_t>& listening) const {
    if (buffered()) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (listening != INVALID_SOCKET && std::chrono::steady_clock::now() < deadline) {
      if (waitFor(POLLIN, 100)) return true;
    }
    return false;
  }

 private:
  bool waitFor(short events, int timeoutMs) const {
    pollfd p{_sock, events, 0};
    int n = 0;
    do {
      n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
  }

  ssize_t receive(char* into, size_t size) const {
    ssize_t n = 0;
    do {
      n = ::recv(_sock, into, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void addressOf(bool local, std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int got = local ? ::getsockname(_sock, reinterpret_cast<sockaddr*>(&address), &length)
                          : ::getpeername(_sock, reinterpret_cast<sockaddr*>(&address), &length);
    if (got != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
      const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
      ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
      port = ntohs(in->sin6_port);
    }
    ip = text;
  }

  socket_t _sock;
  int _readTimeoutMs;
  int _writeTimeoutMs;
  std::array<char, 4096> _buffer{};
  std::size_t _begin = 0;
  std::size_t _end = 0;
  std::uint64_t _consumed = 0;
};

// How the request this worker reads is framed: where its head ended and how long its body is.
struct Framing {
  bool headRead = false;
  std::uint64_t headEnd = 0;
  std::uint64_t length = 0;
  bool lengthValid = true;
  bool chunked = false;
  // Its answer ends the connection.
  bool close = false;
};
thread_local Framing* servedFraming = nullptr;
thread_local const ConnectionStream* servedStream = nullptr;

// Whether the library has read the served request's body whole and no further. A chunked body's
// end is not counted: nginx never sends one (it passes every body with its length).
bool bodyConsumed() {
  if (servedFraming == nullptr || servedStream == nullptr) return true;
  const Framing& framing = *servedFraming;
  return framing.headRead && framing.lengthValid && !framing.chunked &&
         servedStream->consumed() == framing.headEnd + framing.length;
}

bool takesBody(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

void refuse(httplib::Response& res, int status) {
  std::string body = R"({"code":"PGRST000","message":"Too many requests are waiting; try again shortly.","details":null,"hint":null})";
  if (status == 504) {
    body = R"({"code":"PGRST003","message":"Timed out acquiring connection from connection pool.","details":null,"hint":null})";
  } else if (status == 413) {
    body = R"({"code":"PGRST413","message":"Request body too large","details":null,"hint":null})";
  } else if (status == 400) {
    body = R"({"code":"PGRST000","message":"A request body is taken only with POST, PUT, PATCH and DELETE, with its length.","details":null,"hint":null})";
  }
  res.status = status;
  // A refused body is not read: the connection cannot carry another request.
  if (status == 413 || status == 400) {
    res.set_header("Connection", "close");
  } else {
    res.set_header("Retry-After", "1");
  }
  res.set_content(body, "application/json; charset=utf-8");
}

GatewayServer::RequestHead requestHeadOf(const httplib::Request& req) {
  GatewayServer::RequestHead head;
  head.method = req.method;
  head.path = req.path;
  head.apikey = req.get_header_value("apikey");
  head.authorization = req.get_header_value("Authorization");
  head.token = req.get_param_value("token");
  // nginx names the caller's address; a request that did not come through it is the loopback's.
  head.peer = req.has_header("X-Real-IP") ? req.get_header_value("X-Real-IP") : req.remote_addr;
  return head;
}

// Waits for the caller's slot: admitted (0), or refused with 503 or 504.
std::pair<CallerSlots::Slot, int> admit(const CallerSlots::Caller& caller) {
  std::promise<std::pair<CallerSlots::Slot, int>> outcome;
  auto answer = outcome.get_future();
  CallerSlots::shared().admit(caller, [&outcome](CallerSlots::Slot slot, int status) {
    outcome.set_value({std::move(slot), status});
  });
  // A waiter whose time is up is refused by whichever waiting worker looks first.
  while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    CallerSlots::shared().expire(CallerSlots::Clock::now());
  }
  return answer.get();
}

}  // namespace

GatewayServer::GatewayServer(Identify identify, BodyLimit bodyLimit)
    : _identify(std::move(identify)), _bodyLimit(std::move(bodyLimit)) {
  new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  // nginx keeps its connections open between requests (for less than this) and opens new ones as
  // it needs them.
  set_keep_alive_max_count(1000000);
  // Answers go out as head and body in separate writes; without this, Nagle's algorithm and
  // nginx's delayed ACK hold every small answer back by ~40 ms.
  set_tcp_nodelay(true);
  set_keep_alive_timeout(120);
  // The library reads the head first and calls this before it reads the body.
  set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    servedSlot.reset();
    if (req.path == kBodyCheckPath) {
      checkBody(req, res);
      return HandlerResponse::Handled;
    }
    // A body the library would not read (on GET, HEAD, OPTIONS …), or one without a length, is
    // refused; nginx sends neither.
    if (req.has_header("Transfer-Encoding") ||
        (!takesBody(req.method) && std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > 0)) {
      refuse(res, 400);
      return HandlerResponse::Handled;
    }
    const RequestHead head = requestHeadOf(req);
    const CallerSlots::Caller caller = _identify(head);
    const std::string length = req.get_header_value("Content-Length");
    if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > _bodyLimit(head, caller)) {
      refuse(res, 413);
      return HandlerResponse::Handled;
    }
    auto [slot, status] = admit(caller);
    if (status != 0) {
      refuse(res, status);
      return HandlerResponse::Handled;
    }
    servedSlot.emplace(std::move(slot));
    return _admitted ? _admitted(req, res) : HandlerResponse::Unhandled;
  });
  // Called once the answer is ready, before it is written to nginx (which takes it at once). An
  // answer to a request whose body was not read whole ends the connection, and says so, so nginx
  // keeps no connection whose next bytes are that body's.
  set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    servedSlot.reset();
    if (_answered) _answered(req, res);
    if (!bodyConsumed()) {
      if (servedFraming != nullptr) servedFraming->close = true;
      if (res.get_header_value("Connection") != "close") res.set_header("Connection", "close");
    }
  });
}

void GatewayServer::checkBody(const httplib::Request& req, httplib::Response& res) const {
  RequestHead head;
  head.method = req.get_header_value("X-Original-Method");
  const std::string uri = req.get_header_value("X-Original-URI");
  head.path = uri.substr(0, uri.find('?'));
  if (const auto query = uri.find('?'); query != std::string::npos) {
    httplib::Params params;
    httplib::detail::parse_query_text(uri.substr(query + 1), params);
    if (const auto token = params.find("token"); token != params.end()) head.token = token->second;
  }
  head.path = httplib::detail::decode_url(head.path, false);
  head.apikey = req.get_header_value("apikey");
  head.authorization = req.get_header_value("Authorization");
  head.peer = req.get_header_value("X-Real-IP");
  const int refusal = _bodyCheck ? _bodyCheck(head, _identify(head), req.get_header_value("X-Body-Length")) : 0;
  if (refusal == 0) {
    res.status = 204;
    return;
  }
  res.status = 403;
  res.set_header(kBodyRefusalHeader, std::to_string(refusal));
}

bool GatewayServer::process_and_close_socket(socket_t sock) {
  const auto milliseconds = [](time_t sec, time_t usec) { return int(sec * 1000 + usec / 1000); };
  ConnectionStream stream(sock, milliseconds(read_timeout_sec_, read_timeout_usec_),
                          milliseconds(write_timeout_sec_, write_timeout_usec_));
  bool served = true;
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.awaitRequest(keep_alive_timeout_sec_, svr_sock_)) break;
    Framing framing;
    servedFraming = &framing;
    servedStream = &stream;
    bool closed = false;
    served = process_request(stream, left == 1, closed, [&framing, &stream](httplib::Request& req) {
      framing.headRead = true;
      framing.headEnd = stream.consumed();
      framing.chunked = req.has_header("Transfer-Encoding");
      if (req.has_header("Content-Length")) {
        const std::string length = req.get_header_value("Content-Length");
        char* end = nullptr;
        errno = 0;
        framing.length = std::strtoull(length.c_str(), &end, 10);
        framing.lengthValid = !length.empty() && *end == '\0' && errno == 0 &&
                              std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
      }
    });
    const bool consumed = bodyConsumed();
    servedFraming = nullptr;
    servedStream = nullptr;
    if (!consumed) {
      stream.drain();
      break;
    }
    if (!served || closed || framing.close) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

void GatewayServer::widenBacklog() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

}  // namespace kivelo
