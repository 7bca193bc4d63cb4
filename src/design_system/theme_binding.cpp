#include "design_system/theme_binding.h"

#include "design_system/app_theme.h"

#include <QWidget>

namespace kivelo {

void ThemeBinding::bind(QObject* owner, std::function<void()> apply) {
  apply();
  // The owner is the context: the connection ends with it.
  QObject::connect(&AppTheme::instance(), &AppTheme::colorsChanged, owner, std::move(apply));
}

void ThemeBinding::bindColor(QWidget* widget, QPalette::ColorRole role, AppColorSlot slot) {
  bind(widget, [widget, role, slot] {
    QPalette palette = widget->palette();
    palette.setColor(role, AppTheme::colors().color(slot));
    widget->setPalette(palette);
  });
}

}  // namespace kivelo
