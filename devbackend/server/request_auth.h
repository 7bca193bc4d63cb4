#pragma once

#include <httplib.h>

#include <QJsonObject>
#include <optional>
#include <string>

namespace kivelo {

class Jwt;

// Who sends a request: the database role its token grants and the token's claims.
// The `apikey` header must carry a key signed by the stand-in; `Authorization: Bearer <jwt>`
// (a session) takes precedence over it for the role.
class RequestAuth {
 public:
  static RequestAuth fromRequest(const httplib::Request& req, const Jwt& jwt);  // throws ApiError
  // The same from the two header values (empty when absent).
  static RequestAuth fromHeaders(const std::string& apikey, const std::string& authorization,
                                 const Jwt& jwt);  // throws ApiError
  // The stand-in's own work (test set-up, storage bookkeeping): bypasses row-level security.
  static RequestAuth service();
  // The token of an `Authorization: Bearer <token>` value (the scheme in any case); none for
  // another scheme or an empty token.
  static std::optional<std::string> bearerToken(const std::string& authorization);

  const std::string& role() const { return _role; }
  const QJsonObject& claims() const { return _claims; }
  std::string claimsJson() const;
  std::string userId() const;  // `sub`, empty for keys
  bool signedIn() const { return _role != "anon"; }

 private:
  std::string _role = "anon";
  QJsonObject _claims;
};

}  // namespace kivelo
