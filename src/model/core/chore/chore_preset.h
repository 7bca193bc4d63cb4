/*
 * Declares a preset's data as a plain struct and the preset itself as a thin record class over it.
 * The base template is given both types; the accessors read through its fields(), and the static
 * table() supplies the mapping between the struct and JSON.
 */
#pragma once

#include "foundation/core/table_record.h"
#include "foundation/core/timestamp.h"
#include "model/core/chore/chore_category.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// A template from which a one-off chore is filled in (`chore_presets`), with its embedded category.
struct ChorePresetFields {
    QString id = {};
    QString groupId = {};
    QString title = {};
    std::optional<QString> description = {};
    int points = 0;
    std::optional<QString> categoryId = {};
    std::optional<ChoreCategory> category = {};
    std::optional<int> defaultHour = {};
    // Read separately from defaultHour, so either may be present alone; scheduledTimeLabel()
    // settles both cases.
    std::optional<int> defaultMinute = {};
    std::optional<Timestamp> createdAt = {};
    std::optional<Timestamp> updatedAt = {};
};

// The fields struct stands outside the class because the base-class argument list cannot name a
// type nested in a class that is not yet defined.
class ChorePreset : public TableRecord<ChorePreset, ChorePresetFields> {
public:
    using TableRecord::TableRecord;

    static const RecordTable<ChorePresetFields> &table();

    // "9:05" over the default hour and minute (no minute counts as 0); none without an hour.
    std::optional<QString> scheduledTimeLabel() const;

    const QString &id() const { return fields().id; }
    const QString &groupId() const { return fields().groupId; }
    const QString &title() const { return fields().title; }
    const std::optional<QString> &description() const { return fields().description; }
    const int &points() const { return fields().points; }
    const std::optional<QString> &categoryId() const { return fields().categoryId; }
    const std::optional<ChoreCategory> &category() const { return fields().category; }
    const std::optional<int> &defaultHour() const { return fields().defaultHour; }
    const std::optional<int> &defaultMinute() const { return fields().defaultMinute; }
    const std::optional<Timestamp> &createdAt() const { return fields().createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return fields().updatedAt; }
};

} // namespace kivelo
