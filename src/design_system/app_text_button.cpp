/*
 * Paints a rounded button around an optional child widget and runs a given function when clicked.
 * The fill is either a fixed colour or a theme slot; color() resolves it at each paint, so a theme
 * change needs only a repaint. Focus and hover events just set flags that paintEvent() reads.
 */
#include "design_system/app_text_button.h"

#include "design_system/app_theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace kivelo {

namespace {

constexpr qreal kRadius = 8.0;
constexpr qreal kDisabledOpacity = 0.38;
constexpr int kHorizontalPadding = 16;

// Scales the alpha the colour already has: 0.6 times 0.38 gives about 0.23.
QColor withOpacity(QColor color, qreal factor)
{
    color.setAlphaF(color.alphaF() * factor);
    return color;
}

}  // namespace

AppTextButton::AppTextButton(const QColor& color, std::function<void()> action, QWidget* child, int height,
                             QWidget* parent)
    : QAbstractButton(parent)
    , _color(color)
    , _action(std::move(action))
    , _child(child)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
    if (_child) {
        // Without this the child would take the clicks and hover meant for the button. The layout
        // makes the child this button's own.
        _child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(_child, 0, Qt::AlignCenter);
    }

    // A button without an action is disabled. The click is connected only when there is one, so an
    // empty function is never called even if the button is enabled later.
    setEnabled(bool(_action));
    if (_action) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] { _action(); });
    }
    // Needed for fixed colours too, as the outline and the veil use the theme's label colour.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

AppTextButton::AppTextButton(AppColorSlot slot, std::function<void()> action, QWidget* child, int height,
                             QWidget* parent)
    : AppTextButton(QColor(), std::move(action), child, height, parent)
{
    // Set after the delegated constructor has stored an invalid colour; from here on color() uses
    // the slot and ignores _color.
    _slot = slot;
}

QColor AppTextButton::color() const
{
    return _slot ? AppTheme::colors().color(*_slot) : _color;
}

QSize AppTextButton::sizeHint() const
{
    const int childWidth = _child ? _child->sizeHint().width() : 0;
    // A child 80 px wide gives 80 + 2 * 16 = 112.
    return {childWidth + 2 * kHorizontalPadding, height()};
}

QSize AppTextButton::minimumSizeHint() const
{
    return sizeHint();
}

void AppTextButton::paintEvent(QPaintEvent*)
{
    const AppColors colors = AppTheme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half-pixel inset centres the 1 px outline on whole pixels, keeping it sharp and inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);

    const QColor fill = color();
    painter.fillPath(shape, isEnabled() ? fill : withOpacity(fill, kDisabledOpacity));
    if (isEnabled() && (isDown() || _hovered)) {
        // The pressed and hovered looks: a light veil of the label colour.
        painter.fillPath(shape, withOpacity(colors.label(), isDown() ? 0.10 : 0.08));
    }
    painter.setPen(QPen(withOpacity(colors.label(), kDisabledOpacity), 1.0));
    painter.drawPath(shape);
    if (hasFocus() && _keyboardFocus) {
        QPainterPath ring;
        // Inset and radius shrink by the same 1.5, so the ring runs parallel to the edge.
        ring.addRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1.5, kRadius - 1.5);
        painter.setPen(QPen(withOpacity(colors.onAccent(), 0.7), 1.5));
        painter.drawPath(ring);
    }
}

void AppTextButton::focusInEvent(QFocusEvent* event)
{
    // Only focus reached from the keyboard is marked; a click is not.
    _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void AppTextButton::keyPressEvent(QKeyEvent* event)
{
    // A focused button is pressed from the keyboard like a push button (Space is handled by the
    // base class). Only this button's own action runs: nothing is forwarded to the dialog.
    if (isEnabled() && !event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Shows the pressed look briefly and then emits clicked(), so keyboard and mouse share one
        // path to the action.
        animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AppTextButton::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppTextButton::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace kivelo
