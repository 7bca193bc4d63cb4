#pragma once

namespace kivelo {

// Thrown by ObjectGuard::operator() when the guarded object went away during the wait. It is not a
// std::exception, so the usual `catch (const std::exception &)` of a handler does not swallow it;
// launch() ends the coroutine quietly on it.
struct ObjectGone {};

} // namespace kivelo
