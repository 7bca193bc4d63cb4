#pragma once

#include "design_system/app_colors.h"

#include <QLabel>

namespace kivelo {

// A plain-text label in one AppColors slot that follows theme changes.
class SettingsLabel : public QLabel {
  Q_OBJECT

 public:
  SettingsLabel(const QString& text, int pixelSize, QFont::Weight weight, AppColorSlot slot,
                QWidget* parent = nullptr);

  void setSlot(AppColorSlot slot);
  void setWeight(QFont::Weight weight);
  AppColorSlot slot() const { return _slot; }

 private:
  void applyColor();

  AppColorSlot _slot;
};

}  // namespace kivelo
