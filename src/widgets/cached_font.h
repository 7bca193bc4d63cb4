#pragma once

#include <QFont>

namespace kivelo {

// The application font at `pixelSize` and `weight` (struck out when asked), made once per
// combination: painted rows ask for their fonts on every layout and paint.
const QFont &cachedFont(int pixelSize, QFont::Weight weight = QFont::Normal, bool struckOut = false);

} // namespace kivelo
