#pragma once

#include "supabase/auth_user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace kivelo {

// A signed-in session: the tokens, when the access token expires, and the account.
class AuthSession {
public:
    // The latest expiry kept (9999-12-31T23:59:59Z); later or negative values are clamped.
    static constexpr qint64 kLatestExpiry = 253402300799;

    // Reads the token endpoint's answer or the stored form. `now` turns a relative `expires_in`
    // into a time. Nothing when a token, the expiry or the account is missing.
    static std::optional<AuthSession> fromJson(const QJsonObject& json, const QDateTime& now);
    // The stored form.
    QJsonObject toJson() const;

    QString accessToken() const { return _accessToken; }
    QString refreshToken() const { return _refreshToken; }
    QString tokenType() const { return _tokenType; }
    // Seconds since the epoch at which the access token stops being accepted.
    qint64 expiresAt() const { return _expiresAt; }
    const AuthUser& user() const { return _user; }

    // True when the access token has expired by `now` plus `margin`.
    bool expiresWithin(const QDateTime& now, std::chrono::seconds margin) const;

private:
    AuthSession(QString accessToken, QString refreshToken, QString tokenType, qint64 expiresAt, AuthUser user);

    QString _accessToken;
    QString _refreshToken;
    QString _tokenType;
    qint64 _expiresAt;
    AuthUser _user;
};

}  // namespace kivelo
