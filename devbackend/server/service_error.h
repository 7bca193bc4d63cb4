#pragma once

#include <httplib.h>

#include <stdexcept>
#include <string>

#include "api_error.h"

namespace kivelo {

// An error answer of one of the stand-in's services other than REST, each in the shape its hosted
// counterpart uses: auth {"code","error_code","msg"} (or {"code","message"} for a client that asks
// for the newer API version), storage {"statusCode","error","message"} (HTTP 400 for every client
// error, as the hosted storage answers), media worker {"error","code"}.
class ServiceError : public std::runtime_error {
 public:
  enum class Shape { Auth, AuthVersioned, Storage, Worker };

  ServiceError(int status, std::string code, const std::string& message);

  int status() const { return _status; }
  const std::string& code() const { return _code; }
  void send(Shape shape, httplib::Response& res) const;

 private:
  int _status;
  std::string _code;
};

// Like guarded(), for a service with its own error shape: anything the handler throws becomes an
// answer in that shape (database errors keep the status the REST layer would give them).
template <typename Handler>
auto serviced(ServiceError::Shape shape, Handler handler) {
  return [shape, handler](const httplib::Request& req, httplib::Response& res) {
    if (const auto injected = injectedFailureFor(req)) {
      injected->send(res);
      return;
    }
    try {
      handler(req, res);
    } catch (const ServiceError& error) {
      error.send(shape, res);
    } catch (const ApiError& error) {
      ServiceError(error.status(), error.code(), error.what()).send(shape, res);
    } catch (const std::exception& error) {
      ServiceError(500, "unexpected_failure", error.what()).send(shape, res);
    }
  };
}

}  // namespace kivelo
