/*
 * Builds a full page order from stored names and moves single entries within an order.
 */
#include "ui/layout/page_order.h"

namespace kivelo {

QList<DesktopPage> PageOrder::restore(const QStringList& storedNames) {
  QList<DesktopPage> order;
  for (const QString& name : storedNames) {
    const auto page = desktopPageFromName(name);
    if (page && !order.contains(*page)) order.append(*page);
  }
  for (DesktopPage page : allDesktopPages()) {
    if (!order.contains(page)) order.append(page);
  }
  return order;
}

void PageOrder::move(QList<DesktopPage>& order, int oldIndex, int newIndex) {
  if (oldIndex < 0 || oldIndex >= order.size() || newIndex < 0 || newIndex > order.size()) return;
  // Taking the entry out shifts the later gaps down by one: in A B C D, moving index 0 to gap 3
  // inserts at 2 and gives B C A D.
  if (oldIndex < newIndex) --newIndex;
  const DesktopPage page = order.takeAt(oldIndex);
  order.insert(newIndex, page);
}

}  // namespace kivelo
