// The platform services the backend client relies on: the user-only secret file and the
// deep-link channel that keeps the client to one instance.
#include "platform/color_scheme_source.h"
#include "platform/fake_deep_link_channel.h"
#include "platform/file_secret_store.h"
#include "platform/single_instance_deep_link_channel.h"
#include "platform/system_secret_store.h"
#include "platform/await_task.h"

#ifdef KIVELO_HAS_DBUS
#include <QDBusVariant>
#endif
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kivelo;

namespace {

// Runs the helper program to its end and returns its exit code, or -1 if it does not start or is
// still running after 10 seconds. The socket name goes first because the helper takes argument 1
// as the name and hands on the rest: {name, "--ignored", link} reaches the channel as {program,
// "--ignored", link}.
int runSecondStart(const QString& serverName, const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(KIVELO_SECOND_START), QStringList{serverName} + arguments);
    // This wait blocks without turning the calling thread's event loop, so a channel listening in
    // the same thread gets its events only after this function has returned.
    if (!process.waitForFinished(10000)) {
        return -1;
    }
    return process.exitCode();
}

}  // namespace

class PlatformServicesTest : public QObject {
    Q_OBJECT

private slots:
    void secretFileIsPrivateAndSurvivesARestart();
    void damagedSecretFileReadsAsEmpty();
    void systemStoreWorksWithOrWithoutAKeyring();
    void channelAcceptsOnlyBoundedLinksOfOurScheme_data();
    void channelAcceptsOnlyBoundedLinksOfOurScheme();
    void linksWaitForTheFirstListener();
    void secondStartHandsItsLinkToTheRunningInstance();
    void secondStartWithoutRunningInstanceKeepsGoing();
    void malformedHandOversAreDropped();
    void portalColorSchemeValues_data();
    void portalColorSchemeValues();

private:
    // Shared by all the tests in the run and deleted with the object. Each test that uses it takes
    // its own file or socket name, so none meets what another left.
    QTemporaryDir _dir;
};

// The store folder does not exist yet, so the first write has to create it. The inner scope
// destroys the first store before a second one opens the same path, so the values read back come
// from the file and not from memory.
void PlatformServicesTest::secretFileIsPrivateAndSurvivesARestart() {
    const auto path = _dir.filePath(QStringLiteral("store/secrets.json"));
    {
        FileSecretStore store(path);
        // The value holds a zero byte, so its length 6 is given; without it QByteArray would stop
        // at the zero and keep only the 3 bytes of "tok".
        test::awaitTask(store.write(QStringLiteral("session"), QByteArray("tok\0en", 6)));
        test::awaitTask(store.write(QStringLiteral("verifier"), "v"));
        test::awaitTask(store.remove(QStringLiteral("verifier")));
        // Removing a key that was never written must end normally: awaitTask rethrows whatever the
        // task throws, which would fail the test.
        test::awaitTask(store.remove(QStringLiteral("never-there")));
    }
    FileSecretStore reopened(path);
    QCOMPARE(test::awaitTask(reopened.read(QStringLiteral("session"))), std::optional<QByteArray>(QByteArray("tok\0en", 6)));
    QCOMPARE(test::awaitTask(reopened.read(QStringLiteral("verifier"))), std::nullopt);
    // Readable and writable by the user, nothing for anyone else (0600 in a 0700 folder).
    const auto groupOrOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                               QFile::WriteOther | QFile::ExeOther;
    const auto filePermissions = QFile::permissions(path);
    // The flags are tested by mask, not for equality, because Qt can also report the ReadUser and
    // WriteUser flags for the running process.
    QVERIFY(filePermissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(!(filePermissions & (groupOrOthers | QFile::ExeOwner)));
    QVERIFY(!(QFile::permissions(_dir.filePath(QStringLiteral("store"))) & groupOrOthers));
}

void PlatformServicesTest::damagedSecretFileReadsAsEmpty() {
    const auto path = _dir.filePath(QStringLiteral("damaged.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"session\": ");
    file.close();
    FileSecretStore store(path);
    QCOMPARE(test::awaitTask(store.read(QStringLiteral("session"))), std::nullopt);
    // The damaged content must not block later use: a write has to succeed on top of it and be
    // readable again.
    test::awaitTask(store.write(QStringLiteral("session"), "fresh"));
    QCOMPARE(test::awaitTask(store.read(QStringLiteral("session"))), std::optional<QByteArray>("fresh"));
}

void PlatformServicesTest::systemStoreWorksWithOrWithoutAKeyring() {
    // Whichever store it picks (keyring, or the private file where none answers), values round-trip.
    const auto fallback = _dir.filePath(QStringLiteral("fallback/secrets.json"));
    // The process id keeps runs at the same time from sharing an entry, since a keyring outlives
    // the temporary folder.
    const auto service = QStringLiteral("kivelo-test-") + QString::number(QCoreApplication::applicationPid());
    SystemSecretStore store(service, fallback);
    test::awaitTask(store.write(QStringLiteral("probe"), "value"));
    QCOMPARE(test::awaitTask(store.read(QStringLiteral("probe"))), std::optional<QByteArray>("value"));
    test::awaitTask(store.remove(QStringLiteral("probe")));
    QCOMPARE(test::awaitTask(store.read(QStringLiteral("probe"))), std::nullopt);
}

void PlatformServicesTest::channelAcceptsOnlyBoundedLinksOfOurScheme_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("callback") << QStringLiteral("kivelo://auth-callback?code=abc") << true;
    QTest::newRow("scheme in capitals") << QStringLiteral("KIVELO://auth-callback?code=abc") << true;
    QTest::newRow("web page") << QStringLiteral("https://example.org/?code=abc") << false;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("not a URL") << QStringLiteral("--some-option") << false;
    // 28 characters of link and 5000 of code make 5028; the row requires a length limit somewhere
    // below that, though the scheme is right.
    QTest::newRow("oversized") << QStringLiteral("kivelo://auth-callback?code=") + QString(5000, QLatin1Char('a')) << false;
}

void PlatformServicesTest::channelAcceptsOnlyBoundedLinksOfOurScheme() {
    QFETCH(QString, link);
    QFETCH(bool, accepted);
    FakeDeepLinkChannel channel;
    QSignalSpy received(&channel, &DeepLinkChannel::linkReceived);
    channel.deliver(link);
    QCOMPARE(received.size(), accepted ? 1 : 0);
}

// Nothing is connected to the channel here, so the delivered link has to be kept. takePending
// gives it out and forgets it, as the empty second call shows, so a link is not handled twice.
void PlatformServicesTest::linksWaitForTheFirstListener() {
    FakeDeepLinkChannel channel;
    channel.deliver(QStringLiteral("kivelo://auth-callback?code=early"));
    const auto pending = channel.takePending();
    QCOMPARE(pending, QList<QUrl>{QUrl(QStringLiteral("kivelo://auth-callback?code=early"))});
    QVERIFY(channel.takePending().isEmpty());
}

void PlatformServicesTest::secondStartHandsItsLinkToTheRunningInstance() {
    SingleInstanceDeepLinkChannel running(_dir.filePath(QStringLiteral("links-1")));
    QVERIFY(running.listen());
    QSignalSpy received(&running, &DeepLinkChannel::linkReceived);

    // The option that is not a link must neither be delivered nor keep the link after it from
    // getting through.
    QCOMPARE(runSecondStart(running.serverName(), {QStringLiteral("--ignored"), QStringLiteral("kivelo://auth-callback?code=abc")}), 0);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toUrl(), QUrl(QStringLiteral("kivelo://auth-callback?code=abc")));

    // A plain second start hands nothing over but still finds the running instance.
    QCOMPARE(runSecondStart(running.serverName(), {}), 0);
    QTest::qWait(100); // nothing may follow: no link within this time
    QCOMPARE(received.size(), 1);
}

void PlatformServicesTest::secondStartWithoutRunningInstanceKeepsGoing() {
    // No socket listens under this name, so handOverToRunningInstance returns false and the helper
    // turns that into 3.
    QCOMPARE(runSecondStart(_dir.filePath(QStringLiteral("nobody-listens")), {QStringLiteral("kivelo://auth-callback?code=abc")}), 3);
}

void PlatformServicesTest::malformedHandOversAreDropped() {
    SingleInstanceDeepLinkChannel running(_dir.filePath(QStringLiteral("links-2")));
    QVERIFY(running.listen());
    QSignalSpy received(&running, &DeepLinkChannel::linkReceived);

    // Each payload breaks a different rule: a complete line with a foreign scheme, 6000 bytes with
    // no line end, and a good link without the newline that ends a hand-over.
    for (const QByteArray& payload : {QByteArray("https://evil.example/?code=x\n"), QByteArray(6000, 'k'),
                                      QByteArray("kivelo://auth-callback?code=no-newline")}) {
        QLocalSocket socket;
        socket.connectToServer(running.serverName());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(payload);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    QTest::qWait(200); // nothing may follow: no link within this time
    QCOMPARE(received.size(), 0);
}

// The numbers are unsigned; 0 to 2 have a meaning and 7 is a sample of the rest. Whatever is not a
// known number must give none, not an error.
void PlatformServicesTest::portalColorSchemeValues_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected");
    const int none = int(ColorSchemePreference::none);
    const int dark = int(ColorSchemePreference::dark);
    const int light = int(ColorSchemePreference::light);
    QTest::newRow("no preference") << QVariant(0u) << none;
    QTest::newRow("dark") << QVariant(1u) << dark;
    QTest::newRow("light") << QVariant(2u) << light;
    QTest::newRow("unknown value") << QVariant(7u) << none;
    QTest::newRow("not a number") << QVariant(QStringLiteral("dark")) << none;
    QTest::newRow("nothing") << QVariant() << none;
#ifdef KIVELO_HAS_DBUS
    // Older portals wrap the value once more.
    QTest::newRow("wrapped dark") << QVariant::fromValue(QDBusVariant(QVariant(1u))) << dark;
    // Two layers around 2u mean that unwrapping has to repeat until a plain value is left, not
    // stop after one step.
    QTest::newRow("twice wrapped light")
        << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(2u))))) << light;
#endif
}

void PlatformServicesTest::portalColorSchemeValues() {
    QFETCH(QVariant, value);
    QFETCH(int, expected);
    QCOMPARE(int(colorSchemeFromPortalValue(value)), expected);
}

// The guiless main still creates a QCoreApplication, whose event loop awaitTask, the local sockets
// and qWait need, but it requires no display.
QTEST_GUILESS_MAIN(PlatformServicesTest)
#include "test_platform_services.moc"
