/*
 * Makes a font from the application font the first time a combination is asked for and keeps it in
 * a static hash for later calls.
 */
#include "widgets/cached_font.h"

#include <QApplication>
#include <QHash>

namespace kivelo {

const QFont &cachedFont(int pixelSize, QFont::Weight weight, bool struckOut) {
    static QHash<quint64, QFont> fonts;
    // Size in the upper 32 bits, weight from bit 1 up and strike-out in bit 0, so the parts do not
    // overlap.
    const quint64 key = (quint64(pixelSize) << 32) | (quint64(weight) << 1) | (struckOut ? 1 : 0);
    if (auto it = fonts.constFind(key); it != fonts.cend()) return *it;
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStrikeOut(struckOut);
    return *fonts.insert(key, font);
}

} // namespace kivelo
