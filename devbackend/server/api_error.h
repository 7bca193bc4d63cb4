#pragma once

#include <httplib.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace kivelo {

class DbError;

// An error answer in the REST layer's shape: HTTP status plus {"code","message","details","hint"}.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string code, const std::string& message, std::optional<std::string> details = {},
           std::optional<std::string> hint = {});

  // Maps a database error to the status the REST layer answers with. `signedIn` decides between
  // 401 and 403 for permission errors.
  static ApiError fromDb(const DbError& error, bool signedIn);

  int status() const { return _status; }
  const std::string& code() const { return _code; }
  std::string body() const;
  void send(httplib::Response& res) const;

 private:
  int _status;
  std::string _code;
  std::optional<std::string> _details;
  std::optional<std::string> _hint;
};

// A failure the test controls injected for this request once its body was read (test mode only).
std::optional<ApiError> injectedFailureFor(const httplib::Request& req);

// Runs a handler and turns anything it throws into an error answer; the server never answers
// a malformed request with a crash.
template <typename Handler>
auto guarded(Handler handler) {
  return [handler](const httplib::Request& req, httplib::Response& res) {
    if (const auto injected = injectedFailureFor(req)) {
      injected->send(res);
      return;
    }
    try {
      handler(req, res);
    } catch (const ApiError& error) {
      error.send(res);
    } catch (const std::exception& error) {
      ApiError(500, "PGRST000", "Internal error", error.what()).send(res);
    }
  };
}

}  // namespace kivelo
