#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>

#include "caller_slots.h"

namespace kivelo {

// The HTTP server of the stand-in, behind nginx (scripts/backend). nginx takes the callers'
// connections: it reads each request's head and body whole (refusing what no route takes), and
// reads each answer as fast as the gateway writes it, so a request reaches the gateway complete
// and a worker here is never held by a slow or hostile caller's network.
//
// What needs to know the caller stays here. Before a request's body is read from nginx, its caller
// is identified (who sends it, and from which address nginx took it) and its body's announced
// length checked against the largest its route takes for that caller (413 otherwise); then the
// request waits for a slot of CallerSlots, and holds it until its answer is ready.
class GatewayServer : public httplib::Server {
 public:
  // The REST layer's `Range: 0-24` (rows) under the name nginx gives it (scripts/backend).
  static constexpr const char* kItemRangeHeader = "X-Kivelo-Item-Range";
  // Enough for every request that may hold or wait for a slot (CallerSlots::kTotal, kSignIn,
  // kWaiters) and the connections nginx keeps open between requests, with room to spare for the
  // service key's and the refusals.
  static constexpr std::size_t kWorkers = 512;

  // What admission looks at: the request's method, path, credentials, `token` query parameter
  // (signed URLs) and the address nginx took it from.
  struct RequestHead {
    std::string method;
    std::string path;
    std::string apikey;
    std::string authorization;
    std::string token;
    std::string peer;
  };
  using Identify = std::function<CallerSlots::Caller(const RequestHead& head)>;
  // The largest body a request may send, by its route and caller.
  using BodyLimit = std::function<std::size_t(const RequestHead& head, const CallerSlots::Caller& caller)>;

  GatewayServer(Identify identify, BodyLimit bodyLimit);

  // Called once a request has its slot, before its route (the tests' injected delays and faults).
  void setAdmittedHandler(HandlerWithResponse handler) { _admitted = std::move(handler); }
  // Called with every answer just before it is written to nginx (the tests' lost answers).
  void setAnsweredHandler(Handler handler) { _answered = std::move(handler); }

  // After bind_to_port: lets the kernel queue a burst of new connections (the HTTP library asks
  // for 5).
  void widenBacklog();

 private:
  Identify _identify;
  BodyLimit _bodyLimit;
  HandlerWithResponse _admitted;
  Handler _answered;
};

}  // namespace kivelo
