#include "ui/widget/household/household_rows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace kivelo {

namespace {

// A row keeps the id of its record, not its index: the list moves rows whose record is unchanged
// without binding them again, so an index read at binding goes stale when a record is inserted
// above (the row then painted its neighbour: a new entry three times, older ones gone).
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
    void bind(int index) {
        _list = nullptr;
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *list = qobject_cast<VirtualList *>(w)) {
                _list = list;
                break;
            }
        }
        _boundIndex = index;
        _id = _list && index >= 0 && index < _list->items().size() ? _list->items().at(index).id : QString();
    }
    int index() const { return _list ? _list->indexOf(_id) : _boundIndex; }

protected:
    void paintEvent(QPaintEvent *) override {
        const int at = index();
        if (at < 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        _paint(p, rect(), at, _action && (underMouse() || hasFocus()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            index() >= 0) {
            _action(index());
        }
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (_action && index() >= 0 &&
            (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
            _action(index());
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    const HouseholdRows::Paint &_paint;
    const HouseholdRows::Action &_action;
    QPointer<VirtualList> _list;
    QString _id;
    int _boundIndex = -1;
};

} // namespace

HouseholdRows::HouseholdRows(Paint paint, Height height, Action action)
    : _paint(std::move(paint)), _height(std::move(height)), _action(std::move(action)) {}

QWidget *HouseholdRows::createRow(QWidget *parent) { return new PaintedRow(_paint, _action, parent); }

void HouseholdRows::bindRow(QWidget *row, int index) {
    static_cast<PaintedRow *>(row)->bind(index);
    row->update();
}

int HouseholdRows::rowHeight(int index, int) { return _height(index); }

} // namespace kivelo
