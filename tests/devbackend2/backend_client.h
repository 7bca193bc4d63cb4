#pragma once

#include <httplib.h>

#include <QJsonObject>
#include <optional>
#include <string>

namespace kivelo {

// Talks to the running stand-in (URL and keys from the environment scripts/backend writes) the way
// the desktop client and a browser would.
class BackendClient {
 public:
  // False when no stand-in was started for this test run.
  static bool available();

  BackendClient();

  httplib::Client& http() { return _http; }
  const std::string& anonKey() const { return _anonKey; }
  const std::string& serviceKey() const { return _serviceKey; }
  const std::string& pgUri() const { return _pgUri; }
  // `apikey` plus, when given, `Authorization: Bearer <token>`.
  httplib::Headers headers(const std::string& bearer = {}) const;

  struct Answer {
    int status = 0;
    QJsonObject json;
    std::string body;
    httplib::Headers headers;
    // Storage answers client errors with 400 and the code it means in the body's `statusCode`.
    int storageStatus() const {
      return status == 400 && json.contains("statusCode") ? json.value("statusCode").toString().toInt() : status;
    }
  };
  Answer send(const std::string& method, const std::string& path, const httplib::Headers& headers,
              const std::string& body = {}, const std::string& contentType = "application/json");
  Answer postJson(const std::string& path, const QJsonObject& body, const httplib::Headers& headers);
  // A /test/v1/ control; fails the current test unless it answers 2xx.
  bool control(const std::string& path, const QJsonObject& body, const std::string& method = "POST");

  // RFC 7636 helpers: a random verifier and its S256 challenge.
  static std::string newVerifier();
  static std::string challengeOf(const std::string& verifier);

  // The browser part of a sign-in: opens the authorize page and answers with its status and HTML.
  Answer openAuthorize(const std::string& challenge, const std::string& redirectTo = "kivelo://auth-callback",
                       const std::string& provider = "google");
  // Picks `email` on an authorize page (or cancels when empty); the Location the browser is sent to.
  std::string choose(const std::string& page, const std::string& email);
  // Exchanges a code at the token endpoint.
  Answer exchange(const std::string& code, const std::string& verifier);
  // The whole browser sign-in for a demo account: authorize page, account, callback URL, token.
  // Returns the session JSON (empty when a step failed, with a QtTest failure recorded).
  QJsonObject signIn(const std::string& email);

  static std::string queryValue(const std::string& url, const std::string& name);
  static QJsonObject jwtClaims(const std::string& token);

 private:
  httplib::Client _http;
  std::string _anonKey;
  std::string _serviceKey;
  std::string _pgUri;
};

}  // namespace kivelo
