#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "caller_slots.h"

namespace kivelo {

// The HTTP server of the stand-in. It reads each connection itself so that the REST layer's
// `Range: 0-24` header (rows, not bytes) reaches the handlers: the HTTP library would refuse any
// Range that is not a byte range before routing. Such a header is handed on as
// `X-Kivelo-Item-Range`; byte ranges (`bytes=...`, e.g. for media) pass unchanged.
//
// Slow, stalled, large or numerous requests cannot starve the others. One reader thread collects
// every request head and body (and waits on idle kept-alive connections) without holding a worker
// or a slot: a head must arrive in full within the head deadline, the body (its length or chunks
// as the head announces them) within the body deadline after it, an idle connection is closed
// after the keep-alive time-out, and at most kPendingPerPeer connections of one address and
// kPending in all wait for their requests (the oldest of that address goes first).
//
// Once a head is in, its caller is known (who sends it, where from and to which endpoint), and
// with it the largest body its route takes: a longer `Content-Length` is refused (413) before a
// byte of the body is read. Bodies are read at most kReadSlice bytes per connection at a time, so
// a fast sender never keeps the reader from the others' heads. What is buffered is counted
// against the caller, in pools that do not take from one another: each signed-in account's share
// is kBufferedPerAccount and all of theirs kBufferedAccounts; callers without a session (the
// public key or no key) kBufferedPerAddress per address and kBufferedKeyless together; the token
// endpoint kBufferedSignInPerAddress per address and kBufferedSignIn together. A connection is not
// read further while the caller's other bodies (or its pool's) hold their share, until room frees
// (its body deadline runs on), so a pool holds at most its share and one body more; a body stays
// counted until its request has been served.
//
// A complete request is admitted by CallerSlots; only then does one of kWorkers workers serve it.
// Its answer must keep reaching the peer: within each write deadline at least kMinWriteRate
// bytes per second of it (or the rest of it), or the peer is cut off and the slot freed. A peer
// reading slowly on purpose holds its slot no longer than that, an honest slow download goes on.
class GatewayServer : public httplib::Server {
 public:
  static constexpr const char* kItemRangeHeader = "X-Kivelo-Item-Range";
  static constexpr std::size_t kWorkers = 128;
  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;
  static constexpr std::size_t kPendingPerPeer = 512;
  static constexpr std::size_t kPending = 4096;
  static constexpr std::size_t kReadSlice = 256u * 1024u;
  static constexpr std::size_t kBufferedPerAccount = 64u * 1024u * 1024u;
  static constexpr std::size_t kBufferedAccounts = 128u * 1024u * 1024u;
  static constexpr std::size_t kBufferedPerAddress = 8u * 1024u * 1024u;
  static constexpr std::size_t kBufferedKeyless = 32u * 1024u * 1024u;
  static constexpr std::size_t kBufferedSignInPerAddress = 1024u * 1024u;
  static constexpr std::size_t kBufferedSignIn = 16u * 1024u * 1024u;
  static constexpr std::size_t kMinWriteRate = 64u * 1024u;  // bytes per second

  struct Deadlines {
    std::chrono::milliseconds head{10000};
    std::chrono::milliseconds body{30000};
    std::chrono::milliseconds write{60000};
  };

  // What admission looks at: the request line's method and path (without the query), the
  // credentials and the peer's address.
  struct RequestHead {
    std::string method;
    std::string path;
    std::string apikey;
    std::string authorization;
    std::string token;  // the `token` query parameter (signed URLs)
    std::string peer;
  };
  using Identify = std::function<CallerSlots::Caller(const RequestHead& head)>;
  // The largest body a request may send, by its route and caller.
  using BodyLimit = std::function<std::size_t(const RequestHead& head, const CallerSlots::Caller& caller)>;

  // Without a body limit, every route takes the library's payload limit.
  explicit GatewayServer(Identify identify, BodyLimit bodyLimit = {});
  ~GatewayServer() override;

  // After bind_to_port: lets the kernel queue a burst of new connections (the HTTP library asks
  // for 5; a burst beyond that waits for the peers' retransmissions, seconds).
  void widenBacklog();

  // The deadlines of requests that start from now on (tests shorten them).
  Deadlines deadlines() const;
  void setDeadlines(const Deadlines& deadlines);

  struct Connection;
  struct BodyBudget;

 private:
  class Workers;

  bool process_and_close_socket(socket_t sock) override;

  void readHeads();
  void handOver(std::shared_ptr<Connection> conn);
  void admit(const std::shared_ptr<Connection>& conn);
  void serve(const std::shared_ptr<Connection>& conn, CallerSlots::Slot slot);
  bool dispatch(std::function<void()> task);
  // Reads what a pending connection sent; false when the peer closed it.
  bool receive(Connection& conn);
  // The head has just arrived: who sends it, how its body's end is found (or that it is refused).
  void startBody(Connection& conn);

  Identify _identify;
  BodyLimit _bodyLimit;
  std::atomic<long long> _headMs{Deadlines{}.head.count()};
  std::atomic<long long> _bodyMs{Deadlines{}.body.count()};
  std::atomic<long long> _writeMs{Deadlines{}.write.count()};
  std::shared_ptr<BodyBudget> _budget;
  std::mutex _workersMutex;
  Workers* _workers = nullptr;

  std::mutex _incomingMutex;
  std::vector<std::shared_ptr<Connection>> _incoming;
  int _wake[2] = {-1, -1};
  std::atomic<bool> _stopping{false};
  std::thread _reader;
};

}  // namespace kivelo
