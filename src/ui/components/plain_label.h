#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace kivelo {

// A label that shows `text` as plain text (never as markup) in a font of `pixelSize` pixels and
// `weight`, its text drawn in `color` through the label's palette.
QLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent);

}  // namespace kivelo
