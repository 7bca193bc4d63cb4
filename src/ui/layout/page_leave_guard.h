#pragma once

#include <QCoro/QCoroTask>

namespace kivelo {

// A page that can hold input not saved yet. Before the desktop layout replaces the page, closes
// the window, signs out or switches the group, it asks the page; the page asks the member when it
// holds such input.
class PageLeaveGuard {
 public:
  virtual ~PageLeaveGuard() = default;

  // Whether leaving now would drop input (cheap; no question is shown).
  virtual bool hasUnsavedInput() const = 0;
  // Asks whether to drop the input and leave: true leaves (the page forgets the input), false
  // stays with everything as it was.
  virtual QCoro::Task<bool> confirmLeave() = 0;
};

}  // namespace kivelo
