/*
 * Simulates time with a map of pending calls keyed by rising id. Time moves only when advance() or
 * advanceToNext() is called, and destroying a handle erases its entry from the map.
 */
#include "reactive/fake_clock.h"

namespace kivelo {

class FakeClock::Call final : public PendingCall {
public:
    Call(std::weak_ptr<FakeClock *> clock, quint64 id) : _clock(std::move(clock)), _id(id) {}
    ~Call() override {
        // The lock fails once the clock is gone, so a handle may outlive it.
        if (auto clock = _clock.lock()) {
            (*clock)->cancel(_id);
        }
    }

private:
    std::weak_ptr<FakeClock *> _clock;
    quint64 _id;
};

// Expires the handles' weak pointers before _calls is torn down, as a pending callback may itself
// own a handle.
FakeClock::~FakeClock() { _self.reset(); }

std::unique_ptr<PendingCall> FakeClock::callAfter(std::chrono::milliseconds delay, std::function<void()> callback) {
    const quint64 id = _nextId++;
    _calls.emplace(id, Entry{_now + delay, std::move(callback)});
    return std::make_unique<Call>(_self, id);
}

void FakeClock::cancel(quint64 id) { _calls.erase(id); }

std::chrono::milliseconds FakeClock::untilNext() const {
    if (_calls.empty()) {
        return std::chrono::milliseconds(-1);
    }
    auto due = _calls.begin()->second.due;
    for (const auto &[id, entry] : _calls) {
        due = std::min(due, entry.due);
    }
    return due - _now;
}

bool FakeClock::advanceToNext() {
    if (_calls.empty()) {
        return false;
    }
    // Earliest due first; equal times in scheduling order (ids grow).
    auto next = _calls.begin();
    for (auto it = _calls.begin(); it != _calls.end(); ++it) {
        if (it->second.due < next->second.due) {
            next = it;
        }
    }
    // A negative delay can leave a call due in the past; max() keeps time from running backwards.
    _now = std::max(_now, next->second.due);
    // Taken out and erased before it runs, since the callback may schedule calls or drop its own
    // handle, changing the map.
    auto callback = std::move(next->second.callback);
    _calls.erase(next);
    callback();
    return true;
}

// With calls due at 10 and 30 ms, advance(20) from 0 runs the first at 10, stops because 10 + 20
// exceeds 20, and sets the time to 20.
void FakeClock::advance(std::chrono::milliseconds by) {
    const auto end = _now + by;
    while (!_calls.empty()) {
        const auto wait = untilNext();
        if (_now + wait > end) {
            break;
        }
        advanceToNext();
    }
    _now = end;
}

} // namespace kivelo
