#include "supabase/answer_reader.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>

namespace kivelo {

namespace {

// Two readers: the dashboard asks for several lists at once. The threads stay, so the memory
// they allocate keeps coming from the same few heaps instead of a new one per thread.
class AnswerThreads : public QThreadPool {
public:
    AnswerThreads() {
        setMaxThreadCount(2);
        setExpiryTimeout(-1);
        setObjectName(QStringLiteral("kivelo answer readers"));
    }
};

Q_GLOBAL_STATIC(AnswerThreads, answerThreads)

std::function<void(qsizetype)> &largeReadHook() {
    static std::function<void(qsizetype)> hook;
    return hook;
}

// The hand-over of the last body given to this thread's reader; a finished future when there is
// none. Each thread that hands in bodies keeps its own order.
QFuture<void> &lastHandOver() {
    thread_local QFuture<void> last;
    return last;
}

} // namespace

void AnswerReader::setLargeReadHook(std::function<void(qsizetype bytes)> hook) { largeReadHook() = std::move(hook); }

QCoro::Task<void> AnswerReader::run(QByteArray body, std::function<void(const QByteArray &)> work, Place place) {
    // A promise left unfinished (its reader gone) still lets the later ones through: its
    // destructor cancels and finishes it.
    auto handOver = std::make_shared<QPromise<void>>();
    handOver->start();
    const QFuture<void> earlier = std::exchange(lastHandOver(), handOver->future());
    if (place == Place::bySize && body.size() < kWorkerFrom) {
        work(body);
    } else {
        auto done = std::make_shared<QPromise<void>>();
        done->start();
        const QFuture<void> read = done->future();
        answerThreads()->start([done, body = std::move(body), work = std::move(work)]() mutable {
            if (const auto &hook = largeReadHook()) hook(body.size());
            work(body);
            // The body and the reader's own copies are let go here, not on the window's thread.
            body = QByteArray();
            work = nullptr;
            done->finish();
        });
        co_await read;
    }
    co_await earlier;
    handOver->finish();
}

} // namespace kivelo
