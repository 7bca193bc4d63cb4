// The client's own updater against the release feed and files the local stand-in serves. The key
// pair is made here, at test time; only its public half is handed to the updater.
#include "common/backend_test_client.h"
#include "data/signed_feed_updater.h"
#include "data/update_prompt.h"
#include "platform/update_installer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <sodium.h>

using namespace kivelo;

namespace {

// Nothing is ever run: install only notes the path it was handed, so the tests can count installs
// and read the file behind the path.
class RecordingInstaller : public UpdateInstaller
{
public:
    void install(const QString& verifiedFile, const QString&) override { installed.append(verifiedFile); }
    bool endsClient() const override { return ends; }
    QStringList installed;
    bool ends = false;
};

// Answers as told and records what the member would have seen.
class RecordingPrompt : public UpdatePrompt
{
public:
    QCoro::Task<bool> offerUpdate(QString version) override
    {
        // Noted before the answer is given, so an offer that is turned down still counts as made.
        offered.append(version);
        co_return accept;
    }
    void downloadStarted(QString, qint64 total) override { announced = total; }
    void downloadProgress(qint64 received, qint64) override
    {
        // A cancel takes effect through two calls: a progress report sets the flag, and the
        // updater sees it when it next asks downloadCancelled. It therefore always falls within a
        // running download, never before the first report.
        lastReceived = received;
        if (cancelOnProgress)
            cancelled = true;
    }
    bool downloadCancelled() const override { return cancelled; }
    QCoro::Task<bool> mayEndClient(QString) override
    {
        ++endAsked;
        co_return mayEnd;
    }
    void updateEnded() override { ++ended; }
    void updateFailed(QString message) override { failures.append(message); }

    bool accept = true;
    bool cancelOnProgress = false;
    bool mayEnd = true;
    bool cancelled = false;
    QStringList offered;
    // -1 means that no download was announced; a real size, even 0, would differ from it.
    qint64 announced = -1;
    qint64 lastReceived = -1;
    int endAsked = 0;
    int ended = 0;
    QStringList failures;
};

// Every object makes a new random pair, so two of them never match. libsodium must be initialized
// before the first one is built, which initTestCase sees to.
struct KeyPair
{
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    KeyPair() { crypto_sign_keypair(publicKey, secretKey); }
    // sodium_memzero is used because a plain memset on memory about to go away may be optimized
    // out.
    ~KeyPair() { sodium_memzero(secretKey, sizeof secretKey); }
    // The 32 raw bytes become 44 base64 characters, the form in which the updater is given its
    // key.
    QByteArray publicBase64() const { return QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64(); }
    // Gives the detached signature, 64 bytes long, as 88 base64 characters for the feed. The
    // content itself stays unchanged, and the length output is not needed because the size is
    // fixed.
    QString sign(const QByteArray& content) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(content.constData()),
                             static_cast<unsigned long long>(content.size()), secretKey);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64());
    }
};

// For text placed in the feed's XML: an & in an address must become &amp; or the feed would no
// longer parse.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Whether the check failed; waited for here, since a task that throws never ends a wait.
QCoro::Task<bool> checkFails(SignedFeedUpdater& updater, bool inBackground = false)
{
    try {
        co_await updater.checkForUpdates(inBackground);
    } catch (const std::exception&) {
        co_return true;
    }
    co_return false;
}

}  // namespace

class SignedUpdaterBackendTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void check_data();
    void check();
    void conversation_data();
    void conversation();
    void withoutAKeyNothingIsOffered();

private:
    void serve(const QByteArray& feed);
    // Serves a 64 KiB release file and a feed offering it as 9.0.0 for linux; gives its content.
    QByteArray serveRelease(const KeyPair& release, bool goodSignature);
    std::unique_ptr<BackendTestClient> _backend;
};

void SignedUpdaterBackendTest::initTestCase()
{
    // sodium_init gives 0 the first time, 1 when it was already done and -1 on failure, so
    // anything from 0 up is good.
    QVERIFY(sodium_init() >= 0);
    QString error;
    const auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _backend = std::make_unique<BackendTestClient>(env);
}

void SignedUpdaterBackendTest::cleanupTestCase()
{
    if (_backend) serve({});
}

void SignedUpdaterBackendTest::serve(const QByteArray& feed)
{
    const QJsonObject body{{"feed", QString::fromUtf8(feed)}};
    // A failed comparison marks the test as failed but returns only from this helper; the calling
    // test carries on.
    QCOMPARE(_backend->send("POST", QStringLiteral("/test/v1/release/feed"), QJsonDocument(body).toJson()).status, 204);
}

// The updater under test is version 1.0.0 on linux. Rows fall into three groups: an update that
// installs, a feed with nothing to offer (neither installs nor fails), and an offered item that is
// refused (fails and leaves no file).
void SignedUpdaterBackendTest::check_data()
{
    QTest::addColumn<QString>("os");         // the item's system
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");        // "{files}" stands for the stand-in's file folder
    QTest::addColumn<int>("lengthChange");   // added to the true size in the feed
    QTest::addColumn<QString>("signature");  // "good", "other content", "other key", "none"
    QTest::addColumn<int>("cutAfter");       // -1: the whole file is served
    QTest::addColumn<QByteArray>("rawFeed"); // when set, served instead of the built feed
    QTest::addColumn<bool>("installs");
    QTest::addColumn<bool>("fails");

    const QString file = QStringLiteral("{files}/kivelo-9.0.0.bin");
    QTest::newRow("newer signed update") << "linux" << "9.0.0" << file << 0 << "good" << -1 << QByteArray() << true << false;
    QTest::newRow("same version") << "linux" << "1.0.0" << file << 0 << "good" << -1 << QByteArray() << false << false;
    // A feed that cannot be read counts as no update, not as a failure.
    QTest::newRow("not xml") << "linux" << "9.0.0" << file << 0 << "good" << -1 << QByteArray("{\"version\": \"9.0.0\"}")
                             << false << false;
    QTest::newRow("no item for this system") << "windows" << "9.0.0" << file << 0 << "good" << -1 << QByteArray() << false << false;
    // From here on the item is newer and meant for this system, so a refusal must be reported as a
    // failure and not passed over as "nothing new".
    QTest::newRow("http enclosure elsewhere") << "linux" << "9.0.0" << "http://updates.example.com/kivelo.bin" << 0 << "good" << -1
                                              << QByteArray() << false << true;
    QTest::newRow("relative enclosure") << "linux" << "9.0.0" << "files/kivelo-9.0.0.bin" << 0 << "good" << -1 << QByteArray()
                                        << false << true;
    QTest::newRow("download cut short") << "linux" << "9.0.0" << file << 0 << "good" << 1000 << QByteArray() << false << true;
    // The feed states 65535 bytes for a file of 65536, and the next row 65537. The content is
    // correctly signed in both, so one byte of difference in length is enough for a refusal.
    QTest::newRow("file larger than stated") << "linux" << "9.0.0" << file << -1 << "good" << -1 << QByteArray() << false << true;
    QTest::newRow("file smaller than stated") << "linux" << "9.0.0" << file << 1 << "good" << -1 << QByteArray() << false << true;
    QTest::newRow("signature of other content") << "linux" << "9.0.0" << file << 0 << "other content" << -1 << QByteArray()
                                                << false << true;
    // A sound signature over the right content, but from a pair whose public half the updater was
    // never given.
    QTest::newRow("signed with another key") << "linux" << "9.0.0" << file << 0 << "other key" << -1 << QByteArray() << false << true;
    QTest::newRow("no signature") << "linux" << "9.0.0" << file << 0 << "none" << -1 << QByteArray() << false << true;
}

void SignedUpdaterBackendTest::check()
{
    QFETCH(QString, os);
    QFETCH(QString, version);
    QFETCH(QString, url);
    QFETCH(int, lengthChange);
    QFETCH(QString, signature);
    QFETCH(int, cutAfter);
    QFETCH(QByteArray, rawFeed);
    QFETCH(bool, installs);
    QFETCH(bool, fails);

    const KeyPair release;
    QByteArray content(64 * 1024, '\0');
    // Fills the file with a pattern that repeats every 251 bytes. That does not line up with
    // blocks of a power of two, so a block lost or swapped in the download would change the
    // content.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 31 % 251);
    // Base64, because a JSON string cannot carry arbitrary bytes.
    QJsonObject fileBody{{"name", "kivelo-9.0.0.bin"}, {"content", QString::fromLatin1(content.toBase64())}};
    if (cutAfter >= 0)
        fileBody.insert("cutAfter", cutAfter);
    QCOMPARE(_backend->send("POST", QStringLiteral("/test/v1/release/file"), QJsonDocument(fileBody).toJson()).status, 204);

    // Stays empty for "none", and the feed below then has no signature attribute at all, rather
    // than an empty one.
    QString signatureText;
    if (signature == u"good")
        signatureText = release.sign(content);
    else if (signature == u"other content")
        signatureText = release.sign(content + "x");
    else if (signature == u"other key")
        signatureText = KeyPair().sign(content);
    // Rows without the placeholder pass through unchanged, so the relative address reaches the
    // feed still relative.
    const QString enclosureUrl = QString(url).replace(QStringLiteral("{files}"), _backend->env().url + QStringLiteral("/releases/files"));
    QByteArray feed = rawFeed;
    if (feed.isEmpty()) {
        // All values go into one arg call, which fills the places in a single pass; with chained
        // calls, a per cent sequence in an address could be taken for a later place. The fifth
        // value brings its own leading blank.
        feed = QStringLiteral("<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                              "<channel><item><sparkle:version>%1</sparkle:version><enclosure url=\"%2\" sparkle:os=\"%3\" "
                              "length=\"%4\"%5/></item></channel></rss>")
                   .arg(escaped(version), escaped(enclosureUrl), os, QString::number(content.size() + lengthChange),
                        signatureText.isEmpty() ? QString() : QStringLiteral(" sparkle:edSignature=\"%1\"").arg(signatureText))
                   .toUtf8();
    }
    serve(feed);

    QTemporaryDir downloads;
    const auto installer = std::make_shared<RecordingInstaller>();
    SignedFeedUpdater updater({QStringLiteral("1.0.0"), QStringLiteral("linux"), release.publicBase64(), downloads.path()},
                              installer);
    QCoro::waitFor(updater.setFeedUrl(_backend->env().url + QStringLiteral("/releases/appcast.xml")));

    // Checked twice: an update is handed over once, a refusal is repeated and never installs.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(QCoro::waitFor(checkFails(updater)), fails);
    }

    // One install after two rounds shows that the second check did not hand over the same version
    // again.
    QCOMPARE(installer->installed.size(), installs ? 1 : 0);
    // Hidden files are listed too, so a partial download left under a dot name would also be
    // found.
    const QStringList saved = QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden);
    if (installs) {
        QCOMPARE(saved, QStringList{QStringLiteral("kivelo-9.0.0.bin")});
        QFile kept(installer->installed.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Read back from the path the installer was given, which ties the installed file to the
        // posted bytes and not just to its name.
        QCOMPARE(kept.readAll(), content);
    } else {
        QVERIFY2(saved.isEmpty(), qPrintable(saved.join(u',')));
    }
}

QByteArray SignedUpdaterBackendTest::serveRelease(const KeyPair& release, bool goodSignature)
{
    QByteArray content(64 * 1024, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 % 253);
    const QJsonObject fileBody{{"name", "kivelo-9.0.0.bin"}, {"content", QString::fromLatin1(content.toBase64())}};
    const auto stored = _backend->send("POST", QStringLiteral("/test/v1/release/file"), QJsonDocument(fileBody).toJson());
    // A plain test instead of QCOMPARE, whose bare return does not fit a function that gives a
    // value.
    if (stored.status != 204)
        return {};
    const QString url = _backend->env().url + QStringLiteral("/releases/files/kivelo-9.0.0.bin");
    serve(QStringLiteral("<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                         "<channel><item><sparkle:version>9.0.0</sparkle:version><enclosure url=\"%1\" sparkle:os=\"linux\" "
                         "length=\"%2\" sparkle:edSignature=\"%3\"/></item></channel></rss>")
              .arg(escaped(url), QString::number(content.size()), release.sign(goodSignature ? content : content + "x"))
              .toUtf8());
    return content;
}

// What the member is asked and shown: a background check downloads nothing unasked (and asks once
// per version), the progress reaches the whole size, a cancel or a "no" before an installer that
// ends the client installs nothing and is no failure, and failures reach the dialog.
void SignedUpdaterBackendTest::conversation_data()
{
    QTest::addColumn<bool>("inBackground");
    QTest::addColumn<bool>("withPrompt");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("endsClient");
    QTest::addColumn<bool>("mayEnd");
    QTest::addColumn<bool>("goodSignature");
    QTest::addColumn<bool>("installs");
    QTest::addColumn<bool>("fails");

    // The agreement in this row has no effect: no prompt is set, and without one a background
    // check must not install.
    QTest::newRow("background, nobody to ask") << true << false << true << false << false << true << true << false << false;
    QTest::newRow("background, later") << true << true << false << false << false << true << true << false << false;
    QTest::newRow("background, agreed") << true << true << true << false << false << true << true << true << false;
    QTest::newRow("background, cancelled") << true << true << true << true << false << true << true << false << false;
    QTest::newRow("background, bad signature") << true << true << true << false << false << true << false << false << true;
    // The prompt would say no, yet the update installs: the member started this check, so
    // offerUpdate is never called.
    QTest::newRow("interactive asks nothing") << false << true << false << false << false << true << true << true << false;
    // The download and its signature are good here; the "no" to mayEndClient alone stops the
    // install.
    QTest::newRow("installer ends the client, member stays") << false << true << true << false << true << false << true
                                                             << false << false;
    QTest::newRow("installer ends the client, member agrees") << false << true << true << false << true << true << true
                                                              << true << false;
}

void SignedUpdaterBackendTest::conversation()
{
    QFETCH(bool, inBackground);
    QFETCH(bool, withPrompt);
    QFETCH(bool, accept);
    QFETCH(bool, cancel);
    QFETCH(bool, endsClient);
    QFETCH(bool, mayEnd);
    QFETCH(bool, goodSignature);
    QFETCH(bool, installs);
    QFETCH(bool, fails);

    const KeyPair release;
    const QByteArray content = serveRelease(release, goodSignature);
    QVERIFY(!content.isEmpty());
    QTemporaryDir downloads;
    const auto installer = std::make_shared<RecordingInstaller>();
    installer->ends = endsClient;
    // Made even for the row that does not hand it over. Its records then keep their starting
    // values, which is what the comparisons below expect.
    const auto prompt = std::make_shared<RecordingPrompt>();
    prompt->accept = accept;
    prompt->cancelOnProgress = cancel;
    prompt->mayEnd = mayEnd;
    SignedFeedUpdater updater({QStringLiteral("1.0.0"), QStringLiteral("linux"), release.publicBase64(), downloads.path()},
                              installer);
    if (withPrompt)
        updater.setPrompt(prompt);
    QCoro::waitFor(updater.setFeedUrl(_backend->env().url + QStringLiteral("/releases/appcast.xml")));

    QCOMPARE(QCoro::waitFor(checkFails(updater, inBackground)), fails);
    QCOMPARE(installer->installed.size(), installs ? 1 : 0);
    QCOMPARE(prompt->offered, inBackground && withPrompt ? QStringList{"9.0.0"} : QStringList{});
    // A download needs a prompt to show it and either consent or a check the member started.
    // "Later" in the background gives false, while the interactive row gives true although accept
    // is false.
    const bool downloaded = withPrompt && (accept || !inBackground);
    QCOMPARE(prompt->announced, downloaded ? qint64(content.size()) : qint64(-1));
    // After a cancel the last figure depends on where the transfer stopped, so it is not compared.
    if (downloaded && !cancel)
        QCOMPARE(prompt->lastReceived, qint64(content.size()));
    QCOMPARE(prompt->failures.size(), fails ? 1 : 0);
    // The member must see the real reason, so the exact text is compared and not just the count.
    if (fails)
        QCOMPARE(prompt->failures.first(), QStringLiteral("The update's signature does not match; it was not installed."));
    QCOMPARE(prompt->endAsked, endsClient && withPrompt ? 1 : 0);
    // A shown download closes in exactly one way: updateEnded for an install, a cancel or a "no",
    // updateFailed for a failure. The cancelled row therefore expects one end and no failure
    // message.
    QCOMPARE(prompt->ended, downloaded && !fails ? 1 : 0);

    // A later background check does not ask again for a version the member put off.
    if (inBackground && withPrompt && !accept) {
        // Same updater and same feed again: the check succeeds quietly and the count of offers
        // stays at 1.
        QCOMPARE(QCoro::waitFor(checkFails(updater, true)), false);
        QCOMPARE(prompt->offered.size(), 1);
    }
}

// A build without the release key never offers a download it would refuse: the background check
// asks nothing, the member's own check says why and downloads nothing.
void SignedUpdaterBackendTest::withoutAKeyNothingIsOffered()
{
    const KeyPair release;
    // The release is newer and correctly signed, so nothing in the feed or the file can be the
    // cause of the refusal below.
    QVERIFY(!serveRelease(release, true).isEmpty());
    QTemporaryDir downloads;
    const auto installer = std::make_shared<RecordingInstaller>();
    const auto prompt = std::make_shared<RecordingPrompt>();
    SignedFeedUpdater updater({QStringLiteral("1.0.0"), QStringLiteral("linux"), QByteArray(), downloads.path()},
                              installer);
    updater.setPrompt(prompt);
    QCoro::waitFor(updater.setFeedUrl(_backend->env().url + QStringLiteral("/releases/appcast.xml")));

    // The background check runs first, while the prompt's records are still empty, so anything it
    // offered or reported would show in the next two lines.
    QCOMPARE(QCoro::waitFor(checkFails(updater, true)), false);
    QVERIFY(prompt->offered.isEmpty());
    QVERIFY(prompt->failures.isEmpty());
    // The same feed and updater now fail, because the member asked and is owed an answer.
    QCOMPARE(QCoro::waitFor(checkFails(updater, false)), true);
    QCOMPARE(prompt->failures, QStringList{QStringLiteral("This build has no update key, so it accepts no updates.")});
    // Still the starting value: the refusal came before any download was announced.
    QCOMPARE(prompt->announced, qint64(-1));
    QVERIFY(installer->installed.isEmpty());
}

QTEST_GUILESS_MAIN(SignedUpdaterBackendTest)
#include "signed_updater_backend_test.moc"
