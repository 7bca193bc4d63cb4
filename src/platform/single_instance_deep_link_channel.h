#pragma once

#include "platform/deep_link_channel.h"

#include <QStringList>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace kivelo {

// The deep-link channel of the running client, which also keeps the client to one instance per
// user: a later start finds the first one over a local socket that only this user may open, hands
// over the link it was started with and ends.
//
// In main():
//   SingleInstanceDeepLinkChannel channel;
//   if (channel.handOverToRunningInstance(app.arguments())) return 0;
//   channel.listen();
//   channel.acceptStartArguments(app.arguments());
class SingleInstanceDeepLinkChannel : public DeepLinkChannel {
    Q_OBJECT

public:
    explicit SingleInstanceDeepLinkChannel(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstanceDeepLinkChannel() override;

    // True when another instance runs for this user; it has then been given the link found among
    // `arguments` (if there is one) and this process should end. Blocks for at most `timeout`.
    bool handOverToRunningInstance(const QStringList& arguments,
                                   std::chrono::milliseconds timeout = std::chrono::seconds{2});
    // Starts receiving the links of later starts. False when the socket name cannot be taken.
    bool listen();
    // Passes on the link this process itself was started with, if any.
    void acceptStartArguments(const QStringList& arguments);

    QString serverName() const { return _serverName; }
    static QString defaultServerName();
    // The first argument after the program name that looks like one of our links, or empty.
    static QString linkFromArguments(const QStringList& arguments);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QString _serverName;
    QLocalServer* _server = nullptr;
};

}  // namespace kivelo
