#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

namespace kivelo {

// A preset avatar picture, embedded in a member row by the query.
class Avatar {
public:
    struct Fields {
        QString id = {};
        QString name = {};
        QString url = {};
        int sort = 3;
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
    };

    explicit Avatar(Fields fields);
    Avatar(QString id, QString name, QString url, int sort, Timestamp createdAt, Timestamp updatedAt);

    // Strict reader: a field of the wrong type fails with RecordFormatException naming the key and
    // this record. `sort` accepts any JSON number (the fraction is cut toward zero), 3 when absent.
    static Avatar fromJson(const QJsonObject& json);
    // The keys in field order, dates as ISO-8601 text.
    OrderedJsonObject toJson() const;

    const Fields& fields() const { return _f; }
    const QString& id() const { return _f.id; }
    const QString& name() const { return _f.name; }
    const QString& url() const { return _f.url; }
    int sort() const { return _f.sort; }
    const Timestamp& createdAt() const { return _f.createdAt; }
    const Timestamp& updatedAt() const { return _f.updatedAt; }

    // "Avatar(id: …, name: …, url: …, sort: …, createdAt: …, updatedAt: …)".
    QString toString() const;

    bool operator==(const Avatar& other) const;

private:
    Fields _f;
};

size_t qHash(const Avatar& avatar, size_t seed = 0);

}  // namespace kivelo
