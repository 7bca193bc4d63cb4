#pragma once

#include "platform/file_secret_store.h"
#include "platform/keychain_secret_store.h"

namespace kivelo {

// The secret store of the running client: the keyring where one is reachable, otherwise a file
// only the user can read. The choice is made once, at the first use.
class SystemSecretStore : public SecretStore {
public:
    explicit SystemSecretStore(QString service = QStringLiteral("kivelo"), QString fallbackFile = {});

    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<> write(QString key, QByteArray value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QCoro::Task<SecretStore*> backend();

    KeychainSecretStore _keychain;
    FileSecretStore _file;
    SecretStore* _chosen = nullptr;
};

}  // namespace kivelo
