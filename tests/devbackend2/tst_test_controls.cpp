// The stand-in's analytics capture, release feed and test-mode fault controls.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>
#include <QXmlStreamReader>

#include <atomic>
#include <thread>

#include "backend_client.h"

namespace kivelo {

namespace {

// The Windows item's version and URL, read the way an appcast reader does.
std::pair<QString, QString> windowsRelease(const std::string& xml) {
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  QString version;
  QString os;
  QString url;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == u"item") {
      version.clear();
      os.clear();
      url.clear();
    } else if (reader.isStartElement() && reader.name() == u"version") {
      version = reader.readElementText();
    } else if (reader.isStartElement() && reader.name() == u"enclosure") {
      os = reader.attributes().value("sparkle:os").toString();
      url = reader.attributes().value("url").toString();
    } else if (reader.isEndElement() && reader.name() == u"item" && os == "windows") {
      return {version, url};
    }
  }
  return {};
}

}  // namespace

class TestControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!BackendClient::available())
      QSKIP("the local backend stand-in is not running (scripts/test starts it)");
  }

  void analyticsRequestsAreCaptured() {
    BackendClient backend;
    QVERIFY(backend.control("analytics", {}, "DELETE"));
    const QJsonObject event{
        {"client_id", "c1"},
        {"events", QJsonArray{QJsonObject{{"name", "app_open"}, {"params", QJsonObject{}}}}}};
    const auto sent = backend.postJson("/mp/collect?measurement_id=G-TEST&api_secret=s3cret", event, {});
    QCOMPARE(sent.status, 204);
    const auto debug =
        backend.postJson("/debug/mp/collect?measurement_id=G-TEST&api_secret=s3cret", event, {});
    QCOMPARE(debug.status, 200);
    QVERIFY(debug.json.value("validationMessages").isArray());

    const auto captured = backend.send("GET", "/test/v1/analytics", {});
    const QJsonArray requests = captured.json.value("requests").toArray();
    QCOMPARE(requests.size(), 2);
    const QJsonObject first = requests.at(0).toObject();
    QCOMPARE(first.value("path").toString(), QString("/mp/collect"));
    QCOMPARE(first.value("measurement_id").toString(), QString("G-TEST"));
    QCOMPARE(first.value("api_secret").toString(), QString("s3cret"));
    QCOMPARE(first.value("body").toObject(), event);
    QCOMPARE(requests.at(1).toObject().value("path").toString(), QString("/debug/mp/collect"));

    QVERIFY(backend.control("analytics", {}, "DELETE"));
    QCOMPARE(backend.send("GET", "/test/v1/analytics", {}).json.value("requests").toArray().size(), 0);
  }

  void releaseFeedVersionCanChange() {
    BackendClient backend;
    const auto before = backend.send("GET", "/releases/appcast.xml", {});
    QCOMPARE(before.status, 200);
    QCOMPARE(windowsRelease(before.body).first, QString("1.0.0"));

    QVERIFY(backend.control("release", {{"version", "2.3.4"}, {"otherVersion", "9.9.9"}}));
    const auto after = backend.send("GET", "/releases/appcast.xml", {});
    QVERIFY(backend.control("release", {{"version", "1.0.0"}}));
    const auto [version, url] = windowsRelease(after.body);
    QCOMPARE(version, QString("2.3.4"));
    QVERIFY(url.endsWith("2.3.4-setup.exe"));
    QVERIFY(QString::fromStdString(after.body).contains("9.9.9"));
    // Versions are text in XML: markup in them is escaped.
    QVERIFY(backend.control("release", {{"version", "1<2&3"}}));
    const auto escaped = backend.send("GET", "/releases/appcast.xml", {});
    QVERIFY(backend.control("release", {{"version", "1.0.0"}}));
    QCOMPARE(windowsRelease(escaped.body).first, QString("1<2&3"));
  }

  void failOnceAndDelay() {
    BackendClient backend;
    QVERIFY(backend.control("faults/fail-once", {{"path", "/releases/"}, {"status", 500}}));
    QCOMPARE(backend.send("GET", "/releases/appcast.xml", {}).status, 500);
    QCOMPARE(backend.send("GET", "/releases/appcast.xml", {}).status, 200);
    // With a count, that many of the next matching requests fail, then they answer again.
    QVERIFY(backend.control("faults/fail-once", {{"path", "/releases/"}, {"status", 503}, {"count", 3}}));
    for (int i = 0; i < 3; ++i) QCOMPARE(backend.send("GET", "/releases/appcast.xml", {}).status, 503);
    QCOMPARE(backend.send("GET", "/releases/appcast.xml", {}).status, 200);

    QVERIFY(backend.control("faults/delay", {{"ms", 400}, {"path", "/releases/"}}));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(backend.send("GET", "/releases/appcast.xml", {}).status, 200);
    const qint64 delayed = timer.elapsed();
    // Other paths are not delayed: with a delay far past the client's read time-out on a prefix
    // no other test asks for, a request elsewhere still gets its answer (a loaded machine may
    // take its time, so no figure is compared).
    QVERIFY(backend.control("faults/delay", {{"ms", 600000}, {"path", "/releases/delay-probe/"}}));
    QCOMPARE(backend.send("GET", "/releases/appcast.xml", {}).status, 200);
    QCOMPARE(backend.send("GET", "/auth/v1/authorize", {}).status, 400);
    QVERIFY(backend.control("faults", {}, "DELETE"));
    QVERIFY2(delayed >= 400, std::to_string(delayed).c_str());

    QCOMPARE(backend.send("POST", "/test/v1/faults/parts", {}, R"({"count": 1, "status": 200})").status, 400);
  }

  // A held request waits, counted, until the release; requests of another method or path pass.
  void heldRequestsWaitForTheRelease() {
    BackendClient backend;
    QVERIFY(backend.control("faults/hold", {{"path", "/releases/"}, {"method", "GET"}}));
    QCOMPARE(backend.send("GET", "/auth/v1/authorize", {}).status, 400);
    QVERIFY(backend.send("POST", "/releases/appcast.xml", {}).status > 0);
    std::atomic<int> status{0};
    std::thread held([&status] {
      BackendClient other;
      status = other.send("GET", "/releases/appcast.xml", {}).status;
    });
    const auto waiting = [&backend] {
      return backend.send("GET", "/test/v1/faults/hold", {}).json.value("waiting").toInt();
    };
    const bool counted = QTest::qWaitFor([&] { return waiting() == 1; }, 10000);
    const int whileHeld = status;
    QVERIFY(backend.control("faults/hold", {}, "DELETE"));
    held.join();
    QVERIFY(counted);
    QCOMPARE(whileHeld, 0);
    QCOMPARE(status.load(), 200);
    QCOMPARE(waiting(), 0);
  }

  // A failure injected into a request with a body answers once the body is read, so the next
  // request on the same kept-alive connection is understood.
  void failOnceKeepsTheConnectionUsable() {
    BackendClient backend;
    backend.http().set_keep_alive(true);
    const std::string body(64 * 1024, 'x');
    QVERIFY(backend.control("faults/fail-once", {{"path", "/debug/mp/collect"}, {"status", 503}}));
    QCOMPARE(backend.send("POST", "/debug/mp/collect", {}, body).status, 503);
    const auto next = backend.send("POST", "/debug/mp/collect", {}, body);
    QCOMPARE(next.status, 200);
    QVERIFY(next.json.contains("validationMessages"));
    QVERIFY(backend.control("analytics", {}, "DELETE"));
  }

  // A lost answer: the write is committed, the caller's connection closes without a byte of the
  // answer (not an error page it could read as one); other methods, later requests and requests
  // after a clear are answered.
  void lostAnswerAfterTheCommit() {
    BackendClient backend;
    const std::string path = "/rest/v1/support_messages";
    const auto insert = [&](const QString& id) {
      const QJsonObject row{{"id", id}, {"subject", "lost answer"}, {"body", "b"}};
      return backend.http().Post(path, backend.headers(), QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString(),
                                 "application/json");
    };
    const auto stored = [&](const QString& id) {
      const auto read = backend.send("GET", path + "?select=id,subject&id=eq." + id.toStdString(),
                                     backend.headers(backend.serviceKey()));
      return read.status == 200 ? QJsonDocument::fromJson(QByteArray::fromStdString(read.body)).array().size() : -1;
    };
    const QString first = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(backend.control("faults/lose-answer", {{"path", path.c_str()}, {"method", "POST"}}));
    QCOMPARE(stored(first), 0);
    const auto lost = insert(first);
    QVERIFY(!lost);
    QCOMPARE(lost.error(), httplib::Error::Read);
    QCOMPARE(stored(first), 1);

    const QString second = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto answered = insert(second);
    QVERIFY(answered);
    QCOMPARE(answered->status, 201);
    QCOMPARE(stored(second), 1);

    QVERIFY(backend.control("faults/lose-answer", {{"path", path.c_str()}, {"count", 5}}));
    QVERIFY(backend.control("faults", {}, "DELETE"));
    const auto afterClear = insert(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QVERIFY(afterClear);
    QCOMPARE(afterClear->status, 201);
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::TestControlsTest)
#include "tst_test_controls.moc"
