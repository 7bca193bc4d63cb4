// Where and in which order backend answers are read: a large answer is parsed and mapped away from
// the window's thread, a small one where it arrived, and the values come back in the order the
// answers were handed in whichever finished reading first.
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/answer_reader.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_exception.h"
#include "supabase/supabase_http.h"
#include "tiny_http_server.h"

#include <QJsonArray>
#include <QMutex>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace kivelo;

namespace {

// `count` rows of about 100 bytes each.
QByteArray rowsBody(int count) {
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        rows.append(QJsonObject{{QStringLiteral("id"), i},
                                {QStringLiteral("title"), QStringLiteral("Row %1 with some text to make it longer").arg(i)},
                                {QStringLiteral("done"), i % 2 == 0}});
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

// A text of more than 16 KB made of `piece` repeated, as it stands between a JSON string's quotes.
QByteArray longText(const QByteArray &piece) {
    QByteArray text;
    while (text.size() < 40000) text += piece;
    return text;
}

// Hands `body` to the reader with `read` and notes, on the calling thread, when its value came back.
QCoro::Task<void> readInto(QByteArray body, std::function<QString(const QByteArray &)> read, QStringList *handedBack) {
    try {
        handedBack->append(co_await AnswerReader::read<QString>(std::move(body), std::move(read)));
    } catch (const std::exception &e) {
        handedBack->append(QStringLiteral("failed: ") + QString::fromUtf8(e.what()));
    }
}

std::function<QString(const QByteArray &)> named(const QString &name, std::chrono::milliseconds takes) {
    return [name, takes](const QByteArray &) {
        std::this_thread::sleep_for(takes);
        return name;
    };
}

} // namespace

Q_DECLARE_METATYPE(kivelo::AnswerReader::Place)

class AnswerReaderTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { AnswerReader::setLargeReadHook(nullptr); }

    void largeAnswersAreReadAwayFromTheWindow_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<AnswerReader::Place>("place");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("a few rows, read where they arrived") << 20 << AnswerReader::Place::bySize << false;
        QTest::newRow("thousands of rows, read on a worker") << 8000 << AnswerReader::Place::bySize << true;
        QTest::newRow("a few rows, asked on a worker") << 20 << AnswerReader::Place::worker << true;
    }

    // Through the client as the data sources use it: parse and mapping run on one thread, the
    // window's only for an answer below the size from which a worker reads it.
    void largeAnswersAreReadAwayFromTheWindow() {
        QFETCH(int, rows);
        QFETCH(AnswerReader::Place, place);
        QFETCH(bool, onWorker);
        const QByteArray body = rowsBody(rows);
        const bool large = body.size() >= AnswerReader::kWorkerFrom;
        QCOMPARE(large, onWorker && place == AnswerReader::Place::bySize);
        TinyHttpServer server([&](const auto &) { return TinyHttpServer::Answer{200, body, {}}; });
        SupabaseClient client(server.url(), QStringLiteral("anon-key"), std::make_shared<MemorySecretStore>(),
                              std::make_shared<FakeUrlOpener>());

        std::atomic<QThread *> parsedOn = nullptr;
        std::atomic<QThread *> mappedOn = nullptr;
        AnswerReader::setLargeReadHook([&](qsizetype) { parsedOn = QThread::currentThread(); });
        const auto mapped = test::awaitTask(client.from(QStringLiteral("t")).select().rowsAs(
            [&](const QJsonArray &read) {
                mappedOn = QThread::currentThread();
                QStringList titles;
                for (const auto &row : read) titles.append(row.toObject().value(QStringLiteral("title")).toString());
                return titles;
            },
            place));
        QCOMPARE(mapped.size(), rows);
        QCOMPARE(mapped.last(), QStringLiteral("Row %1 with some text to make it longer").arg(rows - 1));
        QCOMPARE(mappedOn.load() != QThread::currentThread(), onWorker);
        QCOMPARE(parsedOn.load() != nullptr, onWorker);
        if (onWorker) QCOMPARE(parsedOn.load(), mappedOn.load());

        // The plain rows come the same way, and the same answer cut short is unreadable at any size.
        parsedOn = nullptr;
        QCOMPARE(test::awaitTask(client.from(QStringLiteral("t")).select().rows()).size(), rows);
        QCOMPARE(parsedOn.load() != nullptr && parsedOn.load() != QThread::currentThread(), large);
        const QByteArray cut = body.left(body.size() - 3);
        server.setHandler([&](const auto &) { return TinyHttpServer::Answer{200, cut, {}}; });
        try {
            test::awaitTask(client.from(QStringLiteral("t")).select().rows());
            QFAIL("a cut answer was read");
        } catch (const SupabaseException &e) {
            QCOMPARE(e.kind(), SupabaseException::Kind::badResponse);
        }
    }

    // The warm-up has every reader thread read once, none of them the caller's, and reads handed in
    // afterwards still come back in order.
    void warmUpReadsOnEachReaderThread() {
        QMutex lock;
        QSet<QThread *> readers;
        AnswerReader::setLargeReadHook([&](qsizetype bytes) {
            QVERIFY(bytes >= AnswerReader::kWorkerFrom);
            const QMutexLocker locked(&lock);
            readers.insert(QThread::currentThread());
        });
        QFuture<void> warmed = AnswerReader::warmUp();
        QVERIFY(QTest::qWaitFor([&] { return warmed.isFinished(); }, 10000));
        AnswerReader::setLargeReadHook(nullptr);
        QCOMPARE(readers.size(), 2);
        QVERIFY(!readers.contains(QThread::currentThread()));

        QStringList handedBack;
        readInto(rowsBody(8000), named(QStringLiteral("large"), std::chrono::milliseconds(50)), &handedBack);
        readInto(rowsBody(2), named(QStringLiteral("small"), {}), &handedBack);
        QVERIFY(QTest::qWaitFor([&] { return handedBack.size() == 2; }, 10000));
        QCOMPARE(handedBack, (QStringList{QStringLiteral("large"), QStringLiteral("small")}));
    }

    // An answer holding long texts full of escapes (a long note's delta, its quotes escaped) reads
    // exactly as Qt's own reader reads it: escapes of every kind, characters beyond the basic plane,
    // long texts in keys and nested places, and what Qt's reader takes leniently or refuses.
    void longEscapedTextsReadAsQtReadsThem_data() {
        QTest::addColumn<QByteArray>("body");
        const QByteArray delta = longText("{\\\"insert\\\":\\\"item \\\\ 1\\\"},{\\\"insert\\\":\\\"\\\\n\\\",\\\"attributes\\\":{\\\"list\\\":\\\"bullet\\\"}},");
        const QByteArray escapes = longText("\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u65e5\\ud83d\\ude00 \xe6""\x97""\xa5""\xf0""\x9f""\x98""\x80"" ");
        QTest::newRow("a note's row") << (QByteArray("[{\"id\":\"a\",\"title\":\"T \\\"q\\\"\",\"content\":\"") + delta + "\",\"n\":3,\"folder\":{\"name\":\"f\"}}]");
        QTest::newRow("every escape") << (QByteArray("{\"a\":\"") + escapes + "\",\"b\":[1,\"" + escapes + "\",null]}");
        QTest::newRow("nested, two rows") << (QByteArray("[{\"x\":{\"y\":[\"") + delta + "\"]}},{\"x\":\"" + delta + "\"}]");
        QTest::newRow("a long key") << (QByteArray("{\"") + delta + "\":\"" + delta + "\"}");
        QTest::newRow("a long text alone") << (QByteArray("[\"") + delta + "\"]");
        QTest::newRow("whitespace around") << (QByteArray(" [ { \"c\" : \"") + delta + "\" } ] \n");
        QTest::newRow("a lone high surrogate") << (QByteArray("[\"") + delta + "\\ud83d" + delta + "\"]");
        QTest::newRow("a lone low surrogate") << (QByteArray("[\"") + delta + "\\ude00" + delta + "\"]");
        QTest::newRow("a bad escape") << (QByteArray("[\"") + delta + "\\x" + delta + "\"]");
        QTest::newRow("a bare line break") << (QByteArray("[\"") + delta + "\n" + delta + "\"]");
        QTest::newRow("bad UTF-8") << (QByteArray("[\"") + delta + QByteArray("\xc3\x28") + delta + "\"]");
        QTest::newRow("a character cut at the end") << (QByteArray("[\"") + delta + QByteArray("\xc3") + "\"]");
        QTest::newRow("a character cut before an escape") << (QByteArray("[\"") + delta + QByteArray("\xe6\x97") + "\\n" + delta + "\"]");
        QTest::newRow("an unended text") << (QByteArray("[\"") + delta);
    }

    void longEscapedTextsReadAsQtReadsThem() {
        QFETCH(QByteArray, body);
        QJsonParseError error{};
        const QJsonDocument expected = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError) {
            QVERIFY_THROWS_EXCEPTION(SupabaseException, SupabaseHttp::parseJson(body));
            return;
        }
        const QJsonValue read = SupabaseHttp::parseJson(body);
        QCOMPARE(read, expected.isArray() ? QJsonValue(expected.array()) : QJsonValue(expected.object()));
    }

    // A mapping that fails on the worker fails the caller with that failure, in its turn.
    void failuresComeBackInTheirTurn() {
        QStringList handedBack;
        const QByteArray large(AnswerReader::kWorkerFrom, ' ');
        readInto(large, named(QStringLiteral("first"), std::chrono::milliseconds(150)), &handedBack);
        readInto(large, [](const QByteArray &) -> QString { throw std::runtime_error("row 3 unreadable"); }, &handedBack);
        readInto(QByteArray("[]"), named(QStringLiteral("third"), {}), &handedBack);
        QTRY_COMPARE(handedBack.size(), 3);
        QCOMPARE(handedBack, (QStringList{QStringLiteral("first"), QStringLiteral("failed: row 3 unreadable"),
                                          QStringLiteral("third")}));
    }

    void valuesComeBackInTheOrderHandedIn_data() {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("readMs");
        const int large = int(AnswerReader::kWorkerFrom);
        // A small answer read at once behind a large one still being read.
        QTest::newRow("small after large") << QList<int>{large, 10} << QList<int>{200, 0};
        // Two large ones on two workers: the second finishes first.
        QTest::newRow("quick large after slow large") << QList<int>{large, large, 10} << QList<int>{250, 0, 0};
        QTest::newRow("all small") << QList<int>{10, 10, 10} << QList<int>{0, 0, 0};
    }

    void valuesComeBackInTheOrderHandedIn() {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, readMs);
        QStringList handedBack;
        QStringList expected;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QString name = QStringLiteral("answer %1").arg(i);
            expected.append(name);
            readInto(QByteArray(sizes.at(i), ' '), named(name, std::chrono::milliseconds(readMs.at(i))), &handedBack);
        }
        QTRY_COMPARE(handedBack.size(), sizes.size());
        QCOMPARE(handedBack, expected);
    }
};

QTEST_GUILESS_MAIN(AnswerReaderTest)
#include "test_answer_reader.moc"
