#include "model/core/media/app_image.h"

#include "foundation/core/json_reader.h"
#include "model/core/account/record_text.h"

#include <QHash>

namespace kivelo {

namespace {

std::optional<int> wholeOrNull(const JsonReader& r, const QString& key) {
    return r.truncatedOrNull<int>(key);
}

QString textOf(const std::optional<int>& value) { return value ? QString::number(*value) : QStringLiteral("null"); }

} // namespace

AppImage::AppImage(Fields fields) : _f(std::move(fields)) {}

AppImage AppImage::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    Fields f;
    try {
        f.id = r.string(QStringLiteral("id"));
        f.groupId = r.string(QStringLiteral("group_id"));
        f.filePath = r.string(QStringLiteral("file_path"));
        // Any number, the fraction dropped toward zero.
        f.size = r.truncated<qint64>(QStringLiteral("size"));
        f.type = r.string(QStringLiteral("type"));
        f.uploadedAt = r.timestamp(QStringLiteral("uploaded_at"));
        f.uploadedByUserId = r.string(QStringLiteral("uploaded_by_user_id"));
        f.createdAt = r.timestampOrNull(QStringLiteral("created_at"));
        f.updatedAt = r.timestampOrNull(QStringLiteral("updated_at"));
        f.url = r.stringOrNull(QStringLiteral("url"));
        f.storageProvider = r.stringOrNull(QStringLiteral("storage_provider"));
        f.storageBucket = r.stringOrNull(QStringLiteral("storage_bucket"));
        f.width = wholeOrNull(r, QStringLiteral("width"));
        f.height = wholeOrNull(r, QStringLiteral("height"));
        f.mimeType = r.stringOrNull(QStringLiteral("mime_type"));
    } catch (const RecordFormatException& e) {
        throw RecordText::inRecord(e, "AppImage");
    }
    return AppImage(std::move(f));
}

OrderedJsonObject AppImage::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), _f.id)
        .insert(QStringLiteral("group_id"), _f.groupId)
        .insert(QStringLiteral("file_path"), _f.filePath)
        .insert(QStringLiteral("size"), QJsonValue(_f.size))
        .insert(QStringLiteral("type"), _f.type)
        .insert(QStringLiteral("uploaded_at"), _f.uploadedAt)
        .insert(QStringLiteral("uploaded_by_user_id"), _f.uploadedByUserId)
        .insert(QStringLiteral("created_at"), _f.createdAt)
        .insert(QStringLiteral("updated_at"), _f.updatedAt)
        .insert(QStringLiteral("url"), _f.url)
        .insert(QStringLiteral("storage_provider"), _f.storageProvider)
        .insert(QStringLiteral("storage_bucket"), _f.storageBucket)
        .insert(QStringLiteral("width"), _f.width)
        .insert(QStringLiteral("height"), _f.height)
        .insert(QStringLiteral("mime_type"), _f.mimeType);
    return json;
}

AppImage AppImage::copyWithUrl(std::optional<QString> url) const {
    Fields f = _f;
    f.url = std::move(url);
    return AppImage(std::move(f));
}

bool AppImage::isVideo() const { return _f.mimeType && _f.mimeType->startsWith(QStringLiteral("video/")); }

QString AppImage::toString() const {
    return QStringLiteral("AppImage(id: %1, groupId: %2, filePath: %3, size: %4, type: %5, uploadedAt: %6, "
                          "uploadedByUserId: %7, createdAt: %8, updatedAt: %9, url: %10, storageProvider: %11, "
                          "storageBucket: %12, width: %13, height: %14, mimeType: %15)")
        .arg(_f.id, _f.groupId, _f.filePath, QString::number(_f.size), _f.type, RecordText::of(_f.uploadedAt),
             _f.uploadedByUserId, RecordText::of(_f.createdAt), RecordText::of(_f.updatedAt))
        .arg(RecordText::of(_f.url), RecordText::of(_f.storageProvider), RecordText::of(_f.storageBucket),
             textOf(_f.width), textOf(_f.height), RecordText::of(_f.mimeType));
}

size_t qHash(const AppImage& image, size_t seed) {
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QStringLiteral("\x01null")); };
    const auto time = [](const std::optional<Timestamp>& v) { return v ? v->toIso8601() : QString(); };
    const auto number = [](const std::optional<int>& v) { return v ? qint64(*v) : qint64(-1) << 40; };
    const AppImage::Fields& f = image.fields();
    seed = qHashMulti(seed, QStringLiteral("AppImage"), f.id, f.groupId, f.filePath, f.size, f.type,
                      f.uploadedAt.toIso8601(), f.uploadedByUserId);
    return qHashMulti(seed, time(f.createdAt), time(f.updatedAt), text(f.url), text(f.storageProvider),
                      text(f.storageBucket), number(f.width), number(f.height), text(f.mimeType));
}

} // namespace kivelo
