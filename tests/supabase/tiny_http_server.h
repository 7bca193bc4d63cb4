#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

namespace kivelo {

// A loopback HTTP/1.1 server for tests of the client's own handling of answers the real backend
// rarely gives (garbage, wrong shapes, silence). Each request is recorded and answered by the
// handler; an empty answer leaves the connection hanging.
class TinyHttpServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target;  // path and query as sent
        QHash<QByteArray, QByteArray> headers;  // lower-case names
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    using Handler = std::function<std::optional<Answer>(const Request&)>;

    explicit TinyHttpServer(Handler handler, QObject* parent = nullptr);

    QUrl url() const;
    const QList<Request>& requests() const { return _requests; }
    void setHandler(Handler handler) { _handler = std::move(handler); }

private:
    void onReadyRead(QTcpSocket* socket);

    QTcpServer _server;
    Handler _handler;
    QList<Request> _requests;
};

}  // namespace kivelo
