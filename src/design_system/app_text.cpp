#include "design_system/app_text.h"

namespace kivelo {

AppText::AppText(const QString& text, int fontSize, QFont::Weight weight, const QColor& color, QWidget* parent)
    : QLabel(parent)
    , _color(color)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    QFont f = font();
    f.setPixelSize(fontSize);
    f.setWeight(weight);
    setFont(f);
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::WindowText, color);
    setPalette(p);
}

}  // namespace kivelo
