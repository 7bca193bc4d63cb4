#include "model/core/mood/mood_scale.h"

namespace kivelo::mood_scale {

namespace {

int clamped(int moodType) { return moodType < kWorst || moodType > kBest ? 0 : moodType; }

} // namespace

QString svgPath(int moodType) {
    return QStringLiteral(":/mood/mood_%1.svg").arg(clamped(moodType) + 3);
}

QString label(int moodType) {
    switch (clamped(moodType)) {
    case 2: return QStringLiteral("最高");
    case 1: return QStringLiteral("良好");
    case -1: return QStringLiteral("悪い");
    case -2: return QStringLiteral("最悪");
    default: return QStringLiteral("普通");
    }
}

QString emoji(int moodType) {
    switch (clamped(moodType)) {
    case 2: return QStringLiteral("😄");
    case 1: return QStringLiteral("😊");
    case -1: return QStringLiteral("😔");
    case -2: return QStringLiteral("😢");
    default: return QStringLiteral("😐");
    }
}

} // namespace kivelo::mood_scale
