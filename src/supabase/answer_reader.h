#pragma once

#include <QByteArray>
#include <QFuture>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kivelo {

// Turns the body of a backend answer into a value (JSON parsed, rows mapped into records). A small
// body is read where it arrived, on the window's thread: handing it to another thread would cost
// more than reading it. From `kWorkerFrom` bytes on (a list of thousands of rows, a note of
// megabytes, a busy month) it is read on a worker thread and only the finished value comes back,
// so the window keeps painting and taking input meanwhile.
//
// The values come back on the calling thread in the order the bodies were handed in: a small
// answer that arrived after a large one waits until the large one has been handed over, so what
// the user sees is never put together from answers applied out of turn. A failure of `read` (an
// unreadable body, a row no record can hold) is thrown to the caller in its turn, as the same
// failure on the calling thread would have been.
class AnswerReader {
public:
    static constexpr qsizetype kWorkerFrom = 256 * 1024;

    // Where a body is read: by its size (above), or on the worker whatever its size, for an answer
    // that is small but whose reading builds much (a page of rows made into the compact form a
    // long list keeps), and that arrives while the window is busy (a scroll).
    enum class Place { bySize, worker };

    template<typename Result, typename Read>
    static QCoro::Task<Result> read(QByteArray body, Read read, Place place = Place::bySize);

    // Starts each reader thread and has it read one made-up answer of a busy month's size, once,
    // off the calling thread: the first large answer a process read otherwise also paid for its
    // reader thread's start and for every page of that thread's fresh heap (a month's answer read
    // first took two to three times as long as the same answer read again). Run after the
    // client's first frame; the returned future finishes once both have read.
    static QFuture<void> warmUp();

    // Reads one made-up answer of a third of a busy month's size on the calling thread and lets it
    // go: a thread's first large piece of work also paid for every page of its fresh heap, so the
    // threads that build a page's rows from what was read run this once ahead. A third: it grows a
    // thread's heap about as far as a busy month's appointments need, and each thread keeps what it
    // grew (about 2.5 MB; a whole month's sample kept 4 MB on each of the eight).
    static void readSample();

    // For tests and measurements: called on the thread that reads each body read on the worker
    // (of `kWorkerFrom` bytes or more, or asked there), just before it is read. Set it while no
    // answer is being read.
    static void setLargeReadHook(std::function<void(qsizetype bytes)> hook);

private:
    // Runs `work(body)` here or on the worker (by `place` and the body's size) and returns once it
    // has run and every body handed in earlier has been handed back. `work` never throws.
    static QCoro::Task<void> run(QByteArray body, std::function<void(const QByteArray &)> work, Place place);
};

template<typename Result, typename Read>
QCoro::Task<Result> AnswerReader::read(QByteArray body, Read read, Place place) {
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    std::function<void(const QByteArray &)> work = [outcome, read = std::move(read)](const QByteArray &bytes) {
        try {
            outcome->value.emplace(read(bytes));
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    };
    co_await run(std::move(body), std::move(work), place);
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    Result value = std::move(*outcome->value);
    co_return value;
}

} // namespace kivelo
