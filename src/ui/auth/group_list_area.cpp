/*
 * Builds the rows and the scrolling column in which an account's groups are listed. A row button
 * lays out the group's picture first and leaves the rest of its layout to a subclass, whose fill()
 * is asked again on each paint. The column keeps its rows in one content widget with a vertical
 * layout, and its size hints let it grow with them or shrink to the minimum given at construction.
 */
#include "ui/auth/group_list_area.h"

#include "design_system/app_theme.h"
#include "ui/auth/network_avatar_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kivelo {

GroupRowButton::GroupRowButton(const Group& group, const QString& objectName, const QMargins& margins, int spacing,
                               int avatarSize, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(objectName);
    setProperty("groupId", group.id());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setText(group.name());
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(margins);
    _row->setSpacing(spacing);
    _avatar = new NetworkAvatarView(avatarSize, 8, this);
    _avatar->setObjectName(QStringLiteral("groupAvatar"));
    _avatar->setUrl(group.avatarUrl());
    _row->addWidget(_avatar);
}

void GroupRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppTheme::colors().accent(), 2));
        // The 2 px pen is centred on its path, so the inset of 1 keeps the ring's full width
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

GroupListArea::GroupListArea(int minimumHeight, int rowSpacing, QWidget* parent)
    : QScrollArea(parent), _minimumHeight(minimumHeight) {
    setObjectName(QStringLiteral("groupList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    _content = new QWidget();
    _content->setAutoFillBackground(false);
    _layout = new QVBoxLayout(_content);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(rowSpacing);
    setWidget(_content);
    _content->setAutoFillBackground(false); // setWidget() switched it on
}

void GroupListArea::clearRows() {
    while (QLayoutItem* item = _layout->takeAt(0)) {
        // takeAt() gives up the layout item but not the widget in it, so both are deleted here.
        delete item->widget();
        delete item;
    }
}

void GroupListArea::addRow(QWidget* row) {
    _layout->addWidget(row);
}

QSize GroupListArea::sizeHint() const {
    // Taken from the rows because QScrollArea's own hint is capped; rows 300 px high give 302.
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return {content.width(), content.height() + 2};
}

QSize GroupListArea::minimumSizeHint() const {
    return {0, _minimumHeight};
}

}  // namespace kivelo
