#pragma once

#include "platform/secret_store.h"

#include <chrono>

namespace kivelo {

// Secrets in the operating system's keyring (Credential Manager, Keychain, Secret Service).
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("kivelo"));

    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<> write(QString key, QByteArray value) override;
    QCoro::Task<> remove(QString key) override;

    // True when a keyring service answers within `timeout` (a missing entry counts as an answer).
    QCoro::Task<bool> isReachable(std::chrono::milliseconds timeout);

private:
    QString _service;
};

}  // namespace kivelo
