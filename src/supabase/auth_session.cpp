/*
 * Converts between a session and its JSON form. fromJson reads both a fresh answer and what toJson
 * wrote; the stored form carries the absolute expiry, so loading it later does not lengthen the
 * session. No partial session is ever returned.
 */
#include "supabase/auth_session.h"

#include <algorithm>
#include <cmath>

namespace kivelo {

AuthSession::AuthSession(QString accessToken, QString refreshToken, QString tokenType, qint64 expiresAt,
                         AuthUser user)
    : _accessToken(std::move(accessToken)),
      _refreshToken(std::move(refreshToken)),
      _tokenType(std::move(tokenType)),
      _expiresAt(expiresAt),
      _user(std::move(user)) {}

std::optional<AuthSession> AuthSession::fromJson(const QJsonObject& json, const QDateTime& now) {
    const auto accessToken = json.value(QLatin1StringView("access_token"));
    const auto refreshToken = json.value(QLatin1StringView("refresh_token"));
    if (!accessToken.isString() || accessToken.toString().isEmpty() || !refreshToken.isString() ||
        refreshToken.toString().isEmpty()) {
        return std::nullopt;
    }
    // The server's numbers are clamped to the epoch .. year 9999, so the arithmetic on the expiry
    // (here and when the renewal is scheduled) cannot overflow.
    double expiry = 0;
    const auto absolute = json.value(QLatin1StringView("expires_at"));
    const auto relative = json.value(QLatin1StringView("expires_in"));
    // The absolute time wins when both are given. Otherwise a now of 1000 and an expires_in of
    // 3600 give 4600.
    if (absolute.isDouble()) {
        expiry = absolute.toDouble();
    } else if (relative.isDouble()) {
        expiry = static_cast<double>(now.toSecsSinceEpoch()) + relative.toDouble();
    } else {
        return std::nullopt;
    }
    // Clamped while still a double, because casting one out of range to an integer is undefined.
    // Positive infinity becomes the latest expiry; NaN and negative infinity become 0, long
    // expired.
    const qint64 expiresAt = std::isfinite(expiry)
                                 ? static_cast<qint64>(std::clamp(expiry, 0.0, static_cast<double>(kLatestExpiry)))
                                 : (expiry > 0 ? kLatestExpiry : 0);
    // A missing user reads as an empty object, which has no id and so is refused below.
    auto user = AuthUser::fromJson(json.value(QLatin1StringView("user")).toObject());
    if (!user.has_value()) {
        return std::nullopt;
    }
    const auto tokenType = json.value(QLatin1StringView("token_type")).toString(QStringLiteral("bearer"));
    return AuthSession(accessToken.toString(), refreshToken.toString(), tokenType, expiresAt, std::move(*user));
}

QJsonObject AuthSession::toJson() const {
    return {
        {QStringLiteral("access_token"), _accessToken},
        {QStringLiteral("refresh_token"), _refreshToken},
        {QStringLiteral("token_type"), _tokenType},
        {QStringLiteral("expires_at"), _expiresAt},
        {QStringLiteral("user"), _user.toJson()},
    };
}

bool AuthSession::expiresWithin(const QDateTime& now, std::chrono::seconds margin) const {
    // The boundary counts as expired: with an expiry of 4600 and a margin of 60, this turns true
    // at 4540.
    return now.toSecsSinceEpoch() + margin.count() >= _expiresAt;
}

}  // namespace kivelo
