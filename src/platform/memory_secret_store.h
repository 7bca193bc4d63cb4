#pragma once

#include "platform/secret_store.h"

#include <QHash>

namespace kivelo {

// The secret store of tests: values live in memory only.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<> write(QString key, QByteArray value) override;
    QCoro::Task<> remove(QString key) override;

    // Direct access for tests that prepare or inspect the stored values.
    QHash<QString, QByteArray>& values() { return _values; }

private:
    QHash<QString, QByteArray> _values;
};

}  // namespace kivelo
