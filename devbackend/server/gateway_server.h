#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace kivelo {

// The HTTP server of the stand-in. It reads each connection itself so that the REST layer's
// `Range: 0-24` header (rows, not bytes) reaches the handlers: the HTTP library would refuse any
// Range that is not a byte range before routing. Such a header is handed on as
// `X-Kivelo-Item-Range`; byte ranges (`bytes=...`, e.g. for media) pass unchanged.
//
// Slow or stalled clients cannot starve the others: a request head must arrive in full within
// kHeadDeadline and a body within kBodyDeadline (each read also within the read timeout), and
// kWorkers connections are served at once.
class GatewayServer : public httplib::Server {
 public:
  static constexpr const char* kItemRangeHeader = "X-Kivelo-Item-Range";
  static constexpr std::chrono::seconds kHeadDeadline{10};
  static constexpr std::chrono::seconds kBodyDeadline{120};
  static constexpr std::size_t kWorkers = 128;

  GatewayServer();

 private:
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace kivelo
