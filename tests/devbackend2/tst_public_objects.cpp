// The stand-in's public download route: every preset picture the demo seed points at is served
// without credentials, and nothing outside the shipped pictures can be read through it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>

#include "backend_client.h"

namespace kivelo {

// Reads the public picture route without credentials, from both sides. One test signs in only to
// collect the picture URLs from the database tables, then fetches each one anonymously and checks
// that it is a PNG. The others ask for paths that lead elsewhere or don't exist, and try to
// overwrite a picture, which must stay readable afterwards.
class PublicObjectsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!BackendClient::available())
      QSKIP("the local backend stand-in is not running (scripts/test starts it)");
  }

  void seededPresetPicturesAreServed() {
    BackendClient backend;
    const std::string token = backend.signIn("alice@kivelo.test").value("access_token").toString().toStdString();
    QStringList urls;
    for (const char* table : {"avatars", "group_avatars"}) {
      const auto rows = backend.send("GET", std::string("/rest/v1/") + table + "?select=url", backend.headers(token));
      QCOMPARE(rows.status, 200);
      for (const auto row : QJsonDocument::fromJson(QByteArray::fromStdString(rows.body)).array())
        urls.append(row.toObject().value("url").toString());
    }
    // Without a minimum, empty tables would leave the loop below nothing to check and the test
    // would pass.
    QVERIFY(urls.size() >= 5);
    for (const QString& url : urls) {
      // The seed names the stand-in's fixed port; the path is what this run serves.
      const auto picture = backend.send("GET", QUrl(url).path(QUrl::FullyEncoded).toStdString(), {});
      QVERIFY2(picture.status == 200, qPrintable(url));
      QCOMPARE(picture.headers.find("Content-Type")->second, std::string("image/png"));
      QVERIFY(picture.body.rfind("\x89PNG\r\n\x1a\n", 0) == 0);
    }
  }

  void onlyShippedPicturesCanBeRead_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("parent segment") << "presets/../../server/main.cpp" << 400;
    // %2e%2e is ".." once decoded, and %5C in the next row is a backslash, so the check has to
    // hold for the decoded path too.
    QTest::newRow("encoded parent") << "presets/%2e%2e/generate_presets.py" << 400;
    QTest::newRow("backslash") << "presets/avatars%5C..%5C..%5Cgenerate_presets.py" << 400;
    QTest::newRow("bucket is a parent") << "../public/presets/avatars/cat.png" << 404;
    QTest::newRow("unknown bucket") << "app_images/avatars/cat.png" << 404;
    QTest::newRow("missing picture") << "presets/avatars/unicorn.png" << 404;
    // The trailing slash makes the path malformed (400); without it, the folder in the next row is
    // simply not found (404).
    QTest::newRow("a folder") << "presets/avatars.png/" << 400;
    QTest::newRow("not a picture") << "presets/avatars" << 404;
  }
  void onlyShippedPicturesCanBeRead() {
    QFETCH(QString, path);
    QFETCH(int, status);
    BackendClient backend;
    const auto answer = backend.send("GET", "/storage/v1/object/public/" + path.toStdString(), {});
    QCOMPARE(answer.storageStatus(), status);
    // The first row aims at a C++ source file, whose text would show up here whatever the status
    // said.
    QVERIFY(answer.body.find("#include") == std::string::npos);
  }

  void writesAreNotPublic() {
    BackendClient backend;
    const auto answer =
        backend.send("POST", "/storage/v1/object/public/presets/avatars/cat.png", {}, "x", "image/png");
    QVERIFY(answer.status >= 400);
    const auto still = backend.send("GET", "/storage/v1/object/public/presets/avatars/cat.png", {});
    QCOMPARE(still.status, 200);
    // The refused write carried a single byte, so a body of over 100 bytes shows that the picture
    // wasn't replaced.
    QVERIFY(still.body.size() > 100);
  }
};

}  // namespace kivelo

// The tests need no GUI, so this main runs them with a QCoreApplication.
QTEST_GUILESS_MAIN(kivelo::PublicObjectsTest)
#include "tst_public_objects.moc"
