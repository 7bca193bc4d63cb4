#include "supabase/auth_session.h"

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
    qint64 expiresAt = 0;
    const auto absolute = json.value(QLatin1StringView("expires_at"));
    const auto relative = json.value(QLatin1StringView("expires_in"));
    if (absolute.isDouble()) {
        expiresAt = absolute.toInteger();
    } else if (relative.isDouble()) {
        expiresAt = now.toSecsSinceEpoch() + relative.toInteger();
    } else {
        return std::nullopt;
    }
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
    return now.toSecsSinceEpoch() + margin.count() >= _expiresAt;
}

}  // namespace kivelo
