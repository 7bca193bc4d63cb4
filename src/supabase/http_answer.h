#pragma once

#include <QByteArray>
#include <QHash>

namespace kivelo {

// What the backend answered: status, headers (names in lower case) and body.
struct HttpAnswer {
    // The request's method: an error answer to a read reads differently from one to a write.
    QByteArray method;
    int status = 0;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray& lowerCaseName) const { return headers.value(lowerCaseName); }
    bool isSuccess() const { return status >= 200 && status < 300; }
};

}  // namespace kivelo
