#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// The signed-in account as the auth service describes it.
class AuthUser {
public:
    // Nothing when `json` has no text `id`.
    static std::optional<AuthUser> fromJson(const QJsonObject& json);

    QString id() const { return _json.value(QLatin1StringView("id")).toString(); }
    // The e-mail address; empty when the account has none.
    QString email() const { return _json.value(QLatin1StringView("email")).toString(); }
    QJsonObject toJson() const { return _json; }

private:
    explicit AuthUser(QJsonObject json) : _json(std::move(json)) {}

    QJsonObject _json;
};

}  // namespace kivelo
