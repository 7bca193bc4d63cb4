#pragma once

#include "reactive/clock.h"

#include <QList>

#include <map>

namespace kivelo {

// A clock for tests: nothing happens until advance() moves time on, which runs every call that
// falls due, in time order (calls scheduled while advancing run too if they fall due in the span).
class FakeClock final : public Clock {
public:
    FakeClock() = default;
    ~FakeClock() override;
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    std::unique_ptr<PendingCall> callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override;

    void advance(std::chrono::milliseconds by);
    // Runs the next pending call, moving time to it; false when none is pending.
    bool advanceToNext();

    std::chrono::milliseconds now() const { return _now; }
    int pendingCount() const { return static_cast<int>(_calls.size()); }
    // The time left until the next pending call, or -1 ms when none is pending.
    std::chrono::milliseconds untilNext() const;

private:
    class Call;
    struct Entry {
        std::chrono::milliseconds due;
        std::function<void()> callback;
    };
    void cancel(quint64 id);

    std::chrono::milliseconds _now{0};
    quint64 _nextId = 1;
    std::map<quint64, Entry> _calls;
    std::shared_ptr<FakeClock *> _self = std::make_shared<FakeClock *>(this);
};

} // namespace kivelo
