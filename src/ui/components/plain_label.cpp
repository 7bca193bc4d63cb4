/*
 * Makes the label by changing copies of its own font and palette and setting them back, so the
 * font family and the other palette roles are kept. With a null parent the caller owns the label.
 */
#include "ui/components/plain_label.h"

#include <QLabel>

namespace kivelo {

QLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace kivelo
