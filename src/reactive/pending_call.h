#pragma once

namespace kivelo {

// A call waiting for its time (see Clock::callAfter); destroying the handle cancels it.
class PendingCall {
public:
    virtual ~PendingCall() = default;
};

} // namespace kivelo
