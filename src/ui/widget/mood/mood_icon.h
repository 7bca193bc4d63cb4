#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace kivelo {

// Draws the mood pictures of the scale (our own SVGs, see mood_scale.h) and the round badge the
// calendars show them in.
class MoodIcon {
public:
    static void paint(QPainter &painter, const QRectF &rect, int moodType);
    // A circle in the background colour with the picture; the latest mood of a month is ringed in
    // the primary action colour with a smaller picture. `box` is the badge's square.
    static void paintBadge(QPainter &painter, const QRectF &box, int moodType, bool isLatest, int iconSize,
                           int latestIconSize);
};

// How many characters a user sees in a text: grapheme clusters, so an emoji or a letter with
// combining marks counts once.
int visibleCharacterCount(const QString &text);
// The longest leading part of the text with at most `limit` visible characters.
QString truncatedToVisibleCharacters(const QString &text, int limit);

} // namespace kivelo
