#pragma once

#include "data/preferences_service.h"
#include "state/navigation_state.h"
#include "widgets/dialog_frame.h"

#include <QPointer>
#include <QCoro/QCoroTask>

#include <functional>

namespace kivelo {

class ReorderableList;

// Lets the user drag the sidebar's pages into an order of their own, or go back to the default
// order, and hands the result to the layout on Save. The layout's order changes only on Save;
// Reset removes the stored order at once, so a Reset followed by Cancel leaves the layout's order
// for the rest of the run and the default order from the next start.
class SidebarOrderDialog : public DialogFrame {
  Q_OBJECT

 public:
  SidebarOrderDialog(QList<DesktopPage> currentOrder, std::function<void(QList<DesktopPage>)> onSave,
                     QWidget* parent = nullptr);

  QList<DesktopPage> order() const { return _order; }
  ReorderableList* list() const { return _list; }

  // Moves a row (gap rule of ReorderableList::reordered) and shows the new order.
  void onReorder(int oldIndex, int newIndex);
  // Removes the stored order, then shows the default order. When the removal fails the working
  // order stays as it was.
  QCoro::Task<void> resetOrder();
  void save();

  // The icon-font glyph of a page's row.
  static QString pageIcon(DesktopPage page);

 private:
  void rebuildRows();
  static QCoro::Task<void> runReset(QPointer<SidebarOrderDialog> self);

  QList<DesktopPage> _order;
  std::function<void(QList<DesktopPage>)> _onSave;
  ReorderableList* _list;
};

}  // namespace kivelo
