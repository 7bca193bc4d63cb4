/*
 * Wraps a hoverable row of icon and text in a widget action and adds it to a menu.
 */
#include "ui/components/menu_entry.h"

#include "ui/components/ui_kit.h"
#include "widgets/clickable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

namespace kivelo {

using namespace Qt::StringLiterals;

QWidgetAction *addMenuEntry(QMenu *menu, const QString &icon, const QString &text, AppColorSlot iconSlot,
                            AppColorSlot textSlot) {
    auto *action = new QWidgetAction(menu);
    action->setText(text);
    // The click handler keeps a bare pointer to the action. That holds because setDefaultWidget()
    // below hands the row to the action, which deletes it along with itself.
    auto *entry = new Clickable([action] { action->trigger(); }, menu);
    entry->setObjectName(u"menuEntry"_s);
    entry->setAttribute(Qt::WA_StyledBackground);
    entry->setAttribute(Qt::WA_Hover);
    entry->setMinimumHeight(32);
    entry->setStyleSheet(u"#menuEntry { background: transparent; } #menuEntry:hover { background: %1; }"_s.arg(
        UiKit::hex(UiKit::colors().secondaryBackground())));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(12, 6, 24, 6);
    row->setSpacing(10);
    row->addWidget(UiKit::icon(icon, 18, iconSlot, entry));
    auto *label = UiKit::label(text, 14, QFont::Normal, textSlot, entry);
    label->setObjectName(u"menuEntryText"_s);
    row->addWidget(label, 1);
    action->setDefaultWidget(entry);
    menu->addAction(action);
    // A click inside an embedded widget doesn't close a QMenu by itself, so the menu is closed
    // when the action triggers.
    QObject::connect(action, &QAction::triggered, menu, &QMenu::close);
    return action;
}

} // namespace kivelo
