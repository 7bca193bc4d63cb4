#pragma once

#include "reactive/notifier_base.h"

#include <concepts>
#include <optional>

namespace kivelo {

// A value with write methods. Subclass it with a State record, give build() the initial state and
// write methods that call setState():
//
//     class TodoNotifier : public Notifier<AsyncStatus> {
//     public:
//         QCoro::Task<void> deleteTodo(QString id);   // by value: it is a coroutine
//     protected:
//         AsyncStatus build() override { return AsyncStatus::done(); }
//     };
//
// When something build() watched changes, or the provider is invalidated, the notifier is replaced
// by a new one; the old one is unmounted (setState() does nothing) and deleted once control returns
// to the event loop.
template<typename S>
class Notifier : public NotifierBase {
public:
    using State = S;

    const S &state() const { return *_state; }

protected:
    virtual S build() = 0;

    // Stores the new state; watchers hear of it when it differs. Ignored once unmounted.
    void setState(S next) {
        if (!mounted()) {
            return;
        }
        if constexpr (std::equality_comparable<S>) {
            if (_state && *_state == next) {
                return;
            }
        }
        _state.reset();
        _state.emplace(std::move(next));
        stateChanged();
    }

private:
    template<typename N>
    friend class NotifierElement;

    void initialize() {
        _state.reset();
        _state.emplace(build());
    }

    std::optional<S> _state;
};

} // namespace kivelo
