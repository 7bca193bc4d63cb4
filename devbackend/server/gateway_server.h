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
// Slow, stalled or numerous clients cannot starve the others. One reader thread collects every
// request head (and waits on idle kept-alive connections) without holding a worker: a head must
// arrive in full within kHeadDeadline, an idle connection is closed after the keep-alive time-out,
// at most kPendingPerPeer connections of one address and kPending in all wait for their heads (the
// oldest of that address goes first). A complete head is admitted by CallerSlots (who sends it and
// from where) before its body is read; only then does one of kWorkers workers serve it, with the
// body due within kBodyDeadline.
class GatewayServer : public httplib::Server {
 public:
  static constexpr const char* kItemRangeHeader = "X-Kivelo-Item-Range";
  static constexpr std::chrono::seconds kHeadDeadline{10};
  static constexpr std::chrono::seconds kBodyDeadline{120};
  static constexpr std::size_t kWorkers = 128;
  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;
  static constexpr std::size_t kPendingPerPeer = 512;
  static constexpr std::size_t kPending = 4096;

  // Who sends a request, from its `apikey` and `Authorization` headers and the peer's address.
  using Identify = std::function<CallerSlots::Caller(const std::string& apikey, const std::string& authorization,
                                                     const std::string& peer)>;

  explicit GatewayServer(Identify identify);
  ~GatewayServer() override;

  // After bind_to_port: lets the kernel queue a burst of new connections (the HTTP library asks
  // for 5; a burst beyond that waits for the peers' retransmissions, seconds).
  void widenBacklog();

  struct Connection;

 private:
  class Workers;

  bool process_and_close_socket(socket_t sock) override;

  void readHeads();
  void handOver(std::shared_ptr<Connection> conn);
  void admit(const std::shared_ptr<Connection>& conn);
  void serve(const std::shared_ptr<Connection>& conn, CallerSlots::Slot slot);
  bool dispatch(std::function<void()> task);

  Identify _identify;
  std::mutex _workersMutex;
  Workers* _workers = nullptr;

  std::mutex _incomingMutex;
  std::vector<std::shared_ptr<Connection>> _incoming;
  int _wake[2] = {-1, -1};
  std::atomic<bool> _stopping{false};
  std::thread _reader;
};

}  // namespace kivelo
