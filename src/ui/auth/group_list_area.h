#pragma once

#include "model/core/account/group.h"

#include <QAbstractButton>
#include <QScrollArea>

class QHBoxLayout;
class QVBoxLayout;

namespace kivelo {

class NetworkAvatarView;

// One household as a row of those lists: a button (its text the group's name, its "groupId"
// property the id) holding a row layout that starts with the group's picture ("groupAvatar"). It
// paints its rounded fill and, while it has the focus, an accent ring; the screens add the rest of
// the row and say the fill.
class GroupRowButton : public QAbstractButton {
public:
    GroupRowButton(const Group& group, const QString& objectName, const QMargins& margins, int spacing, int avatarSize,
                   QWidget* parent);

protected:
    // The fill as it is to be painted now (pressed and hovered states included).
    virtual QColor fill() const = 0;
    void paintEvent(QPaintEvent* event) override;

    QHBoxLayout* row() const { return _row; }
    NetworkAvatarView* avatar() const { return _avatar; }

private:
    QHBoxLayout* _row;
    NetworkAvatarView* _avatar;
};

// The scrolling column of group rows shared by the group list page and the group switcher: no
// frame, no horizontal scroll bar, a see-through background, and as tall as its rows until its
// owner's height limit squeezes it. Its object name is "groupList"; rows are made with `rows()` as
// their parent and added with `addRow`.
class GroupListArea : public QScrollArea {
public:
    GroupListArea(int minimumHeight, int rowSpacing, QWidget* parent = nullptr);

    QWidget* rows() const { return _content; }
    QVBoxLayout* rowLayout() const { return _layout; }

    // Removes and deletes every row.
    void clearRows();
    void addRow(QWidget* row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int _minimumHeight;
    QWidget* _content;
    QVBoxLayout* _layout;
};

}  // namespace kivelo
