/*
 * Covers the window with a half-transparent black layer, follows its size through an event filter
 * and turns each press into clicked().
 */
#include "ui/update/dialog_barrier.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kivelo {

DialogBarrier::DialogBarrier(QWidget* window) : QWidget(window), _window(window)
{
    setObjectName(QStringLiteral("DialogBarrier"));
    setGeometry(window->rect());
    window->installEventFilter(this);
    raise();
}

bool DialogBarrier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && event->type() == QEvent::Resize)
        setGeometry(_window->rect());
    // A new child is stacked above its siblings, so the barrier has to raise itself again.
    if (watched == _window && event->type() == QEvent::ChildAdded)
        raise();
    return QWidget::eventFilter(watched, event);
}

void DialogBarrier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void DialogBarrier::mousePressEvent(QMouseEvent* event)
{
    // Accepting keeps the press from passing on to the parent window.
    event->accept();
    emit clicked();
}

}  // namespace kivelo
