/*
 * Keeps the flag and the callbacks in one State that copies of a token share, so cancelling
 * through one copy reaches callbacks registered through another.
 */
#include "reactive/cancel_token.h"

#include <map>

namespace kivelo {

struct CancelToken::State {
    bool cancelled = false;
    int nextId = 1;
    std::map<int, std::function<void()>> callbacks;
};

CancelToken::CancelToken() : _state(std::make_shared<State>()) {}

void CancelToken::cancel() const {
    if (_state->cancelled) {
        return;
    }
    _state->cancelled = true;
    // Moved out first, so a callback that calls removeCallback() can't alter the map being walked.
    auto callbacks = std::move(_state->callbacks);
    _state->callbacks.clear();
    for (auto &[id, callback] : callbacks) {
        callback();
    }
}

bool CancelToken::isCancelled() const { return _state->cancelled; }

int CancelToken::onCancel(std::function<void()> callback) const {
    // Real ids start at 1, so passing 0 to removeCallback() removes nothing.
    if (_state->cancelled) {
        return 0;
    }
    const int id = _state->nextId++;
    _state->callbacks.emplace(id, std::move(callback));
    return id;
}

void CancelToken::removeCallback(int id) const { _state->callbacks.erase(id); }

} // namespace kivelo
