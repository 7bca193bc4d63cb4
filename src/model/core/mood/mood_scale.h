#pragma once

#include <QString>

namespace kivelo {

// The mood scale: a whole number from -2 (worst) to 2 (best). Values outside the scale are never
// written but read as the middle of it.
namespace mood_scale {

inline constexpr int kWorst = -2;
inline constexpr int kBest = 2;

// The mood's picture as a resource path (":/mood/mood_1.svg" … "mood_5.svg").
QString svgPath(int moodType);
// The fixed word of the mood; the same in every language.
QString label(int moodType);
// The emoji the dashboard shows for the mood.
QString emoji(int moodType);

} // namespace mood_scale

// The scale's picture and word by the names the mood screens use.
inline QString moodSvgPath(int moodType) { return mood_scale::svgPath(moodType); }
inline QString moodLabel(int moodType) { return mood_scale::label(moodType); }
} // namespace kivelo
