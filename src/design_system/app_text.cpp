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
    // A style sheet on an ancestor (a page or panel styling its labels) would otherwise override
    // the palette and paint the text in its colour; the label's own sheet wins over theirs.
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}

}  // namespace kivelo
