#pragma once

#include <QJsonObject>
#include <string>

namespace kivelo {

class Jwt;

// Builds the session answer of the auth service's token endpoint for one account:
// {access_token, token_type, expires_in, expires_at, refresh_token, user{id, email, ...}}.
class SessionIssuer {
 public:
  static constexpr int kLifetimeSeconds = 3600;

  static QJsonObject issue(const Jwt& jwt, const std::string& userId, const std::string& email,
                           const std::string& refreshToken);
  // An unguessable token for refresh tokens, codes and similar one-time values.
  static std::string randomToken();
};

}  // namespace kivelo
