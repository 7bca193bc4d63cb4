#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/chore/chore_category.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// A template from which a one-off chore is filled in (`chore_presets`), with its embedded category.
class ChorePreset {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString title = {};
        std::optional<QString> description = {};
        int points = 0;
        std::optional<QString> categoryId = {};
        std::optional<ChoreCategory> category = {};
        std::optional<int> defaultHour = {};
        std::optional<int> defaultMinute = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit ChorePreset(Fields fields);
    static ChorePreset fromJson(const QJsonObject &json);
    // "9:05" over the default hour and minute (no minute counts as 0); none without an hour.
    std::optional<QString> scheduledTimeLabel() const;

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChorePreset &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    const int &points() const { return _f.points; }
    const std::optional<QString> &categoryId() const { return _f.categoryId; }
    const std::optional<ChoreCategory> &category() const { return _f.category; }
    const std::optional<int> &defaultHour() const { return _f.defaultHour; }
    const std::optional<int> &defaultMinute() const { return _f.defaultMinute; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const ChorePreset &value, size_t seed = 0);

} // namespace kivelo
