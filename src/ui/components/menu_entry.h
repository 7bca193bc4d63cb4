#pragma once

#include "design_system/app_colors.h"

#include <QString>

class QMenu;
class QWidgetAction;

namespace kivelo {

// A pop-up menu entry with an icon in `iconSlot` and its text in `textSlot` (the red Delete: both
// in the error colour). A plain QAction's text takes the menu's colour only, so the entry is a
// widget of its own; a click on it triggers its action and closes the menu.
QWidgetAction *addMenuEntry(QMenu *menu, const QString &icon, const QString &text, AppColorSlot iconSlot,
                            AppColorSlot textSlot);

} // namespace kivelo
