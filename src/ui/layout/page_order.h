#pragma once

#include "state/navigation_state.h"

#include <QList>
#include <QStringList>

namespace kivelo {

// The rules for the order of the sidebar pages.
class PageOrder {
 public:
  // The order a stored list of page names gives: known names in stored order, each page once
  // (a repeated name counts at its first place), then every page the list left out in default
  // order. Unknown names are skipped; so any list restores to all ten pages exactly once.
  static QList<DesktopPage> restore(const QStringList& storedNames);

  // Moves the entry at `oldIndex` to the gap `newIndex` (0 = above the first row, size() = below
  // the last), the gaps counted before the move. Indexes out of range change nothing.
  static void move(QList<DesktopPage>& order, int oldIndex, int newIndex);
};

}  // namespace kivelo
