#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace kivelo {

// A full-width raised button of a fixed height: filled with the given colour, corners of radius 8
// and a thin border in the theme's label colour at 38 %. The child (as a rule an AppText, or a row
// of an icon and an AppText) is its content. Without an action the button is disabled and drawn
// in its colour at 38 % opacity.
class AppTextButton : public QAbstractButton
{
    Q_OBJECT

public:
    AppTextButton(const QColor& color, std::function<void()> action, QWidget* child, int height,
                  QWidget* parent = nullptr);

    QColor color() const { return _color; }
    QWidget* child() const { return _child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor _color;
    std::function<void()> _action;
    QWidget* _child;
    bool _hovered = false;
};

}  // namespace kivelo
