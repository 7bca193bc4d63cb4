#pragma once

#include "reactive/reactive.h"

#include <exception>
#include <functional>

#include <qcoro/qcorotask.h>

namespace kivelo {

class ChoreRepository;

// The shape every chore write notifier shares: its state is loading while a write runs, then done
// or the error; a write answers whether it went through and never throws (except where a caller
// needs the failure itself, see ChoreNotifier::completeChoreWithUsers). Two overlapping writes each
// set their own outcome; the one that ends last decides the state.
class ChoreWriteNotifier : public Notifier<AsyncStatus> {
protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

    using Work = std::function<QCoro::Task<void>(ChoreRepository &)>;
    // Runs `work` against the repository read now. With `rethrow` a failure is thrown on as well.
    QCoro::Task<bool> write(Work work, bool rethrow = false);

    // The task awaited with its result dropped.
    template<typename T>
    static QCoro::Task<void> discard(QCoro::Task<T> task) {
        co_await std::move(task);
    }

private:
    static QCoro::Task<bool> runWrite(ChoreWriteNotifier *self, Work work, bool rethrow);
};

} // namespace kivelo
