/*
 * Keeps a plain-text label in the theme's colour for its slot by rewriting the palette at
 * construction, on a slot change and on colorsChanged.
 */
#include "ui/settings/settings_label.h"

#include "design_system/app_theme.h"

namespace kivelo {

SettingsLabel::SettingsLabel(const QString& text, int pixelSize, QFont::Weight weight, AppColorSlot slot,
                             QWidget* parent)
    : QLabel(parent), _slot(slot) {
  // Set before the first text, so that markup in a text shows as typed characters.
  setTextFormat(Qt::PlainText);
  setText(text);
  QFont f = font();
  f.setPixelSize(pixelSize);
  f.setWeight(weight);
  setFont(f);
  applyColor();
  connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] { applyColor(); });
}

void SettingsLabel::setSlot(AppColorSlot slot) {
  _slot = slot;
  applyColor();
}

void SettingsLabel::setWeight(QFont::Weight weight) {
  QFont f = font();
  f.setWeight(weight);
  setFont(f);
}

void SettingsLabel::applyColor() {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, AppTheme::colors().color(_slot));
  setPalette(p);
}

}  // namespace kivelo
