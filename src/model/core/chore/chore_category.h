#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// One chore category of a group (`chore_categories`).
class ChoreCategory {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString name = {};
        std::optional<QString> labelKey = {};
        std::optional<QString> icon = {};
        std::optional<QString> color = {};
        int defaultPoints = 10;
        int sortOrder = 0;
        bool isPreset = false;
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit ChoreCategory(Fields fields);
    static ChoreCategory fromJson(const QJsonObject &json);
    // The display name: the nine English names of the seeded categories (any case) give their
    // fixed labels ("cleaning" gives "掃除", "other" gives "その他"); any other name as stored.
    QString localizedName() const;
    static QString localizedName(const QString &name);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChoreCategory &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &name() const { return _f.name; }
    const std::optional<QString> &labelKey() const { return _f.labelKey; }
    const std::optional<QString> &icon() const { return _f.icon; }
    const std::optional<QString> &color() const { return _f.color; }
    const int &defaultPoints() const { return _f.defaultPoints; }
    const int &sortOrder() const { return _f.sortOrder; }
    const bool &isPreset() const { return _f.isPreset; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const ChoreCategory &value, size_t seed = 0);

} // namespace kivelo
