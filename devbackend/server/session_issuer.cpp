/*
 * Builds the JSON session for a signed-in account and generates random tokens. The caller supplies
 * the refresh token; nothing is stored here.
 */
#include "session_issuer.h"

#include <openssl/rand.h>

#include <QDateTime>
#include <QUuid>
#include <stdexcept>

#include "jwt.h"

namespace kivelo {

QJsonObject SessionIssuer::issue(const Jwt& jwt, const std::string& userId, const std::string& email,
                                 const std::string& refreshToken) {
  // One clock reading feeds every time field, so the signed claims and the plain answer agree: an
  // iat of 1000 gives 4600 for both exp and expires_at.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const qint64 expiresAt = now + kLifetimeSeconds;
  const QString id = QString::fromStdString(userId);
  const QString mail = QString::fromStdString(email);
  // Each call creates a fresh session_id, so two sessions for the same account carry different
  // ones.
  const QJsonObject claims{{"aud", "authenticated"},
                           {"sub", id},
                           {"email", mail},
                           {"role", "authenticated"},
                           {"iat", now},
                           {"exp", expiresAt},
                           {"session_id", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
  const QJsonObject user{{"id", id},
                         {"aud", "authenticated"},
                         {"role", "authenticated"},
                         {"email", mail}};
  return QJsonObject{{"access_token", QString::fromStdString(jwt.sign(claims))},
                     {"token_type", "bearer"},
                     {"expires_in", kLifetimeSeconds},
                     {"expires_at", expiresAt},
                     {"refresh_token", QString::fromStdString(refreshToken)},
                     {"user", user}};
}

// The 24 bytes are 192 random bits; being a multiple of three, they encode to 32 base64url
// characters with no padding needed. RAND_bytes reports success only with 1, and throwing
// otherwise keeps an unfilled buffer from becoming a token.
std::string SessionIssuer::randomToken() {
  unsigned char bytes[24];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
  return Jwt::base64Url(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

}  // namespace kivelo
