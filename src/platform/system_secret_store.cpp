/*
 * Sends each secret operation to either the keyring or the file, whichever a probe of the keyring
 * selects. read(), write() and remove() first await backend(), which keeps its answer in _chosen,
 * so later calls skip the probe.
 */
#include "platform/system_secret_store.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcSystemSecrets, "kivelo.platform.secrets")
constexpr std::chrono::seconds kProbeTimeout{3};
}  // namespace

SystemSecretStore::SystemSecretStore(QString service, QString fallbackFile)
    : _keychain(std::move(service)), _file(std::move(fallbackFile)) {}

QCoro::Task<SecretStore*> SystemSecretStore::backend() {
    if (_chosen == nullptr) {
        const bool reachable = co_await _keychain.isReachable(kProbeTimeout);
        // The probe suspends, so another call may have run its own probe and settled the choice
        // meanwhile. Without this second check a differing result would switch stores, and secrets
        // written to one would be looked up in the other.
        if (_chosen == nullptr) {
            _chosen = reachable ? static_cast<SecretStore*>(&_keychain) : static_cast<SecretStore*>(&_file);
            qCInfo(lcSystemSecrets) << (reachable ? "secrets go to the system keyring"
                                                  : "no keyring reachable; secrets go to a user-only file");
        }
    }
    co_return _chosen;
}

QCoro::Task<std::optional<QByteArray>> SystemSecretStore::read(QString key) {
    auto* store = co_await backend();
    co_return co_await store->read(std::move(key));
}

QCoro::Task<> SystemSecretStore::write(QString key, QByteArray value) {
    auto* store = co_await backend();
    co_await store->write(std::move(key), std::move(value));
}

QCoro::Task<> SystemSecretStore::remove(QString key) {
    auto* store = co_await backend();
    co_await store->remove(std::move(key));
}

}  // namespace kivelo
