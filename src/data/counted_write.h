#pragma once

// Writes that count: a chore's completion with its credits, a reward reserved for points, a
// completion undone. A lost answer (the backend stored the write, its answer never came) leaves
// their outcome unknown, and acting on a guess counts twice: sending the write anew credits or
// reserves again, putting back what "failed" takes back what is stored. So every such write is
// keyed by its action (the redemption's id, the completion's time, the completion being undone),
// made once by the screen and sent with every attempt, and after any failure what the backend
// holds under that key is read before anything is reported, sent again or put back:
//
//   co_return co_await countedWrite<ChoreRewardRedemption>(
//       [&] { return redeem(client, id, rewardId); },            // the write
//       [&] { return kRedemptionRows.readBackAs<...>(client, id); }); // what is stored under its key
//
// - the write succeeded: its result;
// - it failed and the key's effect is stored (this attempt's or an earlier one's): that result,
//   as a success: the member's click reached what it asked for, once;
// - it failed and nothing of it is stored, or the read failed too: the write's own failure. The
//   screen keeps the key, so the next click finds an earlier attempt's effect instead of adding
//   another.
//
// The callables run inside the awaited call, so references to the caller's values stay valid.

#include <QLoggingCategory>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace kivelo {

Q_DECLARE_LOGGING_CATEGORY(lcCountedWrites)

template<typename T, typename Write, typename ReadStored>
QCoro::Task<T> countedWrite(Write write, ReadStored readStored) {
    std::exception_ptr failure;
    try {
        co_return co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<T> stored;
    try {
        stored = co_await readStored();
    } catch (const std::exception &e) {
        qCWarning(lcCountedWrites) << "what a failed write stored could not be read:" << e.what();
    }
    if (stored) co_return std::move(*stored);
    std::rethrow_exception(failure);
}

} // namespace kivelo
