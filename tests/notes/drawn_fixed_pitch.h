#pragma once

#include <QFont>
#include <QFontMetricsF>

// Whether text in `font` is drawn with one advance for every character. Font configurations differ
// in which fonts they mark as fixed-pitch (some mark Noto Sans Mono as proportional), so the
// advances tell what the member sees.
inline bool drawnFixedPitch(const QFont &font) {
    const QFontMetricsF metrics(font);
    const qreal narrow = metrics.horizontalAdvance(QLatin1Char('i'));
    return qFuzzyCompare(narrow, metrics.horizontalAdvance(QLatin1Char('M'))) &&
           qFuzzyCompare(narrow, metrics.horizontalAdvance(QLatin1Char('W')));
}
