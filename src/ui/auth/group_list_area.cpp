#include "ui/auth/group_list_area.h"

#include <QVBoxLayout>

namespace kivelo {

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
        delete item->widget();
        delete item;
    }
}

void GroupListArea::addRow(QWidget* row) {
    _layout->addWidget(row);
}

QSize GroupListArea::sizeHint() const {
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return {content.width(), content.height() + 2};
}

QSize GroupListArea::minimumSizeHint() const {
    return {0, _minimumHeight};
}

}  // namespace kivelo
