#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivelo {

// One HTTP request to the backend, before the client adds its key and token.
struct HttpCall {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The bearer token to send instead of the current session's (used by sign-out, which must name
    // the session it ends after the client has already dropped it).
    std::optional<QString> bearer;

    void addHeader(const QByteArray& name, const QByteArray& value) { headers.append(qMakePair(name, value)); }
};

}  // namespace kivelo
