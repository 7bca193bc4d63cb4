#pragma once

#include <QJsonObject>
#include <optional>
#include <string>

namespace kivelo {

// HS256 JSON Web Tokens: the stand-in signs sessions and API keys with one secret and accepts
// only tokens signed with it.
class Jwt {
 public:
  explicit Jwt(std::string secret);

  std::string sign(const QJsonObject& claims) const;

  enum class Failure { None, Malformed, BadSignature, Expired };
  // The claims of a well-formed, correctly signed, unexpired token; `failure` says why not.
  std::optional<QJsonObject> verify(const std::string& token, Failure* failure = nullptr) const;

  static std::string base64Url(const std::string& bytes);

 private:
  std::string hmac(const std::string& data) const;

  std::string _secret;
};

}  // namespace kivelo
