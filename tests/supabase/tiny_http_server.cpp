/*
 * Accepts loopback connections, gathers bytes until a request is whole, records it and writes back
 * what the handler returns. Early bytes wait in a dynamic property on the socket, so each
 * readyRead parses the request again from its start. A written answer is followed by a disconnect,
 * and deleteLater then frees the socket.
 */
#include "tiny_http_server.h"

#include <QTcpSocket>

namespace kivelo {

TinyHttpServer::TinyHttpServer(Handler handler, QObject* parent) : QObject(parent), _handler(std::move(handler)) {
    // Port 0 lets the system pick a free port, which url() reads back, so test programs running
    // side by side do not collide.
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (auto* socket = _server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl TinyHttpServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()));
}

void TinyHttpServer::onReadyRead(QTcpSocket* socket) {
    auto buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const auto headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    Request request;
    const auto lines = buffer.left(headerEnd).split('\n');
    const auto requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    const auto length = request.headers.value("content-length").toLongLong();
    // The 4 is the blank-line separator. With headerEnd at 50 and a length of 10 the request is
    // whole at 64 bytes; an absent Content-Length reads as 0.
    if (buffer.size() - headerEnd - 4 < length) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    request.body = buffer.mid(headerEnd + 4, length);
    _requests.append(request);

    const auto answer = _handler(request);
    if (!answer.has_value()) {
        return;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer->status) + " Answer\r\n";
    for (const auto& [name, value] : answer->headers) {
        response += name + ": " + value + "\r\n";
    }
    response += "Content-Length: " + QByteArray::number(answer->body.size()) + "\r\nConnection: close\r\n\r\n";
    response += answer->body;
    socket->write(response);
    socket->disconnectFromHost();
}

}  // namespace kivelo
