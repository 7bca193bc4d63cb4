#pragma once

#include "reactive/async_value.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace kivelo {

// The common shape of a notifier's write whose state is an AsyncStatus: the state is loading while
// `work()` runs, then done or the failure, stored only while the notifier still exists; the answer
// is true on success. `store` sets the notifier's state (setState is the notifier's own, so the
// caller passes it); `work` is called once, at once, and returns the write's task (what it needs
// it captures by value: it runs while the caller has long returned).
//
//     auto repository = self->ref().read(noteRepositoryProvider);
//     return statusWrite(self, [self](AsyncStatus s) { self->setState(std::move(s)); },
//                        [repository, noteId] { return repository->deleteNote(noteId); });
QCoro::Task<bool> statusWrite(const QObject *self, std::function<void(AsyncStatus)> store,
                              std::function<QCoro::Task<void>()> work);

} // namespace kivelo
