/*
 * Maps a mood number to its picture path, word and face, after one shared range check.
 */
#include "model/core/mood/mood_scale.h"

namespace kivelo {

namespace {

// Sends outliers to the middle, not to the nearest end: 5 becomes 0, not 2.
int clamped(int moodType) { return moodType < mood_scale::kWorst || moodType > mood_scale::kBest ? 0 : moodType; }

} // namespace

QString moodSvgPath(int moodType) {
    // Adding 3 shifts -2…2 to 1…5, so -2 gives mood_1.svg.
    return QStringLiteral("assets/images/svg/mood_%1.svg").arg(clamped(moodType) + 3);
}

QString moodLabel(int moodType) {
    switch (clamped(moodType)) {
    case 2: return QStringLiteral("最高");
    case 1: return QStringLiteral("良好");
    case -1: return QStringLiteral("悪い");
    case -2: return QStringLiteral("最悪");
    // Reached by 0 and so by outliers too.
    default: return QStringLiteral("普通");
    }
}

QString moodEmoji(int moodType) {
    switch (clamped(moodType)) {
    case 2: return QStringLiteral("😄");
    case 1: return QStringLiteral("😊");
    case -1: return QStringLiteral("😔");
    case -2: return QStringLiteral("😢");
    default: return QStringLiteral("😐");
    }
}

} // namespace kivelo
