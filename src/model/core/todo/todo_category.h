#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// A household's todo category. Categories are listed by ascending sortOrder.
class TodoCategory {
public:
    struct Fields {
        QString id = {};
        QString name = {};
        std::optional<QString> color = {};
        QString groupId = {};
        int sortOrder = 0;
    };

    explicit TodoCategory(Fields fields);
    TodoCategory(QString id, QString name, std::optional<QString> color, QString groupId, int sortOrder);

    // A `todo_categories` row. `sort_order` may be any number (the fraction is dropped); a missing
    // or wrongly typed value fails with RecordFormatException naming the key and this record.
    static TodoCategory fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const TodoCategory &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &name() const { return _f.name; }
    // Hex colour text as stored, e.g. "#4CAF50"; the screens turn it into a colour.
    const std::optional<QString> &color() const { return _f.color; }
    const QString &groupId() const { return _f.groupId; }
    int sortOrder() const { return _f.sortOrder; }

private:
    Fields _f;
};

size_t qHash(const TodoCategory &category, size_t seed = 0);

} // namespace kivelo
