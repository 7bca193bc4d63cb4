/*
 * Paints a disc and then an icon centred on it, with sizes and colours picked by the kind given to
 * the constructor. The theme's colorsChanged signal only asks for a repaint; paintEvent() does the
 * rest.
 */
#include "ui/components/person_mark.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"

#include <QPainter>

namespace kivelo {

using namespace Qt::StringLiterals;

PersonMark::PersonMark(Kind kind, int diameter, QWidget *parent, Fill fill) : QWidget(parent), _kind(kind), _fill(fill) {
    setFixedSize(diameter, diameter);
    setObjectName(kind == Kind::everyone ? u"everyoneAvatar"_s : u"unknownAvatar"_s);
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

void PersonMark::paintEvent(QPaintEvent *) {
    const AppColors colors = AppTheme::colors();
    const bool everyone = _kind == Kind::everyone;
    const qreal ring = everyone ? 2 : 0;
    // Whole-number division: an unknown mark 40 wide gets an icon of 25.
    const int iconSize = everyone ? (width() >= 32 ? 18 : 12) : width() * 5 / 8;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on the outline, so the ring of 2 is inset by 1 on each side to stay inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    p.setBrush(everyone && _fill == Fill::background ? colors.background() : colors.secondaryBackground());
    p.setPen(everyone ? QPen(colors.label(), ring) : QPen(Qt::NoPen));
    p.drawEllipse(r);
    const QRectF iconRect((width() - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize);
    MaterialIcon::paint(p, iconRect, everyone ? u"groups"_s : u"person"_s,
                        everyone ? colors.label() : colors.tertiaryLabel());
}

} // namespace kivelo
