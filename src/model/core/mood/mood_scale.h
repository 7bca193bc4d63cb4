#pragma once

#include <QString>

namespace kivelo {

// The mood scale: a whole number from -2 (worst) to 2 (best). Values outside the scale are never
// written but read as the middle of it.
namespace mood_scale {

inline constexpr int kWorst = -2;
inline constexpr int kBest = 2;

} // namespace mood_scale

// The mood's picture asset ("assets/images/svg/mood_1.svg" … "mood_5.svg"), shipped in the
// client's resources under that path (":/" in front).
QString moodSvgPath(int moodType);
// The fixed word of the mood; the same in every language.
QString moodLabel(int moodType);
// The face the dashboard shows for the mood.
QString moodEmoji(int moodType);

} // namespace kivelo
