#pragma once

#include <httplib.h>

namespace kivelo {

// The HTTP server of the stand-in. It reads each connection itself so that the REST layer's
// `Range: 0-24` header (rows, not bytes) reaches the handlers: the HTTP library would refuse any
// Range that is not a byte range before routing. Such a header is handed on as
// `X-Kivelo-Item-Range`; byte ranges (`bytes=...`, e.g. for media) pass unchanged.
class GatewayServer : public httplib::Server {
 public:
  static constexpr const char* kItemRangeHeader = "X-Kivelo-Item-Range";

 private:
  bool process_and_close_socket(socket_t sock) override;
};

}  // namespace kivelo
