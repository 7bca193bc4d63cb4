#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace kivelo {

// A dish-role label of the household (main, side, ...); a recipe names at most one.
class RecipeRole {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString name = {};
        std::optional<QString> icon = {};
        std::optional<QString> color = {};
        int sortOrder = 0;
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit RecipeRole(Fields fields);

    // A `recipe_roles` row; fails with RecordFormatException naming the key and this record.
    static RecipeRole fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const RecipeRole &other) const;

    // A copy with the fields `change` sets.
    template<typename Change>
    RecipeRole copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return RecipeRole(std::move(f));
    }

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &name() const { return _f.name; }
    const std::optional<QString> &icon() const { return _f.icon; }
    const std::optional<QString> &color() const { return _f.color; }
    int sortOrder() const { return _f.sortOrder; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const RecipeRole &value, size_t seed = 0);

} // namespace kivelo
