#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// A household's todo category. Categories are listed by ascending sortOrder.
class TodoCategory {
public:
    TodoCategory(QString id, QString name, std::optional<QString> color, QString groupId, int sortOrder);

    // A `todo_categories` row. `sort_order` may be any number (the fraction is dropped); a missing
    // or wrongly typed value fails with RecordFormatException naming the key and this record.
    static TodoCategory fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const TodoCategory &) const = default;

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    // Hex colour text as stored, e.g. "#4CAF50"; the screens turn it into a colour.
    const std::optional<QString> &color() const { return _color; }
    const QString &groupId() const { return _groupId; }
    int sortOrder() const { return _sortOrder; }

private:
    QString _id;
    QString _name;
    std::optional<QString> _color;
    QString _groupId;
    int _sortOrder;
};

size_t qHash(const TodoCategory &category, size_t seed = 0);

} // namespace kivelo
