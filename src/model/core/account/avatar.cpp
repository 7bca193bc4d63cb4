#include "model/core/account/avatar.h"

#include "foundation/core/json_reader.h"
#include "model/core/account/record_text.h"

#include <QHash>

#include <cmath>

namespace kivelo {

Avatar::Avatar(QString id, QString name, QString url, int sort, Timestamp createdAt, Timestamp updatedAt)
    : _id(std::move(id)), _name(std::move(name)), _url(std::move(url)), _sort(sort),
      _createdAt(createdAt), _updatedAt(updatedAt) {}

Avatar Avatar::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    try {
        QString id = r.string(QStringLiteral("id"));
        QString name = r.string(QStringLiteral("name"));
        QString url = r.string(QStringLiteral("url"));
        const auto sortNumber = r.numberOrNull(QStringLiteral("sort"));
        int sort = 3;
        if (sortNumber) {
            const double cut = std::trunc(*sortNumber);
            if (!std::isfinite(cut) || cut > 2147483647.0 || cut < -2147483648.0) {
                throw RecordFormatException(QStringLiteral("sort"), QStringLiteral("number out of range"));
            }
            sort = static_cast<int>(cut);
        }
        const Timestamp createdAt = r.timestamp(QStringLiteral("created_at"));
        const Timestamp updatedAt = r.timestamp(QStringLiteral("updated_at"));
        return Avatar(std::move(id), std::move(name), std::move(url), sort, createdAt, updatedAt);
    } catch (const RecordFormatException& e) {
        throw RecordText::inRecord(e, "Avatar");
    }
}

OrderedJsonObject Avatar::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), _id)
        .insert(QStringLiteral("name"), _name)
        .insert(QStringLiteral("url"), _url)
        .insert(QStringLiteral("sort"), _sort)
        .insert(QStringLiteral("created_at"), _createdAt)
        .insert(QStringLiteral("updated_at"), _updatedAt);
    return json;
}

QString Avatar::toString() const {
    return QStringLiteral("Avatar(id: %1, name: %2, url: %3, sort: %4, createdAt: %5, updatedAt: %6)")
        .arg(_id, _name, _url, RecordText::of(_sort), RecordText::of(_createdAt), RecordText::of(_updatedAt));
}

size_t qHash(const Avatar& avatar, size_t seed) {
    return qHashMulti(seed, QStringLiteral("Avatar"), avatar.id(), avatar.name(), avatar.url(), avatar.sort(),
                      avatar.createdAt().toIso8601(), avatar.updatedAt().toIso8601());
}

}  // namespace kivelo
