#pragma once

#include <QString>

#include <optional>

namespace kivelo {

// What kind of person or profile a member is. The order is the index order of the wire values.
enum class UserProfileType { human, child, pet, albumOnly };

// The wire text ("human", "child", "pet", "album_only").
QString toWire(UserProfileType type);
// The value of a wire text, matched exactly (case matters); nothing for any other text.
std::optional<UserProfileType> userProfileTypeFromWire(const QString& wire);
// "UserProfileType." followed by the value's name, e.g. "UserProfileType.albumOnly".
QString toString(UserProfileType type);

}  // namespace kivelo
