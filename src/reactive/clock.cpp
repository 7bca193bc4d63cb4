#include "reactive/clock.h"

#include <QTimer>

namespace kivelo {

namespace {

class TimerCall final : public PendingCall {
public:
    TimerCall(std::chrono::milliseconds delay, std::function<void()> callback) : _timer(new QTimer) {
        _timer->setSingleShot(true);
        QObject::connect(_timer, &QTimer::timeout, _timer, std::move(callback));
        _timer->start(delay);
    }
    ~TimerCall() override {
        // The handle is often dropped from inside the timeout itself (a resumed coroutine ends), so
        // the timer is only stopped here and deleted once its signal has returned.
        _timer->stop();
        _timer->disconnect();
        _timer->deleteLater();
    }

private:
    QTimer *_timer;
};

class SystemClock final : public Clock {
public:
    std::unique_ptr<PendingCall> callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override {
        return std::make_unique<TimerCall>(delay, std::move(callback));
    }
};

} // namespace

Clock &Clock::system() {
    static SystemClock clock;
    return clock;
}

} // namespace kivelo
