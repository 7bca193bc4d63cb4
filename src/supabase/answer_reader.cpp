#include "supabase/answer_reader.h"

#include "foundation/core/worker_threads.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

// A made-up answer of `events` events of about 25 keys each and four times as many occurrences,
// parsed and every value read out, as a real read does (600 events: about 700 KB, a busy month).
void readSampleAnswer(int events) {
    QByteArray text;
    text.reserve(800 * 1024);
    text += "{\"events\":[";
    for (int i = 0; i < events; ++i) {
        if (i > 0) text += ',';
        text += "{\"id\":\"7e000000-0000-4000-8000-" + QByteArray::number(i).rightJustified(12, '0') + '"';
        for (int key = 0; key < 24; ++key) {
            text += ",\"key_" + QByteArray::number(key) + "\":\"2026-12-16T09:00:00+00:00 value " +
                    QByteArray::number(i * 24 + key) + '"';
        }
        text += '}';
    }
    text += "],\"occurrences\":[";
    for (int i = 0; i < events * 25 / 6; ++i) {
        if (i > 0) text += ',';
        text += "[" + QByteArray::number(i % events) + ",\"2026-12-16T09:00:00+00:00\",\"2026-12-16T10:00:00+00:00\",true]";
    }
    text += "]}";
    if (const auto &hook = largeReadHook()) hook(text.size());
    const QJsonObject answer = QJsonDocument::fromJson(text).object();
    QList<QVariantHash> read;
    for (const QJsonValue &event : answer.value(QStringLiteral("events")).toArray())
        read.append(event.toObject().toVariantHash());
    for (const QJsonValue &occurrence : answer.value(QStringLiteral("occurrences")).toArray())
        (void)occurrence.toArray().toVariantList();
}

} // namespace

QFuture<void> AnswerReader::warmUp() { return onEachThreadOf(answerThreads(), [] { readSampleAnswer(600); }); }

void AnswerReader::readSample() { readSampleAnswer(200); }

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
