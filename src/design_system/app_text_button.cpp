#include "design_system/app_text_button.h"

#include "design_system/app_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace kivelo {

namespace {

constexpr qreal kRadius = 8.0;
constexpr qreal kDisabledOpacity = 0.38;
constexpr int kHorizontalPadding = 16;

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
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
    if (_child) {
        _child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(_child, 0, Qt::AlignCenter);
    }

    setEnabled(bool(_action));
    if (_action)
        connect(this, &QAbstractButton::clicked, this, [this] { _action(); });
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

QSize AppTextButton::sizeHint() const
{
    const int childWidth = _child ? _child->sizeHint().width() : 0;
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

    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);

    painter.fillPath(shape, isEnabled() ? _color : withOpacity(_color, kDisabledOpacity));
    if (isEnabled() && (isDown() || _hovered)) {
        // The pressed and hovered looks: a light veil of the label colour.
        painter.fillPath(shape, withOpacity(colors.label(), isDown() ? 0.10 : 0.08));
    }
    painter.setPen(QPen(withOpacity(colors.label(), kDisabledOpacity), 1.0));
    painter.drawPath(shape);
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
