#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace kivelo {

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
