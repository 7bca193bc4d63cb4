/*
 * Wraps an account's JSON whole, refusing it when the id is missing, empty or not text.
 */
#include "supabase/auth_user.h"

namespace kivelo {

std::optional<AuthUser> AuthUser::fromJson(const QJsonObject& json) {
    const auto id = json.value(QLatin1StringView("id"));
    if (!id.isString() || id.toString().isEmpty()) {
        return std::nullopt;
    }
    return AuthUser(json);
}

}  // namespace kivelo
