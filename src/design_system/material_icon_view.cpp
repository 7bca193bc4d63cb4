/*
 * Paints one named icon on a see-through square whose side is fixed at construction, so a colour
 * change needs a repaint but no new layout.
 */
#include "design_system/material_icon_view.h"

#include "design_system/material_icon.h"

#include <QPainter>

namespace kivelo {

MaterialIconView::MaterialIconView(const QString& name, int size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , _name(name)
    , _color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void MaterialIconView::setColor(const QColor& color)
{
    if (_color == color)
        return;
    _color = color;
    update();
}

void MaterialIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The colour is read at each paint; an unknown name leaves the square blank.
    MaterialIcon::paint(painter, QRectF(rect()), _name, _color);
}

}  // namespace kivelo
