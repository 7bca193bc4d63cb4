/*
 * Maps the member profile type to its wire text and printable name, and wire text back to the
 * type. Parsing has no spelling of its own: it compares the input with toWire's result for each
 * listed value, so both directions stay in step.
 */
#include "model/core/account/user_profile_type.h"

namespace kivelo {

QString toWire(UserProfileType type) {
    switch (type) {
    case UserProfileType::human: return QStringLiteral("human");
    case UserProfileType::child: return QStringLiteral("child");
    case UserProfileType::pet: return QStringLiteral("pet");
    case UserProfileType::albumOnly: return QStringLiteral("album_only");
    }
    // Reached only by a value outside the enumerators, such as one cast from an int.
    return QStringLiteral("human");
}

std::optional<UserProfileType> userProfileTypeFromWire(const QString& wire) {
    // A new enumerator must be added to this list as well, or its own wire text yields nothing.
    for (const auto type : {UserProfileType::human, UserProfileType::child, UserProfileType::pet,
                            UserProfileType::albumOnly}) {
        if (wire == toWire(type)) {
            return type;
        }
    }
    return std::nullopt;
}

QString toString(UserProfileType type) {
    switch (type) {
    case UserProfileType::human: return QStringLiteral("UserProfileType.human");
    case UserProfileType::child: return QStringLiteral("UserProfileType.child");
    case UserProfileType::pet: return QStringLiteral("UserProfileType.pet");
    case UserProfileType::albumOnly: return QStringLiteral("UserProfileType.albumOnly");
    }
    return QStringLiteral("UserProfileType.human");
}

}  // namespace kivelo
