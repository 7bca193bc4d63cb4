#include "ui/widget/todo/member_avatar.h"

#include "design_system/material_icon.h"
#include "ui/auth/network_avatar_view.h"
#include "ui/widget/todo/todo_ui.h"

#include <QPainter>

namespace kivelo {

using namespace Qt::StringLiterals;

MemberAvatar::MemberAvatar(int diameter, QColor fill, QColor ring, qreal ringWidth, QString icon, int iconSize,
                           QColor iconColor, QWidget *parent)
    : QWidget(parent), _fill(fill), _ring(ring), _ringWidth(ringWidth), _icon(std::move(icon)), _iconSize(iconSize),
      _iconColor(iconColor) {
    setFixedSize(diameter, diameter);
}

QWidget *MemberAvatar::of(const User &member, int diameter, QWidget *parent) {
    auto *view = new NetworkAvatarView(diameter, diameter / 2.0, parent);
    view->setObjectName(u"memberAvatar"_s);
    const AppColors colors = TodoUi::colors();
    view->setFill(colors.secondaryBackground());
    view->setFallbackLetter(NetworkAvatarView::initialOf(member.name().value_or(QString())), colors.label(),
                            diameter * 0.45);
    if (member.avatar()) {
        view->setUrl(member.avatar()->url());
    }
    return view;
}

QWidget *MemberAvatar::everyone(int diameter, bool secondaryFill, QWidget *parent) {
    const AppColors colors = TodoUi::colors();
    auto *mark = new MemberAvatar(diameter, secondaryFill ? colors.secondaryBackground() : colors.background(),
                                  colors.label(), 2, u"groups"_s, diameter >= 32 ? 18 : 12,
                                  colors.label(), parent);
    mark->setObjectName(u"everyoneAvatar"_s);
    return mark;
}

QWidget *MemberAvatar::unknown(int diameter, QWidget *parent) {
    const AppColors colors = TodoUi::colors();
    auto *mark = new MemberAvatar(diameter, colors.secondaryBackground(), Qt::transparent, 0,
                                  u"person"_s, diameter * 5 / 8, colors.tertiaryLabel(), parent);
    mark->setObjectName(u"unknownAvatar"_s);
    return mark;
}

void MemberAvatar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(_ringWidth / 2, _ringWidth / 2, -_ringWidth / 2, -_ringWidth / 2);
    p.setBrush(_fill);
    p.setPen(_ringWidth > 0 ? QPen(_ring, _ringWidth) : QPen(Qt::NoPen));
    p.drawEllipse(r);
    const QRectF iconRect((width() - _iconSize) / 2.0, (height() - _iconSize) / 2.0, _iconSize, _iconSize);
    MaterialIcon::paint(p, iconRect, _icon, _iconColor);
}

} // namespace kivelo
