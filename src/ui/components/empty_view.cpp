/*
 * Lays out an icon, a message and an optional button in a vertically centred column and keeps them
 * in the theme's colours. The public constructors both delegate to the private one, which builds
 * the children and creates the button only for a callable action. applyColors() runs once at the
 * end of construction and again on each colorsChanged; the button is merely repainted, since it
 * reads the theme while painting.
 */
#include "ui/components/empty_view.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon_view.h"
#include "design_system/paragraph_text.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kivelo {

namespace {

// A raised, fully rounded button: primary fill, white label, a soft shadow below.
class RaisedButton : public QAbstractButton
{
public:
    RaisedButton(const QString& label, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(label);
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::Medium);
        setFont(f);
        setCursor(Qt::PointingHandCursor);
        // Makes entering and leaving trigger a repaint; without it the hover tint in paintEvent()
        // could appear late or linger.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // A label 80 px wide gives 80 + 2 * 24 = 128 px; one of 10 px gives 58, raised to the
        // minimum of 64. The height is 40 + 2 = 42, leaving room for the shadow below the body.
        const int textWidth = fontMetrics().horizontalAdvance(text());
        return {std::max(kMinWidth, textWidth + 2 * kPadding), kHeight + kShadow};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor fill = AppTheme::colors().primary();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The body covers y 0.5 to 39.5, so its radius is 19.5 and the ends are half circles. The
        // shadow, moved down by 1, ends at 40.5, inside the 42 px height.
        const QRectF body(0.5, 0.5, width() - 1.0, kHeight - 1.0);
        const qreal radius = body.height() / 2;

        QPainterPath shadow;
        shadow.addRoundedRect(body.translated(0, 1), radius, radius);
        painter.fillPath(shadow, QColor(0, 0, 0, 40));

        QPainterPath shape;
        shape.addRoundedRect(body, radius, radius);
        painter.fillPath(shape, fill);
        if (isDown() || underMouse())
            painter.fillPath(shape, QColor(255, 255, 255, isDown() ? 26 : 20));
        // _keyboardFocus keeps its value after focus leaves, so hasFocus() has to be tested as
        // well.
        if (hasFocus() && _keyboardFocus) {
            painter.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
            painter.drawPath(shape);
        }

        painter.setPen(Qt::white);
        painter.drawText(body, Qt::AlignCenter | Qt::TextSingleLine, text());
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // Only focus reached from the keyboard is marked; a click or the window opening is not.
        _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    bool _keyboardFocus = false;
    static constexpr int kHeight = 40;
    static constexpr int kShadow = 2;
    static constexpr int kPadding = 24;
    static constexpr int kMinWidth = 64;
};

}  // namespace

EmptyView::EmptyView(const QString& message, const QString& icon, const QString& actionLabel,
                     std::function<void()> action, QWidget* parent)
    : EmptyView(message, icon, Sizes{}, actionLabel, std::move(action), parent)
{
}

EmptyView::EmptyView(const QString& message, const QString& icon, Sizes sizes, QWidget* parent)
    : EmptyView(message, icon, sizes, QString(), {}, parent)
{
}

EmptyView::EmptyView(const QString& message, const QString& icon, Sizes sizes, const QString& actionLabel,
                     std::function<void()> action, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyView"));
    _icon = new MaterialIconView(icon, sizes.icon, QColor(), this);
    _icon->setObjectName(QStringLiteral("emptyViewIcon"));
    _message = new ParagraphText(message, sizes.text, QFont::Normal, 1.5, Qt::AlignHCenter, this);
    _message->setObjectName(QStringLiteral("emptyViewMessage"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(_message);
    // An empty std::function means no button: _button stays null, and applyColors() and callers of
    // button() must allow for that.
    if (action) {
        _button = new RaisedButton(actionLabel, this);
        _button->setObjectName(QStringLiteral("emptyViewButton"));
        // The connection owns the moved action, so it stays callable for later clicks; the
        // parameter must not be used after this line.
        connect(_button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
        layout->addSpacing(24);
        layout->addWidget(_button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);

    // The icon was created with an invalid QColor, so the first real colours are set here, once
    // both children exist.
    applyColors();
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, &EmptyView::applyColors);
}

QString EmptyView::message() const
{
    return _message->text();
}

void EmptyView::applyColors()
{
    const AppColors colors = AppTheme::colors();
    _icon->setColor(colors.secondaryLabel());
    _message->setColor(colors.secondaryLabel());
    if (_button)
        _button->update();
}

}  // namespace kivelo
