/*
 * Signs JSON claims into HS256 tokens and checks tokens against the same secret. Signing joins the
 * base64url header and claims with a dot and appends the HMAC-SHA256 of that text. Verification
 * goes the other way, and reads the claims only after the signature has matched. The secret is the
 * only state and is set once, in the constructor.
 */
#include "jwt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>

namespace kivelo {

namespace {

constexpr auto kB64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Gives nothing for characters outside the base64url alphabet, for broken JSON and for JSON that
// is not an object.
std::optional<QJsonObject> decodeJsonPart(const std::string& part) {
  const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(part),
                                                      kB64Url | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  QJsonParseError error{};
  const auto doc = QJsonDocument::fromJson(*decoded, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

}  // namespace

Jwt::Jwt(std::string secret) : _secret(std::move(secret)) {}

std::string Jwt::base64Url(const std::string& bytes) {
  return QByteArray::fromStdString(bytes).toBase64(kB64Url).toStdString();
}

std::string Jwt::hmac(const std::string& data) const {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), _secret.data(), static_cast<int>(_secret.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length);
  // The raw 32 bytes, which may include zeros, hence the explicit length.
  return std::string(reinterpret_cast<const char*>(out), length);
}

std::string Jwt::sign(const QJsonObject& claims) const {
  const std::string header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
  const std::string payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact).toStdString());
  const std::string signingInput = header + "." + payload;
  return signingInput + "." + base64Url(hmac(signingInput));
}

std::optional<QJsonObject> Jwt::verify(const std::string& token, Failure* failure) const {
  auto fail = [&](Failure f) -> std::optional<QJsonObject> {
    if (failure != nullptr) *failure = f;
    return std::nullopt;
  };
  const auto first = token.find('.');
  const auto second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
  // Exactly two dots are required: "a.b" and "a.b.c.d" are both malformed.
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
    return fail(Failure::Malformed);
  }
  const auto header = decodeJsonPart(token.substr(0, first));
  // The algorithm is fixed here, so a token cannot choose another one, such as "none", through its
  // header.
  if (!header || header->value("alg").toString() != "HS256") return fail(Failure::Malformed);

  // Computed over the encoded text as received; serialising the JSON again could change its bytes.
  const std::string expected = base64Url(hmac(token.substr(0, second)));
  const std::string given = token.substr(second + 1);
  // CRYPTO_memcmp takes the same time wherever the bytes differ, but it needs equal lengths, so
  // the sizes are compared first.
  if (expected.size() != given.size() || CRYPTO_memcmp(expected.data(), given.data(), given.size()) != 0) {
    return fail(Failure::BadSignature);
  }
  auto claims = decodeJsonPart(token.substr(first + 1, second - first - 1));
  if (!claims) return fail(Failure::Malformed);
  // A token without exp does not expire. With exp 1000 it passes at second 999 and fails at 1000;
  // an exp that is not a number is reported as expired.
  if (claims->contains("exp")) {
    const auto exp = claims->value("exp");
    if (!exp.isDouble() || exp.toDouble() <= static_cast<double>(QDateTime::currentSecsSinceEpoch())) {
      return fail(Failure::Expired);
    }
  }
  if (failure != nullptr) *failure = Failure::None;
  return claims;
}

}  // namespace kivelo
