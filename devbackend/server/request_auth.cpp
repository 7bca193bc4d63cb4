/*
 * Turns the apikey and Authorization headers into a verified role and its claims. The key is
 * checked first and is needed even when a session token is sent; a bearer token then goes through
 * the same check. Bad credentials end in an ApiError with status 401, so a RequestAuth built from
 * headers holds one of the roles in knownRole.
 */
#include "request_auth.h"

#include <QJsonDocument>
#include <strings.h>

#include "api_error.h"
#include "jwt.h"

namespace kivelo {

namespace {

bool knownRole(const std::string& role) {
  return role == "anon" || role == "authenticated" || role == "service_role";
}

QJsonObject verifyOrThrow(const std::string& token, const Jwt& jwt) {
  Jwt::Failure failure = Jwt::Failure::None;
  auto claims = jwt.verify(token, &failure);
  if (!claims) {
    if (failure == Jwt::Failure::Expired) throw ApiError(401, "PGRST303", "JWT expired");
    throw ApiError(401, "PGRST301", failure == Jwt::Failure::BadSignature ? "JWSError JWSInvalidSignature"
                                                                          : "JWSError (CompactDecodeError)");
  }
  // A missing or non-string role claim becomes an empty string here, which knownRole rejects.
  const std::string role = claims->value("role").toString().toStdString();
  if (!knownRole(role)) throw ApiError(401, "PGRST301", "JWT role is not allowed", role);
  return *claims;
}

}  // namespace

RequestAuth RequestAuth::fromRequest(const httplib::Request& req, const Jwt& jwt) {
  return fromHeaders(req.get_header_value("apikey"), req.get_header_value("Authorization"), jwt);
}

RequestAuth RequestAuth::fromHeaders(const std::string& apikey, const std::string& authorization,
                                     const Jwt& jwt) {
  if (apikey.empty()) {
    throw ApiError(401, "PGRST301", "No API key found in request", std::nullopt,
                   "No `apikey` request header or url param was found.");
  }
  RequestAuth auth;
  auth._claims = verifyOrThrow(apikey, jwt);
  if (!authorization.empty()) {
    const auto token = bearerToken(authorization);
    if (!token) throw ApiError(401, "PGRST301", "Authorization header must be a Bearer token");
    // Replaces the key's claims whole; nothing is merged, so a claim found only in the key is
    // gone.
    auth._claims = verifyOrThrow(*token, jwt);
  }
  auth._role = auth._claims.value("role").toString().toStdString();
  return auth;
}

std::optional<std::string> RequestAuth::bearerToken(const std::string& authorization) {
  static constexpr char kPrefix[] = "Bearer ";
  // sizeof counts the terminating zero, so this is 7. A bare "Bearer " is thus refused as an empty
  // token, while "bearer abc" gives "abc".
  constexpr std::size_t kLength = sizeof kPrefix - 1;
  if (authorization.size() <= kLength || strncasecmp(authorization.c_str(), kPrefix, kLength) != 0) {
    return std::nullopt;
  }
  return authorization.substr(kLength);
}

RequestAuth RequestAuth::service() {
  RequestAuth auth;
  auth._role = "service_role";
  // The role goes into the claims too, so claimsJson agrees with role(); no token is verified on
  // this path.
  auth._claims = QJsonObject{{"role", "service_role"}};
  return auth;
}

std::string RequestAuth::claimsJson() const {
  return QJsonDocument(_claims).toJson(QJsonDocument::Compact).toStdString();
}

std::string RequestAuth::userId() const {
  return _claims.value("sub").toString().toStdString();
}

}  // namespace kivelo
