#pragma once

#include "design_system/app_colors.h"

#include <QPalette>

#include <functional>

class QObject;
class QWidget;

namespace kivelo {

// How a widget follows the theme. Two rules, and no screen has to remember anything else:
// - a widget that paints itself reads AppTheme::colors() in paintEvent (AppTheme repaints every
//   window on each change);
// - a widget styled by code (palette, style sheet, icon pixmaps) puts that code in one function
//   and binds it here: it runs at once and again on every change, until the widget is gone.
class ThemeBinding {
 public:
  static void bind(QObject* owner, std::function<void()> apply);
  // Keeps one palette role of the widget in the colour of the slot.
  static void bindColor(QWidget* widget, QPalette::ColorRole role, AppColorSlot slot);
};

}  // namespace kivelo
