#pragma once

#include <functional>
#include <memory>

namespace kivelo {

// Shared cancellation flag for coroutine waits; copies share the flag. cancel() runs the registered
// callbacks once, at once.
class CancelToken {
public:
    CancelToken();

    void cancel() const;
    bool isCancelled() const;

    // Registers a callback for cancel(); returns an id for removeCallback(). A token that is
    // already cancelled does not call it.
    int onCancel(std::function<void()> callback) const;
    void removeCallback(int id) const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace kivelo
