#pragma once

#include "reactive/cancel_token.h"
#include "reactive/clock.h"

#include <QCoroTask>

#include <chrono>

namespace kivelo {

// Waits `duration` on `clock`; gives true when the time passed, false when `token` was cancelled
// first (at once if it already was). Cancelling resumes the waiting coroutine straight away.
QCoro::Task<bool> delay(std::chrono::milliseconds duration, CancelToken token = CancelToken(),
                        Clock &clock = Clock::system());

} // namespace kivelo
