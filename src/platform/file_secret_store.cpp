/*
 * Keeps secrets in one JSON object on disk, each key mapped to Base64 text. Nothing is cached: a
 * read loads the whole file, and a change loads it, alters the object in memory and replaces the
 * file. The coroutines never suspend, so their file work is done by the time the call returns to
 * its caller.
 */
#include "platform/file_secret_store.h"

#include "platform/platform_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcFileSecrets, "kivelo.platform.secrets")

constexpr auto kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

QJsonObject loadAll(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return {};
    }
    // Throwing matters to write(): an empty object returned here would make the following save
    // drop all other entries.
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlatformException(QStringLiteral("The secret store could not be read."));
    }
    const auto document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        // A damaged file holds nothing we can use; the next write replaces it.
        qCWarning(lcFileSecrets) << "ignoring an unreadable secret store file";
        return {};
    }
    return document.object();
}

void saveAll(const QString& path, const QJsonObject& values) {
    const QFileInfo info(path);
    QDir dir = info.dir();
    // mkpath(".") creates the folder itself together with its missing parents.
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        throw PlatformException(QStringLiteral("The secret store folder could not be created."));
    }
    // Applied on each save, so a folder that already existed is narrowed as well. The execute bit
    // is what lets the owner enter it.
    QFile::setPermissions(dir.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // QSaveFile writes to a temporary file and renames it in commit(), so a failed save leaves the
    // old store intact. A failed write() also makes commit() return false, which is why its result
    // is not checked separately.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw PlatformException(QStringLiteral("The secret store could not be written."));
    }
    // The temporary file gets the final permissions before any secret is written into it.
    file.setPermissions(kOwnerOnly);
    file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        throw PlatformException(QStringLiteral("The secret store could not be written."));
    }
    QFile::setPermissions(path, kOwnerOnly);
}

}  // namespace

FileSecretStore::FileSecretStore(QString filePath)
    : _filePath(filePath.isEmpty() ? defaultFilePath() : std::move(filePath)) {}

QString FileSecretStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/secrets/secrets.json");
}

QCoro::Task<std::optional<QByteArray>> FileSecretStore::read(QString key) {
    const auto values = loadAll(_filePath);
    const auto value = values.value(key);
    // A missing key yields an undefined value, and an entry of another JSON type is treated as
    // absent too.
    if (!value.isString()) {
        co_return std::nullopt;
    }
    co_return QByteArray::fromBase64(value.toString().toLatin1());
}

QCoro::Task<> FileSecretStore::write(QString key, QByteArray value) {
    auto values = loadAll(_filePath);
    // JSON text cannot hold arbitrary bytes, hence Base64: the bytes 01 02 03 are stored as
    // "AQID".
    values.insert(key, QString::fromLatin1(value.toBase64()));
    saveAll(_filePath, values);
    co_return;
}

QCoro::Task<> FileSecretStore::remove(QString key) {
    auto values = loadAll(_filePath);
    // Returning early avoids rewriting the file, or creating one, when there is nothing to remove.
    if (!values.contains(key)) {
        co_return;
    }
    values.remove(key);
    saveAll(_filePath, values);
    co_return;
}

}  // namespace kivelo
