/*
 * Stores preferences as one flat JSON object by giving QSettings its own file format. The first
 * `open()` registers the reader and writer pair through `jsonFormat()`, and QSettings then calls
 * `readJson` to fill its map and `writeJson` to save it. The static `_filePath` decides which file
 * each new handle gets, so a change affects only handles opened afterwards.
 */
#include "foundation/preference_store.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLoggingCategory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcStore, "kivelo.preferences")

const auto kOrganization = QStringLiteral("kivelo");
const auto kApplication = QStringLiteral("kivelo Desktop");

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Treat the file as empty: every load gives nothing. QSettings only rewrites the file
        // when a value is saved.
        qCWarning(lcStore) << "preference file is not readable; its entries are ignored";
        return true;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    // The map's keys become member names as they are, so a key such as "a/b" stays one flat entry
    // rather than a nested object.
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    // A short write returns false, so a partly written file is not reported as saved.
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(data) == data.size();
}

QSettings::Format jsonFormat()
{
    // The static keeps registration to one per process; registering on each call would make a new
    // format every time.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson, Qt::CaseSensitive);
    return format;
}

}  // namespace

QString PreferenceStore::_filePath;

std::unique_ptr<QSettings> PreferenceStore::open()
{
    if (!_filePath.isEmpty())
        return std::make_unique<QSettings>(_filePath, jsonFormat());
    return std::make_unique<QSettings>(jsonFormat(), QSettings::UserScope, kOrganization, kApplication);
}

void PreferenceStore::setFilePath(const QString& path)
{
    _filePath = path;
}

// Asks a real handle for its name, so the platform location is answered too when `_filePath` is
// empty.
QString PreferenceStore::filePath()
{
    return open()->fileName();
}

}  // namespace kivelo
