/*
 * Passes a link from a later start of the program to the instance already running, over a local
 * socket. At start, handOverToRunningInstance() comes first: true means another instance answered.
 * On false, listen() takes the name and acceptStartArguments() publishes a link from this start's
 * own arguments. On the wire a link is one line of UTF-8 ended by a newline; the receiver gathers
 * it separately for each connection and publishes it.
 */
#include "platform/single_instance_deep_link_channel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcSingleInstance, "kivelo.platform.deeplink")

// A connection that has not delivered its link by then is dropped.
constexpr int kReadTimeoutMs = 5000;
const QByteArray kBufferProperty = "kiveloBuffer";

}  // namespace

SingleInstanceDeepLinkChannel::SingleInstanceDeepLinkChannel(QString serverName, QObject* parent)
    : DeepLinkChannel(parent), _serverName(std::move(serverName)) {}

SingleInstanceDeepLinkChannel::~SingleInstanceDeepLinkChannel() = default;

QString SingleInstanceDeepLinkChannel::defaultServerName() {
#ifndef Q_OS_WIN
    // The runtime folder belongs to the user alone (0700), so no other account can take the name.
    const auto runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        return QDir(runtime).filePath(QStringLiteral("kivelo-links"));
    }
#endif
    auto user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("USERNAME");
    }
    // Sender and listener must arrive at the same name independently, so it depends only on the
    // user. The hash gives 16 hex digits whatever characters the user name holds.
    const auto hash = QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("kivelo-links-") + QString::fromLatin1(hash);
}

QString SingleInstanceDeepLinkChannel::linkFromArguments(const QStringList& arguments) {
    // Index 0 is the program's own path. The first acceptable argument wins and later ones are
    // ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (isAcceptable(arguments.at(i))) {
            return arguments.at(i);
        }
    }
    return {};
}

bool SingleInstanceDeepLinkChannel::handOverToRunningInstance(const QStringList& arguments,
                                                              std::chrono::milliseconds timeout) {
    QLocalSocket socket;
    socket.connectToServer(_serverName);
    // No listener and no answer in time both end here, and the caller may then try to listen
    // itself.
    if (!socket.waitForConnected(static_cast<int>(timeout.count()))) {
        return false;
    }
    const auto link = linkFromArguments(arguments);
    // Without a link the connection alone still shows that another instance runs, so the result
    // stays true.
    if (!link.isEmpty()) {
        socket.write(link.toUtf8() + '\n');
        socket.flush();
        // Blocks until the bytes are handed on, because this process may end right after the call
        // without running an event loop.
        socket.waitForBytesWritten(static_cast<int>(timeout.count()));
    }
    socket.disconnectFromServer();
    // The socket may have closed at once; waiting makes sense only while it is still closing.
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(static_cast<int>(timeout.count()));
    }
    qCInfo(lcSingleInstance) << "another instance is running; handed over to it";
    return true;
}

bool SingleInstanceDeepLinkChannel::listen() {
    if (_server != nullptr) {
        return true;
    }
    auto* server = new QLocalServer(this);
    // The access option takes effect when the socket is created, so it has to be set before
    // listen().
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(_serverName)) {
        // A socket left behind by a crashed instance: nobody answered the hand-over, so take it.
        QLocalServer::removeServer(_serverName);
        if (!server->listen(_serverName)) {
            qCWarning(lcSingleInstance) << "could not listen for links of later starts:" << server->errorString();
            delete server;
            return false;
        }
    }
    // Assigned only after listening succeeded, so a non-null server means the name is held and a
    // repeated call can return early.
    _server = server;
    connect(_server, &QLocalServer::newConnection, this, &SingleInstanceDeepLinkChannel::onNewConnection);
    return true;
}

void SingleInstanceDeepLinkChannel::acceptStartArguments(const QStringList& arguments) {
    const auto link = linkFromArguments(arguments);
    if (!link.isEmpty()) {
        publish(link);
    }
}

void SingleInstanceDeepLinkChannel::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (auto* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The socket is the context object, so the timeout lapses if the socket is deleted
        // earlier.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
        // Data that arrived before readyRead was connected might bring no further signal, so it is
        // handled here.
        if (socket->bytesAvailable() > 0) {
            onReadyRead(socket);
        }
    }
}

void SingleInstanceDeepLinkChannel::onReadyRead(QLocalSocket* socket) {
    auto buffer = socket->property(kBufferProperty.constData()).toByteArray();
    // Kept data is never longer than kMaxLinkLength, so at least 2 bytes may be read here. A link
    // of exactly that length plus its newline takes kMaxLinkLength + 1 bytes and fits; more than
    // the limit without a newline is dropped below.
    buffer += socket->read(kMaxLinkLength + 2 - buffer.size());
    const auto newline = buffer.indexOf('\n');
    if (newline < 0) {
        if (buffer.size() > kMaxLinkLength) {
            qCInfo(lcSingleInstance) << "dropped an oversized hand-over";
            socket->abort();
            return;
        }
        // An incomplete line is kept on the socket itself, so connections do not mix and the data
        // goes away with its socket.
        socket->setProperty(kBufferProperty.constData(), buffer);
        return;
    }
    socket->setProperty(kBufferProperty.constData(), QByteArray());
    // Bytes after the first newline are discarded.
    publish(QString::fromUtf8(buffer.left(newline)));
    // One link per connection.
    socket->disconnectFromServer();
}

}  // namespace kivelo
