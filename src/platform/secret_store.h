#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivelo {

// Where the client keeps what must survive a restart and must not lie around in the clear: the
// backend session and the sign-in verifier. Failures throw PlatformException.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The value under `key`, or nothing when there is none.
    virtual QCoro::Task<std::optional<QByteArray>> read(QString key) = 0;
    // Stores `value` under `key`, replacing what was there.
    virtual QCoro::Task<> write(QString key, QByteArray value) = 0;
    // Removes `key`; removing a missing key is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

}  // namespace kivelo
