#include "gateway_server.h"

#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <utility>

namespace kivelo {

namespace {

// The slot of the request this worker serves, from admission until its answer is ready.
thread_local std::optional<CallerSlots::Slot> servedSlot;

void refuse(httplib::Response& res, int status) {
  std::string body = R"({"code":"PGRST000","message":"Too many requests are waiting; try again shortly.","details":null,"hint":null})";
  if (status == 504) {
    body = R"({"code":"PGRST003","message":"Timed out acquiring connection from connection pool.","details":null,"hint":null})";
  } else if (status == 413) {
    body = R"({"code":"PGRST413","message":"Request body too large","details":null,"hint":null})";
  }
  res.status = status;
  // A refused body is not read: the connection cannot carry another request.
  res.set_header(status == 413 ? "Connection" : "Retry-After", status == 413 ? "close" : "1");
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
  // Called once the answer is ready, before it is written to nginx (which takes it at once).
  set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    servedSlot.reset();
    if (_answered) _answered(req, res);
  });
}

void GatewayServer::widenBacklog() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

}  // namespace kivelo
