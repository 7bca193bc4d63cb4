#include "ui/widget/household/household_rows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kivelo {

namespace {

class PaintedRow : public QWidget {
public:
    PaintedRow(const HouseholdRows::Paint &paint, const HouseholdRows::Action &action, QWidget *parent)
        : QWidget(parent), _paint(paint), _action(action) {
        setAttribute(Qt::WA_Hover);
        if (_action) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
        }
    }
    int index = -1;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        _paint(p, rect(), index, _action && (underMouse() || hasFocus()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            _action(index);
        }
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (_action && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                        event->key() == Qt::Key_Space)) {
            _action(index);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    const HouseholdRows::Paint &_paint;
    const HouseholdRows::Action &_action;
};

} // namespace

HouseholdRows::HouseholdRows(Paint paint, Height height, Action action)
    : _paint(std::move(paint)), _height(std::move(height)), _action(std::move(action)) {}

QWidget *HouseholdRows::createRow(QWidget *parent) { return new PaintedRow(_paint, _action, parent); }

void HouseholdRows::bindRow(QWidget *row, int index) {
    static_cast<PaintedRow *>(row)->index = index;
    row->update();
}

int HouseholdRows::rowHeight(int index, int) { return _height(index); }

} // namespace kivelo
