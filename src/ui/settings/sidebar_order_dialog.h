#pragma once

#include "data/preferences_service.h"
#include "state/navigation_state.h"
#include "widgets/dialog_frame.h"

#include <functional>

namespace kivelo {

class ReorderableList;

// Lets the user drag the sidebar's pages into an order of their own, or go back to the default
// order, and hands the result to the layout on Save. Nothing is stored or changed before Save:
// a Reset followed by Cancel keeps the stored order.
class SidebarOrderDialog : public DialogFrame {
  Q_OBJECT

 public:
  SidebarOrderDialog(QList<DesktopPage> currentOrder, std::function<void(QList<DesktopPage>)> onSave,
                     QWidget* parent = nullptr);

  QList<DesktopPage> order() const { return _order; }
  ReorderableList* list() const { return _list; }

  // Moves a row (gap rule of ReorderableList::reordered) and shows the new order.
  void onReorder(int oldIndex, int newIndex);
  // Shows the default order; it is stored when the user saves.
  void resetOrder();
  void save();

  // The icon-font glyph of a page's row.
  static QString pageIcon(DesktopPage page);

 private:
  void rebuildRows();

  QList<DesktopPage> _order;
  std::function<void(QList<DesktopPage>)> _onSave;
  ReorderableList* _list;
};

}  // namespace kivelo
