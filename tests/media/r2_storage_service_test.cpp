// The media worker client against the stand-in's worker: multipart uploads with progress,
// retries on a fake clock, time-outs, aborts, buckets and signed URLs.

#include "data/service/r2_storage_service.h"
#include "foundation/core/uuid.h"
#include "media/media_test_support.h"
#include "reactive/fake_clock.h"
#include "supabase/tiny_http_server.h"

#include <QNetworkAccessManager>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace std::chrono_literals;

namespace {

// Null outside the span from initTestCase to cleanupTestCase. It points at the running test
// object's _log, because a Qt message handler is a plain function and cannot reach members.
QStringList* gLog = nullptr;
// Stays null when initTestCase skips before installing captureLog; cleanupTestCase relies on that
// to know whether there is a handler to restore.
QtMessageHandler gPrevious = nullptr;

void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The category is compared by exact text and may be null, so it is checked before being
    // wrapped. Messages of other categories never enter the log that the tests count lines in.
    if (gLog != nullptr && context.category != nullptr &&
        QLatin1String(context.category) == QLatin1String("kivelo.data.R2StorageService")) {
        gLog->append(message);
    }
    // Captured or not, the message is passed on, so the handler that was active before still
    // prints and processes it.
    gPrevious(type, context, message);
}

// An upload run to its end on the event loop while the fake clock is moved on to every wait.
struct ClockedRun {
    // The task's result: the object key for an upload, the etag when the task came through etagOf.
    // Empty when the task threw or did not finish.
    std::optional<QString> key;
    QString error;
    // The fake-clock delays in the order they were met, one entry per jump. Two retries of a part
    // give {2000, 5000}; an empty list means the service never waited on the clock.
    QList<qint64> waitsMs;
};

// Turns the outcome of a task into plain data, so that a failure is compared as text rather than
// thrown through the event loop. The done flag is set last on both paths, so the result is
// complete once the loop sees it.
QCoro::Task<> runInto(QCoro::Task<QString> task, ClockedRun* run, bool* done) {
    try {
        run->key = co_await task;
    } catch (const std::exception& e) {
        run->error = Exception::textOf(e);
    }
    *done = true;
}

// Starts the task without awaiting it, then alternates between short turns of the real event loop,
// in which network replies arrive, and jumps of the fake clock to its next wait. Back-offs of 2
// and 5 seconds thus pass in milliseconds, yet their exact lengths are recorded.
ClockedRun runWithClock(QCoro::Task<QString> task, FakeClock& clock) {
    ClockedRun run;
    bool done = false;
    runInto(std::move(task), &run, &done);
    QElapsedTimer elapsed;
    elapsed.start();
    // This limit is real time, not fake-clock time, so a task that hangs ends as "did not finish"
    // after 60 seconds instead of blocking the whole run.
    while (!done && elapsed.elapsed() < 60000) {
        QTest::qWait(5);
        if (clock.pendingCount() > 0) {
            // The distance has to be read before the jump; afterwards the clock stands at that
            // wait and the length is gone.
            run.waitsMs.append(clock.untilNext().count());
            clock.advanceToNext();
        }
    }
    if (!done) run.error = QStringLiteral("did not finish");
    return run;
}

// runWithClock accepts only tasks that yield a QString, so this reduces an uploaded part to its
// etag and lets a single uploadPart call be driven the same way as a whole upload.
QCoro::Task<QString> etagOf(QCoro::Task<UploadPart> part) { co_return (co_await part).etag; }

} // namespace

class R2StorageServiceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BackendTestClient> _backend;
    std::unique_ptr<SignedInClient> _alice;
    QTemporaryDir _files;
    // Only runWithClock moves this clock. Tests that use awaitTask alone are therefore those in
    // which no retry delay is expected.
    FakeClock _clock;
    QStringList _log;

    // Builds a fresh service on every call, so settings changed on one, such as the part time-out,
    // do not carry over to the next. A null client means Alice's.
    R2StorageService service(SupabaseClient* client = nullptr) {
        R2StorageService s(client != nullptr ? client : _alice->get());
        const QString base = _backend->env().mediaWorkerUrl;
        // The address is captured by copy because the lambda lives on in the service after this
        // function has returned.
        s.setBaseUrlSource([base] { return base; });
        s.setClock(&_clock);
        s.setChunkSize(256);
        return s;
    }
    void setPartSize(int bytes) { control(*_backend, "POST", QStringLiteral("/test/v1/media"), {{"partSize", bytes}}); }
    // An unreadable file gives an empty array, so a comparison with a non-empty download fails
    // instead of crashing.
    QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Reads the type from the stored row rather than from a download's headers, so it shows what
    // the upload itself recorded.
    QString storedContentType(const QString& key) {
        return _backend->sql("select content_type from storage.objects where service = 'media' and name = '" + key + "'");
    }

private slots:
    void initTestCase() {
        QString error;
        const auto env = BackendTestEnv::fromEnvironment(&error);
        // A skip here skips every test in the class, so the tests may use _backend and _alice
        // without checking them.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _backend = std::make_unique<BackendTestClient>(env);
        _alice = std::make_unique<SignedInClient>(*_backend, kAlice);
        gLog = &_log;
        gPrevious = qInstallMessageHandler(captureLog);
    }
    void cleanupTestCase() {
        // The old handler goes back before gLog is cleared, and before _log is destroyed with the
        // test object.
        if (gPrevious != nullptr) qInstallMessageHandler(gPrevious);
        gLog = nullptr;
    }
    void init() {
        // Tests count matching log lines, so lines from an earlier row would spoil the numbers.
        _log.clear();
        // The byte counts in the tests are chosen against parts of 1024 bytes: 700 bytes make one
        // part, 1500 make two, 2560 make three.
        setPartSize(1024);
    }
    void cleanup() {
        // A planted fault may not have been used up, for instance when a test fails early; it
        // would then hit the next test's requests.
        control(*_backend, "DELETE", QStringLiteral("/test/v1/faults"));
        setPartSize(5 * 1024 * 1024);
    }

    void uploadsInPartsWithProgress() {
        const QString path = writeFile(_files, QStringLiteral("photo.jpg"), 2560); // 2.5 parts
        QList<double> progress;
        const QString name = Uuid::v4();
        const auto run = runWithClock(service().uploadToR2Multipart(QStringLiteral("album-1"), path, name, kSato,
                                                                    std::nullopt,
                                                                    [&](double f) { progress.append(f); }),
                                      _clock);
        QVERIFY2(run.key.has_value(), qPrintable(run.error));
        QCOMPARE(*run.key, kSato + "/album-1/" + name);
        // The parts are 1024, 1024 and 512 bytes, so the fractions after each are 1024/2560 = 0.4,
        // 2048/2560 = 0.8 and 1.0.
        QCOMPARE(progress, (QList<double>{0.4, 0.8, 1.0}));
        QVERIFY(run.waitsMs.isEmpty());
        // The last part's 512 bytes are about 0.0005 MB, which shows as 0.0 with one decimal.
        QVERIFY(_log.contains(QStringLiteral("Uploading part 3/3 (0.0MB)")));

        // The completed object holds the file's bytes in order and its content type.
        const QString url = awaitTask(service().getSignedUrl(*run.key));
        const auto [status, body] = fetch(url);
        QCOMPARE(status, 200);
        QCOMPARE(body, contents(path));
        QCOMPARE(storedContentType(*run.key), QStringLiteral("image/jpeg"));

        // Neither the key nor a signed URL reached the log.
        for (const QString& line : std::as_const(_log)) {
            // The key ends in the generated name, so searching for the name also finds the key.
            // The log by now covers both the upload and the signing call.
            QVERIFY2(!line.contains(name) && !line.contains(QStringLiteral("token=")), qPrintable(line));
        }
    }

    void contentTypeFromTheLocalFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contentType");
        // The upper-case extension shows that the lookup ignores case; the next row shows the
        // fallback for an extension it does not know.
        QTest::newRow("video") << "clip.MP4" << "video/mp4";
        QTest::newRow("unknown") << "blob.xyz" << "application/octet-stream";
    }
    void contentTypeFromTheLocalFile() {
        QFETCH(QString, name);
        QFETCH(QString, contentType);
        const QString key = awaitTask(service().uploadToR2Multipart(QStringLiteral("album-1"),
                                                                    writeFile(_files, name, 300), Uuid::v4(), kSato));
        QCOMPARE(storedContentType(key), contentType);
    }

    // With no bytes there is no part to send and no progress to report, but the upload is still
    // started and completed, so an empty object exists and can be fetched.
    void emptyFileCompletesWithoutParts() {
        int calls = 0;
        const QString key = awaitTask(service().uploadToR2Multipart(QStringLiteral("album-1"),
                                                                    writeFile(_files, QStringLiteral("empty.png"), 0),
                                                                    Uuid::v4(), kSato, std::nullopt,
                                                                    [&](double) { ++calls; }));
        QCOMPARE(calls, 0);
        QVERIFY(_log.contains(QStringLiteral("Completing multipart upload with 0 parts")));
        const auto [status, body] = fetch(awaitTask(service().getSignedUrl(key)));
        QCOMPARE(status, 200);
        QVERIFY(body.isEmpty());
    }

    void retriesGatewayFailuresAfterTwoThenFiveSeconds() {
        // 700 bytes fit in one part, so both 503 answers hit the same part and its third attempt
        // succeeds.
        control(*_backend, "POST", QStringLiteral("/test/v1/faults/parts"), {{"count", 2}, {"status", 503}});
        const QString path = writeFile(_files, QStringLiteral("retry.png"), 700);
        const auto run = runWithClock(service().uploadToR2Multipart(QStringLiteral("album-1"), path, Uuid::v4(), kSato),
                                      _clock);
        QVERIFY2(run.key.has_value(), qPrintable(run.error));
        QCOMPARE(run.waitsMs, (QList<qint64>{2000, 5000}));
        QCOMPARE(fetch(awaitTask(service().getSignedUrl(*run.key))).second, contents(path));
    }

    void failedPartsAbortAndReportTheFirstError_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("abortFails");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<qint64>>("waits");
        // Three attempts have only two waits between them: no delay follows the last failure.
        QTest::newRow("three 503") << 3 << 503 << false << "Exception: Part upload failed after 3 attempts"
                                   << QList<qint64>{2000, 5000};
        QTest::newRow("three 504") << 3 << 504 << false << "Exception: Part upload failed after 3 attempts"
                                               << QList<qint64>{2000, 5000};
        // A client error whose text names no gateway status is final at once; a failing abort is
        // only logged.
        QTest::newRow("400, abort fails") << 1 << 400 << true << "Exception: Part upload failed with status 400: "
                                          << QList<qint64>{};
    }
    void failedPartsAbortAndReportTheFirstError() {
        QFETCH(int, count);
        QFETCH(int, status);
        QFETCH(bool, abortFails);
        QFETCH(QString, error);
        QFETCH(QList<qint64>, waits);
        control(*_backend, "POST", QStringLiteral("/test/v1/faults/parts"), {{"count", count}, {"status", status}});
        if (abortFails) {
            // Makes the abort fail as well. The expected error stays the part's 400, so a failed
            // clean-up must not replace the cause.
            control(*_backend, "POST", QStringLiteral("/test/v1/faults/fail-once"),
                    {{"path", "/api/upload/multipart/abort"}, {"status", 500}, {"method", "POST"}});
        }
        // 2000 bytes make two parts, of 1024 and 976 bytes. The expected waits are those of one
        // part alone, since a part that finally fails ends the upload.
        const auto run = runWithClock(service().uploadToR2Multipart(QStringLiteral("album-1"),
                                                                    writeFile(_files, QStringLiteral("fail.png"), 2000),
                                                                    Uuid::v4(), kSato),
                                      _clock);
        QVERIFY(!run.key.has_value());
        QVERIFY2(run.error.startsWith(error), qPrintable(run.error));
        QCOMPARE(run.waitsMs, waits);
        QVERIFY(_log.contains(QStringLiteral("Multipart upload failed, aborting: ") + run.error));
        QCOMPARE(_log.filter(QStringLiteral("Failed to abort multipart upload")).size(), abortFails ? 1 : 0);
        // The stand-in answers an injected failure without reading the request body, which spoils
        // the next request on that connection: start the next test on a fresh one.
        R2StorageService::network()->clearConnectionCache();
    }

    // Besides a 502, 503 or 504 status, a failure whose text names one of them is tried again
    // (a proxy that wraps the gateway's answer in another status); other failures end at once.
    // `answers`: the statuses in turn, each answered with `body`.
    void partFailureNamingAGatewayStatusIsRetried_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<qint64>>("waits");
        // The status 400 alone would be final; the 503 in the body earns the retry, which succeeds
        // after one wait of 2 seconds.
        QTest::newRow("400 naming 503, then 200")
            << QList<int>{400, 200} << QByteArray("upstream answered 503") << QString() << QList<qint64>{2000};
        // When the attempts run out, this kind of failure keeps its own status and body in the
        // message, unlike a real 503 or 504, which ends as "failed after 3 attempts".
        QTest::newRow("500 naming 502, three times")
            << QList<int>{500, 500, 500} << QByteArray("Bad gateway (502)")
            << "Exception: Part upload failed with status 500: Bad gateway (502)" << QList<qint64>{2000, 5000};
        QTest::newRow("500 naming 504, then 200")
            << QList<int>{500, 200} << QByteArray("timeout 504") << QString() << QList<qint64>{2000};
        // 501 looks similar but is not among the retried statuses, so one request and no wait are
        // expected.
        QTest::newRow("400 naming none") << QList<int>{400} << QByteArray("bad part 501")
                                         << "Exception: Part upload failed with status 400: bad part 501"
                                         << QList<qint64>{};
    }
    void partFailureNamingAGatewayStatusIsRetried() {
        QFETCH(QList<int>, answers);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QList<qint64>, waits);
        int next = 0;
        TinyHttpServer worker([&](const TinyHttpServer::Request&) -> std::optional<TinyHttpServer::Answer> {
            // Answers are handed out by request order. A request beyond the list gets 599, and the
            // count at the end of the test exposes it too.
            const int status = answers.value(next++, 599);
            if (status == 200) return TinyHttpServer::Answer{200, R"({"partNumber":1,"etag":"e1"})", {}};
            return TinyHttpServer::Answer{status, body, {}};
        });
        R2StorageService s = service();
        const QString base = worker.url().toString();
        // Replaces only the address set by service(); the fake clock and chunk size stay.
        s.setBaseUrlSource([base] { return base; });
        // Calling uploadPart directly leaves out start, completion and abort, so each request the
        // server sees is one attempt at the part.
        const auto run = runWithClock(etagOf(s.uploadPart(std::nullopt, "0123456789", kSato + QStringLiteral("/a/b"), 1,
                                                          QStringLiteral("upload-1"))),
                                      _clock);
        QCOMPARE(run.error, error);
        QCOMPARE(run.key.value_or(QString()), error.isEmpty() ? QStringLiteral("e1") : QString());
        QCOMPARE(run.waitsMs, waits);
        QCOMPARE(worker.requests().size(), answers.size());
    }

    void failedStartOrCompletion_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("aborted");
        // Nothing was started, so nothing is aborted.
        QTest::newRow("start") << "/api/upload/multipart/start" << "Exception: Failed to start multipart upload" << false;
        // By the time completion fails both parts have been sent and an upload is open, hence the
        // abort.
        QTest::newRow("complete") << "/api/upload/multipart/complete"
                                  << "Exception: Failed to complete multipart upload" << true;
    }
    void failedStartOrCompletion() {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QFETCH(bool, aborted);
        control(*_backend, "POST", QStringLiteral("/test/v1/faults/fail-once"),
                {{"path", path}, {"status", 500}, {"method", "POST"}});
        const QString text = failureText([&] {
            awaitTask(service().uploadToR2Multipart(QStringLiteral("album-1"),
                                                    writeFile(_files, QStringLiteral("c.png"), 1500), Uuid::v4(), kSato));
        });
        R2StorageService::network()->clearConnectionCache(); // see failedPartsAbortAndReportTheFirstError
        QCOMPARE(text, error);
        QCOMPARE(_log.filter(QStringLiteral("Multipart upload failed, aborting")).size(), aborted ? 1 : 0);
    }

    void silentPartsTimeOutAndAreRetried() {
        R2StorageService s = service();
        // Real time: each part answer is held back 600 ms, so every attempt runs out at 150 ms.
        // The time-out does not run on the fake clock, or 150 would appear among the recorded
        // waits.
        s.setPartTimeout(150ms);
        control(*_backend, "POST", QStringLiteral("/test/v1/faults/delay"),
                {{"ms", 600}, {"path", "/api/upload/multipart/part"}});
        const auto run = runWithClock(s.uploadToR2Multipart(QStringLiteral("album-1"),
                                                            writeFile(_files, QStringLiteral("slow.png"), 100),
                                                            Uuid::v4(), kSato),
                                      _clock);
        // Time-outs share the retry delays of gateway failures but keep their own final message.
        QCOMPARE(run.error, QStringLiteral("Exception: Part upload timed out"));
        QCOMPARE(run.waitsMs, (QList<qint64>{2000, 5000}));
        QCOMPARE(_log.filter(QStringLiteral("Part upload timed out (attempt ")).size(), 3);
        QTest::qWait(700); // let the late answers arrive and be dropped
    }

    void abortedUploadTakesNoMoreParts() {
        R2StorageService s = service();
        const auto session = awaitTask(s.startMultipartUpload(std::nullopt, QStringLiteral("image/png"), 10,
                                                              Uuid::v4(), kSato, QStringLiteral("album-1"), false));
        // The part size comes from the worker's answer to the start call, here the 1024 set in
        // init.
        QCOMPARE(session.partSize, 1024);
        awaitTask(s.abortMultipartUpload(std::nullopt, session.key, session.uploadId));
        const QString text =
            failureText([&] { awaitTask(s.uploadPart(std::nullopt, "0123456789", session.key, 1, session.uploadId)); });
        // Any 4xx status will do. Such an answer is not retried, so awaitTask can be used without
        // moving the clock.
        QVERIFY2(text.startsWith(QStringLiteral("Exception: Part upload failed with status 4")), qPrintable(text));
    }

    void bucketTravelsWithEveryCall() {
        const QString path = writeFile(_files, QStringLiteral("dish.png"), 1500);
        // The 1500 bytes need two parts, so start, both part calls and completion must all name
        // the same bucket for the object to come out whole.
        const QString key = awaitTask(service().uploadToR2Multipart(QStringLiteral("recipe-1"), path, Uuid::v4(), kSato,
                                                                    QStringLiteral("recipes")));
        const QString url = awaitTask(service().getSignedUrl(key, {}, QStringLiteral("recipes")));
        QCOMPARE(fetch(url).second, contents(path));
        // Without the bucket the worker looks in its default bucket, where the object is not.
        QCOMPARE(failureText([&] { awaitTask(service().getSignedUrl(key)); }),
                 QStringLiteral("Exception: Failed to get signed URL"));

        // Extra query parameters are merged into the signed URL.
        const QString merged = awaitTask(
            service().getSignedUrl(key, {{QStringLiteral("download"), QStringLiteral("1")}}, QStringLiteral("recipes")));
        QCOMPARE(QUrlQuery(QUrl(merged)).queryItemValue(QStringLiteral("download")), QStringLiteral("1"));
        // The added parameter must leave the signature usable, so the merged URL is fetched as
        // well as parsed.
        QCOMPARE(fetch(merged).first, 200);
    }

    void refusesWithoutSessionOrWithAnUnsafeKey() {
        SignedInClient nobody(*_backend, QString());
        const QString path = writeFile(_files, QStringLiteral("x.png"), 10);
        QCOMPARE(failureText([&] {
                     awaitTask(service(nobody.get()).uploadToR2Multipart(QStringLiteral("a"), path, Uuid::v4(), kSato));
                 }),
                 QStringLiteral("Exception: Not authenticated"));
        QCOMPARE(failureText([&] { awaitTask(service(nobody.get()).getSignedUrl(kSato + QStringLiteral("/a/b"))); }),
                 QStringLiteral("Exception: Not authenticated"));
        // Alice is signed in and the key begins with her own household's id, so the refusal can
        // only come from the ".." segment.
        QCOMPARE(failureText([&] { awaitTask(service().getSignedUrl(kSato + QStringLiteral("/../x/b"))); }),
                 QStringLiteral("Exception: Invalid object key"));
    }
};

// Runs on a QCoreApplication without a display; the event loop it provides is what network replies
// and qWait need.
QTEST_GUILESS_MAIN(R2StorageServiceTest)
#include "r2_storage_service_test.moc"
