#pragma once

#include "platform/secret_store.h"

namespace kivelo {

// The fallback secret store where no keyring service is reachable: one JSON file in a folder that
// only the user may enter (0700), the file itself readable and writable by the user only (0600).
class FileSecretStore : public SecretStore {
public:
    // `filePath` empty means "secrets/secrets.json" in the application data folder.
    explicit FileSecretStore(QString filePath = {});

    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<> write(QString key, QByteArray value) override;
    QCoro::Task<> remove(QString key) override;

    QString filePath() const { return _filePath; }
    static QString defaultFilePath();

private:
    QString _filePath;
};

}  // namespace kivelo
