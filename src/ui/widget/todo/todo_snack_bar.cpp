/*
 * Shows a short text over a top-level window and removes it after four seconds. The static show
 * finds the window, retires a bar already there and creates the new one, whose constructor places,
 * raises and shows it. An event filter on the window keeps the bar centred when the window is
 * resized.
 */
#include "ui/widget/todo/todo_snack_bar.h"

#include "ui/widget/todo/todo_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace kivelo {

using namespace Qt::StringLiterals;

TodoSnackBar::TodoSnackBar(QWidget *window, const QString &text) : QWidget(window) {
    setObjectName(u"todoSnackBar"_s);
    // A plain QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#todoSnackBar { background: rgba(50,50,50,0.95); border-radius: 8px; }"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto *label = TodoUi::label(text, 14, QFont::Normal, Qt::white, this);
    label->setObjectName(u"todoSnackBarText"_s);
    layout->addWidget(label);
    window->installEventFilter(this);
    place();
    raise();
    // Qualified because the static show of this class hides the inherited one.
    QWidget::show();
    QTimer::singleShot(4000, this, &QObject::deleteLater);
}

TodoSnackBar *TodoSnackBar::show(QWidget *anchor, const QString &text) {
    if (anchor == nullptr) {
        return nullptr;
    }
    QWidget *window = anchor->window();
    for (auto *old : window->findChildren<TodoSnackBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        // deleteLater waits for the event loop, so without hide() the old bar would still be
        // visible beside the new one.
        old->hide();
        old->deleteLater();
    }
    return new TodoSnackBar(window, text);
}

QString TodoSnackBar::text() const { return findChild<QLabel *>()->text(); }

bool TodoSnackBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void TodoSnackBar::place() {
    // The size has to be settled first because the position depends on it. A 200 by 40 bar in an
    // 800 by 600 window goes to (300, 536).
    adjustSize();
    const QWidget *window = parentWidget();
    move((window->width() - width()) / 2, window->height() - height() - 24);
}

} // namespace kivelo
