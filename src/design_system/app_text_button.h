#pragma once

#include "design_system/app_colors.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace kivelo {

// A full-width raised button of a fixed height: filled with the given colour, corners of radius 8
// and a thin border in the theme's label colour at 38 %. The child (as a rule an AppText, or a row
// of an icon and an AppText) is its content. Without an action the button is disabled and drawn
// in its colour at 38 % opacity; a button that is disabled for a while (a save running) looks the
// same. A button given a theme slot reads the slot's colour at paint time, so it follows a theme
// change. Space, Enter and Return press it while it has the keyboard focus.
class AppTextButton : public QAbstractButton
{
    Q_OBJECT

public:
    AppTextButton(const QColor& color, std::function<void()> action, QWidget* child, int height,
                  QWidget* parent = nullptr);
    AppTextButton(AppColorSlot slot, std::function<void()> action, QWidget* child, int height,
                  QWidget* parent = nullptr);

    // The background as it is painted now.
    QColor color() const;
    QWidget* child() const { return _child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor _color;
    std::optional<AppColorSlot> _slot;
    std::function<void()> _action;
    QWidget* _child;
    bool _hovered = false;
    bool _keyboardFocus = false;
};

}  // namespace kivelo
