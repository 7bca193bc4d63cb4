// The stand-in's media worker: multipart uploads with injected part failures, signed download
// URLs, and who may use which upload and key.
#include <QJsonArray>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include "backend_client.h"

namespace kivelo {

namespace {

// Drives the upload routes over HTTP as two signed-in members and checks the statuses, the stored
// bytes and the signed links. An upload goes from start(), whose JSON answer is the session,
// through part() and complete(), then back out through signedUrl() and download(). The tokens are
// shared by the tests and filled in by initTestCase(), which also lowers the backend's part size;
// cleanupTestCase() sets that size again. Apart from these, each test starts its own upload.
const std::string kWorkerSato = "10000000-0000-4000-8000-000000000001";
const std::string kWorkerGreen = "10000000-0000-4000-8000-000000000002";
// Small enough that 2560 bytes, the size start() declares, make three parts: 1024 + 1024 + 512.
constexpr int kPartSize = 1024;

QString newWorkerId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The i / 251 term keeps the parts distinct. i * 7 alone repeats every 256 bytes, so 1024-byte
// parts would begin alike; with it, bytes 0, 1024 and 2048 are 0, 4 and 8, and parts stored in the
// wrong order show up in the comparison.
std::string bytesOf(int size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (int i = 0; i < size; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

}  // namespace

class MediaWorkerTest : public QObject {
  Q_OBJECT

 private:
  std::string _alice;
  std::string _bob;

  httplib::Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

  BackendClient::Answer start(BackendClient& backend, const std::string& token, const std::string& group,
                              const QString& filename, const QString& bucket = {}) {
    // The declared size is the same for every upload, whatever a test then sends; the tests of
    // oversized and empty files rely on that.
    QJsonObject body{{"filename", filename}, {"contentType", "image/jpeg"},
                     {"expectedSize", 2560}, {"groupId", QString::fromStdString(group)},
                     {"albumId", newWorkerId()},   {"isVideo", false},
                     {"isThumbnail", false}};
    // Left out rather than sent empty, so that the backend picks its default bucket.
    if (!bucket.isEmpty()) body.insert("bucket", bucket);
    return backend.postJson("/api/upload/multipart/start", body, bearer(token));
  }

  // The upload is identified by headers taken from the session, since the request body is the
  // part's raw bytes. A test can alter a copy of the session to send a key that doesn't match.
  BackendClient::Answer part(BackendClient& backend, const std::string& token, const QJsonObject& session,
                             int number, const std::string& bytes, const std::string& bucket = {}) {
    auto headers = bearer(token);
    headers.emplace("x-upload-id", session.value("uploadId").toString().toStdString());
    headers.emplace("x-part-number", std::to_string(number));
    headers.emplace("x-object-key", session.value("key").toString().toStdString());
    if (!bucket.empty()) headers.emplace("x-bucket-type", bucket);
    return backend.send("PUT", "/api/upload/multipart/part", headers, bytes, "");
  }

  // Sends no bucket, so it only suits uploads to the default one. Tests that use "recipes" build
  // the completion body themselves.
  BackendClient::Answer complete(BackendClient& backend, const std::string& token, const QJsonObject& session,
                                 const QJsonArray& parts) {
    return backend.postJson(
        "/api/upload/multipart/complete",
        {{"uploadId", session.value("uploadId")}, {"key", session.value("key")}, {"parts", parts}},
        bearer(token));
  }

  // The key goes into the path as it is, and the query must bring its own "?".
  BackendClient::Answer signedUrl(BackendClient& backend, const std::string& token, const std::string& key,
                                  const std::string& query = {}) {
    return backend.send("GET", "/api/signed-url/" + key + query, bearer(token));
  }

  // Fetches a signed URL (an absolute loopback URL) without credentials.
  BackendClient::Answer download(BackendClient& backend, const QString& url) {
    // Only the path and query are used; the request goes to the host the client is set up for.
    // Both stay percent-encoded, so that decoding doesn't change the link that was signed.
    const QUrl parsed(url);
    return backend.send(
        "GET",
        parsed.path(QUrl::FullyEncoded).toStdString() + "?" + parsed.query(QUrl::FullyEncoded).toStdString(),
        {});
  }

 private slots:
  void initTestCase() {
    if (!BackendClient::available())
      QSKIP("the local backend stand-in is not running (scripts/test starts it)");
    BackendClient backend;
    _alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    _bob = backend.signIn("bob@kivelo.test").value("access_token").toString().toStdString();
    QVERIFY(!_alice.empty() && !_bob.empty());
    // This setting lives in the backend, not in the client object, so it holds for the later tests
    // although each makes its own client.
    QVERIFY(backend.control("media", {{"partSize", kPartSize}}));
  }

  void cleanupTestCase() {
    if (!BackendClient::available()) return;
    BackendClient backend;
    // A part failure set up by a test that stopped early could otherwise still be pending for
    // whoever uses the backend next.
    backend.control("faults", {}, "DELETE");
    backend.control("media", {{"partSize", 5 * 1024 * 1024}});
  }

  void threePartUploadSurvivesA503() {
    BackendClient backend;
    const auto started = start(backend, _alice, kWorkerSato, newWorkerId());
    QCOMPARE(started.status, 200);
    const QJsonObject session = started.json;
    QCOMPARE(session.value("partSize").toInt(), kPartSize);
    // The key starts with the household's id, which ties the object to the group named at the
    // start.
    QVERIFY(session.value("key").toString().startsWith(QString::fromStdString(kWorkerSato + "/")));
    QVERIFY(!session.value("uploadId").toString().isEmpty());
    QVERIFY(QDateTime::fromString(session.value("expiresAt").toString(), Qt::ISODate).isValid());

    const std::string file = bytesOf(2 * kPartSize + kPartSize / 2);
    // One failure only: the first send of part 1 uses it up, and the retry and the later parts go
    // through.
    QVERIFY(backend.control("faults/parts", {{"count", 1}, {"status", 503}}));
    QJsonArray parts;
    for (int number = 1; number <= 3; ++number) {
      // Part 3 starts at 2048, where substr() finds only 512 bytes left and returns those.
      const std::string bytes = file.substr(static_cast<std::size_t>((number - 1) * kPartSize), kPartSize);
      auto answer = part(backend, _alice, session, number, bytes);
      if (number == 1) {
        QCOMPARE(answer.status, 503);
        answer = part(backend, _alice, session, number, bytes);  // the client's retry
      }
      QCOMPARE(answer.status, 200);
      QCOMPARE(answer.json.value("partNumber").toInt(), number);
      QVERIFY(!answer.json.value("etag").toString().isEmpty());
      // Completion must name each part with the etag the backend gave for it, so the etag is
      // collected after the retry, not from the 503 answer.
      parts.append(QJsonObject{{"partNumber", number}, {"etag", answer.json.value("etag")}});
    }
    const auto done = complete(backend, _alice, session, parts);
    QCOMPARE(done.status, 200);
    QCOMPARE(done.json.value("size").toInt(), static_cast<int>(file.size()));

    const std::string key = session.value("key").toString().toStdString();
    // Bob didn't start this upload but gets a link to it: reading goes by household, while sending
    // parts is kept to the starter.
    const auto url = signedUrl(backend, _bob, key);
    QCOMPARE(url.status, 200);
    const auto fetched = download(backend, url.json.value("url").toString());
    QCOMPARE(fetched.status, 200);
    QCOMPARE(fetched.body, file);
    QCOMPARE(fetched.headers.find("Content-Type")->second, std::string("image/jpeg"));

    // The upload is finished: it takes no more parts.
    QCOMPARE(part(backend, _alice, session, 4, "late").status, 404);
  }

  // The upload was declared as 2560 bytes: a part beyond that is refused, the whole file is not.
  void partLargerThanTheDeclaredSizeIsRefused() {
    BackendClient backend;
    const auto session = start(backend, _alice, kWorkerSato, newWorkerId()).json;
    // One byte over the declared 2560 is refused, yet the session stays usable: the next line
    // sends part 1 again. That part is larger than the 1024-byte part size and is still accepted,
    // so the limit checked here is the declared size.
    QCOMPARE(part(backend, _alice, session, 1, bytesOf(2561)).status, 413);
    QCOMPARE(part(backend, _alice, session, 1, bytesOf(2560)).status, 200);
  }

  void emptyFileCompletesWithNoParts() {
    BackendClient backend;
    const auto session = start(backend, _alice, kWorkerSato, newWorkerId()).json;
    // The braces make an empty parts array. Completion succeeds although 2560 bytes were declared,
    // and the object then reads back as empty.
    QCOMPARE(complete(backend, _alice, session, {}).status, 200);
    const auto url = signedUrl(backend, _alice, session.value("key").toString().toStdString());
    const auto fetched = download(backend, url.json.value("url").toString());
    QCOMPARE(fetched.status, 200);
    QCOMPARE(fetched.body, std::string());
  }

  void startIsChecked_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<int>("status");
    QTest::newRow("no session") << "" << QString::fromStdString(kWorkerSato) << "a"
                                << "" << 401;
    QTest::newRow("forged session") << "forged" << QString::fromStdString(kWorkerSato) << "a"
                                    << "" << 401;
    QTest::newRow("not a member") << "alice" << QString::fromStdString(kWorkerGreen) << "a"
                                  << "" << 403;
    QTest::newRow("not a group id") << "alice"
                                    << "../x"
                                    << "a"
                                    << "" << 400;
    QTest::newRow("file name climbs") << "alice" << QString::fromStdString(kWorkerSato) << ".."
                                      << "" << 400;
    QTest::newRow("file name has a slash") << "alice" << QString::fromStdString(kWorkerSato) << "a/b"
                                           << "" << 400;
    QTest::newRow("unknown bucket") << "alice" << QString::fromStdString(kWorkerSato) << "a"
                                    << "other" << 400;
    // The accepted case: it differs from the row above only in the bucket, so that refusal is down
    // to the bucket's name.
    QTest::newRow("recipes bucket") << "alice" << QString::fromStdString(kWorkerSato) << "a"
                                    << "recipes" << 200;
  }
  void startIsChecked() {
    QFETCH(QString, token);
    QFETCH(QString, group);
    QFETCH(QString, filename);
    QFETCH(QString, bucket);
    QFETCH(int, status);
    BackendClient backend;
    // "alice" stands for her real token; other values are sent as they are, so the empty one gives
    // a bearer header with no token.
    const std::string bearerToken = token == "alice" ? _alice : token.toStdString();
    QCOMPARE(start(backend, bearerToken, group.toStdString(), filename, bucket).status, status);
  }

  void uploadsBelongToTheirStarter() {
    BackendClient backend;
    const auto session = start(backend, _alice, kWorkerSato, newWorkerId(), "recipes").json;
    // Bob is in the same household but did not start this upload.
    QCOMPARE(part(backend, _bob, session, 1, "x", "recipes").status, 404);
    // The bucket and the key must be the upload's own.
    QCOMPARE(part(backend, _alice, session, 1, "x").status, 400);
    QJsonObject otherKey = session;
    // The key keeps the household's own prefix, so the refusal comes from the mismatch with the
    // upload and not from the group.
    otherKey.insert("key", QString::fromStdString(kWorkerSato + "/x/y"));
    QCOMPARE(part(backend, _alice, otherKey, 1, "x", "recipes").status, 400);
    // Part numbers start at 1. None of these refusals ends the upload, as the next part is stored.
    QCOMPARE(part(backend, _alice, session, 0, "x", "recipes").status, 400);

    const auto stored = part(backend, _alice, session, 1, "x", "recipes");
    QCOMPARE(stored.status, 200);
    QJsonObject completion{{"uploadId", session.value("uploadId")},
                           {"key", session.value("key")},
                           {"bucket", "recipes"},
                           {"parts", QJsonArray{QJsonObject{{"partNumber", 1}, {"etag", "wrong"}}}}};
    // A wrong etag fails the completion but leaves the upload open, so there is still something to
    // abort below.
    QCOMPARE(backend.postJson("/api/upload/multipart/complete", completion, bearer(_alice)).status, 400);

    const QJsonObject abort{
        {"uploadId", session.value("uploadId")}, {"key", session.value("key")}, {"bucket", "recipes"}};
    // Bob's attempt has to come before Alice's: once she has aborted, a 404 would no longer show
    // that he was turned away as a stranger to the upload.
    QCOMPARE(backend.postJson("/api/upload/multipart/abort", abort, bearer(_bob)).status, 404);
    QCOMPARE(backend.postJson("/api/upload/multipart/abort", abort, bearer(_alice)).status, 200);
    QCOMPARE(part(backend, _alice, session, 2, "x", "recipes").status, 404);
  }

  void signedUrlsAreChecked() {
    BackendClient backend;
    // Alice is not in this household, which is what the 403 below depends on.
    const auto session = start(backend, _bob, kWorkerGreen, newWorkerId(), "recipes").json;
    const auto etag = part(backend, _bob, session, 1, "meal", "recipes").json.value("etag");
    QJsonObject completion{{"uploadId", session.value("uploadId")},
                           {"key", session.value("key")},
                           {"bucket", "recipes"},
                           {"parts", QJsonArray{QJsonObject{{"partNumber", 1}, {"etag", etag}}}}};
    QCOMPARE(backend.postJson("/api/upload/multipart/complete", completion, bearer(_bob)).status, 200);
    const std::string key = session.value("key").toString().toStdString();

    QCOMPARE(signedUrl(backend, _alice, key, "?bucket=recipes").status, 403);
    QCOMPARE(signedUrl(backend, _bob, key).status, 404);  // not in the default bucket
    QCOMPARE(signedUrl(backend, "", key, "?bucket=recipes").status, 401);
    // The key begins with Bob's own household and then steps into the other one. It is refused as
    // malformed, before the prefix could count in its favour.
    QCOMPARE(signedUrl(backend, _bob, kWorkerGreen + "/../" + kWorkerSato + "/x", "?bucket=recipes").status, 400);
    const auto url = signedUrl(backend, _bob, key, "?bucket=recipes");
    QCOMPARE(url.status, 200);
    const QString link = url.json.value("url").toString();
    QCOMPARE(download(backend, link).body, std::string("meal"));

    QString tampered = link;
    // Picks a letter that differs from the present last one, so the link really changes whatever
    // it ended in.
    tampered[tampered.size() - 1] = tampered.back() == 'A' ? 'B' : 'A';
    QCOMPARE(download(backend, tampered).status, 401);
    QString otherBucket = link;
    // The rest of the link is untouched, so the 401 shows that the signature covers the bucket. If
    // the text weren't found, the link would stay valid and the check would fail.
    otherBucket.replace("/recipes/", "/albums/");
    QCOMPARE(download(backend, otherBucket).status, 401);
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::MediaWorkerTest)
#include "tst_media_worker.moc"
