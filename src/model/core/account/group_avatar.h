#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QJsonObject>
#include <QString>

namespace kivelo {

// The preset household picture embedded in a group row.
class GroupAvatar {
public:
    struct Fields {
        QString id = {};
        QString name = {};
        QString url = {};
    };

    explicit GroupAvatar(Fields fields);
    GroupAvatar(QString id, QString name, QString url);

    // `id` is required; `name` and `url` give the empty text when absent or null; `type`, when
    // present, must be a text and is not kept.
    static GroupAvatar fromJson(const QJsonObject& json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const GroupAvatar& other) const;

    const Fields& fields() const { return _f; }
    const QString& id() const { return _f.id; }
    const QString& name() const { return _f.name; }
    const QString& url() const { return _f.url; }

private:
    Fields _f;
};

size_t qHash(const GroupAvatar& avatar, size_t seed = 0);

}  // namespace kivelo
