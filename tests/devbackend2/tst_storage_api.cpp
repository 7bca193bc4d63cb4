// The stand-in's storage API for the bucket app_images: upload, signed URLs and their download,
// removal, group membership and confinement of object paths.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include "backend_client.h"

namespace kivelo {

namespace {

const std::string kSato = "10000000-0000-4000-8000-000000000001";
const std::string kGreen = "10000000-0000-4000-8000-000000000002";

std::string newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Storage errors come as HTTP 400 with the real status as text in the body's `statusCode`; this
// puts that status in `status`, and makes an error in any other form compare as negative.
BackendClient::Answer hosted(BackendClient::Answer answer) {
  if (answer.status == 400) {
    answer.status = answer.json.value("statusCode").toString().toInt();
  } else if (answer.status > 400 && answer.status < 500) {
    answer.status = -answer.status;
  }
  return answer;
}

// `path` the way a URL carries it: every segment percent-encoded once.
std::string encodedPath(const std::string& path) {
  return QUrl::toPercentEncoding(QString::fromStdString(path), "/").toStdString();
}

}  // namespace

class StorageApiTest : public QObject {
  Q_OBJECT

 private:
  // `path` as the URL carries it (encode names with encodedPath()).
  BackendClient::Answer upload(BackendClient& backend, const std::string& token, const std::string& path,
                               const std::string& bytes, bool upsert = false,
                               const std::string& contentType = "image/png") {
    auto headers = backend.headers(token);
    headers.emplace("cache-control", "max-age=3600");
    headers.emplace("x-upsert", upsert ? "true" : "false");
    return hosted(backend.send("POST", "/storage/v1/object/app_images/" + path, headers, bytes, contentType));
  }
  BackendClient::Answer sign(BackendClient& backend, const std::string& token, const std::string& path,
                             int seconds) {
    return hosted(backend.postJson("/storage/v1/object/sign/app_images/" + path,
                                   {{"expiresIn", seconds}}, backend.headers(token)));
  }
  // Fetches a signed URL as an image view would: no credentials. The answer holds the path as
  // written; the URL carries it encoded once.
  BackendClient::Answer fetch(BackendClient& backend, const BackendClient::Answer& signedAnswer) {
    const std::string url = signedAnswer.json.value("signedURL").toString().toStdString();
    const auto query = url.rfind("?token=");
    if (query == std::string::npos) return {};
    return hosted(backend.send("GET", "/storage/v1" + encodedPath(url.substr(0, query)) + url.substr(query), {}));
  }

  std::string _alice;
  std::string _bob;
  std::string _carol;

 private slots:
  void initTestCase() {
    if (!BackendClient::available())
      QSKIP("the local backend stand-in is not running (scripts/test starts it)");
    BackendClient backend;
    _alice = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    _bob = backend.signIn("bob@kivelo.test").value("access_token").toString().toStdString();
    _carol = backend.signIn("carol@kivelo.test").value("access_token").toString().toStdString();
    QVERIFY(!_alice.empty() && !_bob.empty() && !_carol.empty());
  }

  void uploadSignAndFetch() {
    BackendClient backend;
    const std::string path = kSato + "/" + newId();
    const std::string bytes("\x89PNG\r\n\x1a\n\0picture", 17);
    const auto stored = upload(backend, _alice, path, bytes);
    QCOMPARE(stored.status, 200);
    QCOMPARE(stored.json.value("Key").toString().toStdString(), "app_images/" + path);

    const auto signedUrl = sign(backend, _alice, path, 3600);
    QCOMPARE(signedUrl.status, 200);
    QVERIFY(signedUrl.json.value("signedURL")
                .toString()
                .startsWith(QString::fromStdString("/object/sign/app_images/" + path + "?token=")));
    const auto file = fetch(backend, signedUrl);
    QCOMPARE(file.status, 200);
    QCOMPARE(file.body, bytes);
    QCOMPARE(file.headers.find("Content-Type")->second, std::string("image/png"));
    QCOMPARE(file.headers.find("Cache-Control")->second, std::string("max-age=3600"));

    // Another member of the same household may sign it too.
    QCOMPARE(sign(backend, _bob, path, 60).status, 200);
  }

  // Names with characters that URLs reserve or encode: signing answers the path as written, and
  // the signed URL, a session's authenticated GET and the plain object route all serve the bytes.
  void awkwardNamesRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("space") << "summer trip.png";
    QTest::newRow("plus") << "a+b.png";
    QTest::newRow("umlaut") << "grüße.png";
    QTest::newRow("hash") << "no#1.png";
    QTest::newRow("question mark and percent") << "100%?.png";
  }
  void awkwardNamesRoundTrip() {
    QFETCH(QString, name);
    BackendClient backend;
    const std::string path = kSato + "/" + newId() + "/" + name.toStdString();
    QCOMPARE(upload(backend, _alice, encodedPath(path), "bytes").status, 200);
    const auto signedUrl = sign(backend, _alice, encodedPath(path), 60);
    QCOMPARE(signedUrl.status, 200);
    QVERIFY(signedUrl.json.value("signedURL")
                .toString()
                .startsWith(QString::fromStdString("/object/sign/app_images/" + path + "?token=")));
    QCOMPARE(fetch(backend, signedUrl).body, std::string("bytes"));

    for (const std::string route : {"/storage/v1/object/authenticated/app_images/", "/storage/v1/object/app_images/"}) {
      const auto mine = hosted(backend.send("GET", route + encodedPath(path), backend.headers(_bob)));
      QCOMPARE(mine.status, 200);
      QCOMPARE(mine.body, std::string("bytes"));
      // Outside the household, or without a session, the object does not exist.
      QCOMPARE(hosted(backend.send("GET", route + encodedPath(path), backend.headers(_carol))).status, 404);
      QCOMPARE(hosted(backend.send("GET", route + encodedPath(path), backend.headers())).status, 404);
    }
  }

  // Whatever a member uploads, the backend's origin never serves it as a page: no type sniffing,
  // and anything but a picture or a video comes as a download.
  void uploadsAreNeverServedAsPages_data() {
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("shownInline");
    QTest::newRow("picture") << "image/jpeg" << true;
    QTest::newRow("video") << "video/mp4" << true;
    QTest::newRow("html") << "text/html" << false;
    QTest::newRow("html, upper case with parameters") << "TEXT/HTML; charset=utf-8" << false;
    QTest::newRow("svg, which can carry script") << "image/svg+xml" << false;
    QTest::newRow("anything else") << "application/octet-stream" << false;
  }

  void uploadsAreNeverServedAsPages() {
    QFETCH(QString, contentType);
    QFETCH(bool, shownInline);
    BackendClient backend;
    const std::string path = kSato + "/" + newId();
    QCOMPARE(upload(backend, _alice, path, "<script>alert(1)</script>", false, contentType.toStdString()).status,
             200);
    const auto file = fetch(backend, sign(backend, _alice, path, 60));
    QCOMPARE(file.status, 200);
    const auto nosniff = file.headers.find("X-Content-Type-Options");
    QVERIFY(nosniff != file.headers.end());
    QCOMPARE(nosniff->second, std::string("nosniff"));
    const auto disposition = file.headers.find("Content-Disposition");
    QCOMPARE(disposition == file.headers.end(), shownInline);
    if (!shownInline) QCOMPARE(disposition->second, std::string("attachment"));
  }

  void overwriteNeedsUpsert() {
    BackendClient backend;
    const std::string path = kSato + "/" + newId();
    QCOMPARE(upload(backend, _alice, path, "first").status, 200);
    const auto again = upload(backend, _alice, path, "second");
    QCOMPARE(again.status, 409);
    QCOMPARE(again.json.value("error").toString(), QString("Duplicate"));
    QCOMPARE(fetch(backend, sign(backend, _alice, path, 60)).body, std::string("first"));
    QCOMPARE(upload(backend, _alice, path, "second", true).status, 200);
    QCOMPARE(fetch(backend, sign(backend, _alice, path, 60)).body, std::string("second"));
  }

  void onlyLiveMembersOfTheGroup() {
    BackendClient backend;
    // Alice is not in Green house; Bob is. Without a session nobody may upload.
    QCOMPARE(upload(backend, _alice, kGreen + "/" + newId(), "x").status, 403);
    QCOMPARE(upload(backend, "", kSato + "/" + newId(), "x").status, 403);
    QCOMPARE(upload(backend, "not-a-jwt", kSato + "/" + newId(), "x").status, 401);
    const std::string path = kGreen + "/" + newId();
    QCOMPARE(upload(backend, _bob, path, "x").status, 200);
    QCOMPARE(sign(backend, _alice, path, 60).status, 403);
    // The first segment must be a group id at all.
    QCOMPARE(upload(backend, _alice, "avatars/" + newId(), "x").status, 403);
  }

  void pathsStayInsideTheBucket_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("parent segment") << QString::fromStdString(kSato + "/../../../escape");
    QTest::newRow("encoded parent") << QString::fromStdString(kSato + "/%2e%2e/%2e%2e/escape");
    QTest::newRow("only parents") << "../escape";
    QTest::newRow("dot segment") << QString::fromStdString(kSato + "/./x");
    QTest::newRow("empty segment") << QString::fromStdString(kSato + "//x");
    QTest::newRow("absolute path") << "/etc/passwd";
    QTest::newRow("control character") << QString::fromStdString(kSato + "/x%01y");
    QTest::newRow("nul byte") << QString::fromStdString(kSato + "/x%00y");
    QTest::newRow("backslash") << QString::fromStdString(kSato + "/..%5C..%5Cx");
    QTest::newRow("trailing slash") << QString::fromStdString(kSato + "/x/");
  }
  void pathsStayInsideTheBucket() {
    QFETCH(QString, path);
    BackendClient backend;
    if (path.contains("%00")) {
      // No such path reaches the gateway: the front server refuses the request as malformed.
      auto headers = backend.headers(_alice);
      headers.emplace("x-upsert", "false");
      QCOMPARE(backend.send("POST", "/storage/v1/object/app_images/" + path.toStdString(), headers, "x", "image/png").status, 400);
      QCOMPARE(backend.postJson("/storage/v1/object/sign/app_images/" + path.toStdString(), {{"expiresIn", 60}},
                                backend.headers(_alice)).status, 400);
      return;
    }
    const auto stored = upload(backend, _alice, path.toStdString(), "x");
    QCOMPARE(stored.status, 400);
    QCOMPARE(stored.json.value("error").toString(), QString("InvalidKey"));
    QCOMPARE(sign(backend, _alice, path.toStdString(), 60).status, 400);
  }

  void signedUrlsAreChecked() {
    BackendClient backend;
    const std::string path = kSato + "/" + newId();
    const std::string other = kSato + "/" + newId();
    QCOMPARE(upload(backend, _alice, path, "secret").status, 200);
    QCOMPARE(upload(backend, _alice, other, "other").status, 200);
    const std::string url = sign(backend, _alice, path, 60).json.value("signedURL").toString().toStdString();
    const std::string token = BackendClient::queryValue("x:" + url, "token");

    // The token is bound to its object and to its signature.
    QCOMPARE(
        backend.send("GET", "/storage/v1/object/sign/app_images/" + other + "?token=" + token, {}).status,
        400);
    std::string tampered = token;
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
    QCOMPARE(
        backend.send("GET", "/storage/v1/object/sign/app_images/" + path + "?token=" + tampered, {}).status,
        400);
    QCOMPARE(backend.send("GET", "/storage/v1/object/sign/app_images/" + path, {}).status, 400);
    // A session token is no download token.
    QCOMPARE(
        backend.send("GET", "/storage/v1/object/sign/app_images/" + path + "?token=" + _alice, {}).status,
        400);

    QCOMPARE(sign(backend, _alice, path, 0).status, 400);
    QCOMPARE(sign(backend, _alice, kSato + "/" + newId(), 60).status, 404);

    // The expiry counts whole seconds: a URL signed for one second could lapse between signing
    // and fetching when a second begins in between. Signed for three, it serves for two at least,
    // and is refused once they have passed, however long a loaded machine takes to get there.
    const auto shortLived = sign(backend, _alice, path, 3);
    QCOMPARE(fetch(backend, shortLived).status, 200);
    BackendClient::Answer expired;
    QTRY_COMPARE_WITH_TIMEOUT((expired = fetch(backend, shortLived)).status, 400, 15000);
    QCOMPARE(expired.json.value("message").toString(), QString("jwt expired"));
  }

  void removeDeletesOnlyWhatTheCallerMayTouch() {
    BackendClient backend;
    const std::string mine = kSato + "/" + newId();
    const std::string theirs = kGreen + "/" + newId();
    QCOMPARE(upload(backend, _alice, mine, "a").status, 200);
    QCOMPARE(upload(backend, _bob, theirs, "b").status, 200);
    const auto live = sign(backend, _alice, mine, 60);

    const QJsonObject body{
        {"prefixes", QJsonArray{QString::fromStdString(mine), QString::fromStdString(theirs),
                                QString::fromStdString(kSato + "/../x")}}};
    const auto removed = backend.send("DELETE", "/storage/v1/object/app_images", backend.headers(_alice),
                                      QJsonDocument(body).toJson().toStdString());
    QCOMPARE(removed.status, 200);
    const auto list = QJsonDocument::fromJson(QByteArray::fromStdString(removed.body)).array();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).toObject().value("name").toString().toStdString(), mine);

    QCOMPARE(fetch(backend, live).status, 404);
    QCOMPARE(sign(backend, _bob, theirs, 60).status, 200);
    QCOMPARE(backend.send("DELETE", "/storage/v1/object/app_images", backend.headers(_alice), "{}").status,
             400);
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::StorageApiTest)
#include "tst_storage_api.moc"
