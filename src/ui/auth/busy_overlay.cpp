/*
 * Keeps a hidden child widget at its parent's size by filtering the parent's resize events, and
 * dims what lies below it with a translucent fill.
 */
#include "ui/auth/busy_overlay.h"

#include "ui/components/loading_view.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kivelo {

BusyOverlay::BusyOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusyOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LoadingView(this));
    parent->installEventFilter(this);
    hide();
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::showEvent(QShowEvent* event) {
    // The size is taken again here because the filter sees only later resizes; raise() then lifts
    // the layer above siblings added after it.
    setGeometry(parentWidget()->rect());
    raise();
    QWidget::showEvent(event);
}

void BusyOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.26)));
}

}  // namespace kivelo
