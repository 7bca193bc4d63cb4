#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// One stored picture or video (a row of `app_images`), wherever its bytes live: in the backend
// bucket `app_images` (no storage provider; `filePath` is the object path) or behind the media
// worker (`storageProvider` "cloudflare_r2"; the object key is in the row's `r2_object_key`).
class AppImage {
public:
    static inline const QString kR2Provider = QStringLiteral("cloudflare_r2");

    struct Fields {
        QString id;
        QString groupId;
        QString filePath;
        qint64 size = 0;
        QString type;
        Timestamp uploadedAt;
        QString uploadedByUserId;
        std::optional<Timestamp> createdAt;
        std::optional<Timestamp> updatedAt;
        std::optional<QString> url;
        std::optional<QString> storageProvider;
        std::optional<QString> storageBucket;
        std::optional<int> width;
        std::optional<int> height;
        std::optional<QString> mimeType;

        bool operator==(const Fields& other) const = default;
    };

    // copyWith's argument: an empty optional keeps the field; nullable fields take an optional of
    // an optional, so an explicit std::nullopt inside clears them.
    struct Changes {
        std::optional<QString> id = {};
        std::optional<QString> groupId = {};
        std::optional<QString> filePath = {};
        std::optional<qint64> size = {};
        std::optional<QString> type = {};
        std::optional<Timestamp> uploadedAt = {};
        std::optional<QString> uploadedByUserId = {};
        std::optional<std::optional<Timestamp>> createdAt = {};
        std::optional<std::optional<Timestamp>> updatedAt = {};
        std::optional<std::optional<QString>> url = {};
        std::optional<std::optional<QString>> storageProvider = {};
        std::optional<std::optional<QString>> storageBucket = {};
        std::optional<std::optional<int>> width = {};
        std::optional<std::optional<int>> height = {};
        std::optional<std::optional<QString>> mimeType = {};
    };

    explicit AppImage(Fields fields);

    // Strict reader: a missing required key, a value of the wrong JSON type or a timestamp that
    // does not parse throws RecordFormatException naming the key and this record. Numbers lose
    // their fraction; keys the record does not know are ignored.
    static AppImage fromJson(const QJsonObject& json);
    // All fifteen keys in field order, absent values as null.
    OrderedJsonObject toJson() const;

    // A new record with the named fields replaced and all others kept.
    AppImage copyWith(const Changes& changes) const;
    const Fields& fields() const { return _f; }

    const QString& id() const { return _f.id; }
    const QString& groupId() const { return _f.groupId; }
    const QString& filePath() const { return _f.filePath; }
    qint64 size() const { return _f.size; }
    const QString& type() const { return _f.type; }
    const Timestamp& uploadedAt() const { return _f.uploadedAt; }
    const QString& uploadedByUserId() const { return _f.uploadedByUserId; }
    const std::optional<Timestamp>& createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp>& updatedAt() const { return _f.updatedAt; }
    const std::optional<QString>& url() const { return _f.url; }
    const std::optional<QString>& storageProvider() const { return _f.storageProvider; }
    const std::optional<QString>& storageBucket() const { return _f.storageBucket; }
    const std::optional<int>& width() const { return _f.width; }
    const std::optional<int>& height() const { return _f.height; }
    const std::optional<QString>& mimeType() const { return _f.mimeType; }

    bool isVideo() const;

    // "AppImage(id: …, groupId: …, …)" over the fifteen fields in order, absent ones as "null".
    QString toString() const;

    bool operator==(const AppImage& other) const;

private:
    Fields _f;
};

size_t qHash(const AppImage& image, size_t seed = 0);

}  // namespace kivelo
