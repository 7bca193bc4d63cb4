/*
 * Keeps secrets in a hash that lives as long as the object; the coroutines never suspend, so a
 * change is visible to the next call.
 */
#include "platform/memory_secret_store.h"

namespace kivelo {

QCoro::Task<std::optional<QByteArray>> MemorySecretStore::read(QString key) {
    const auto it = _values.constFind(key);
    if (it == _values.constEnd()) {
        co_return std::nullopt;
    }
    co_return *it;
}

QCoro::Task<> MemorySecretStore::write(QString key, QByteArray value) {
    _values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecretStore::remove(QString key) {
    _values.remove(key);
    co_return;
}

}  // namespace kivelo
