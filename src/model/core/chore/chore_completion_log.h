/*
 * Declares a value type that wraps one Fields struct and hands it out read-only. A log is built
 * from a filled Fields or from a JSON row, and no method declared here alters it afterwards: to
 * change one, copy fields(), edit the copy and construct a new log.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// One member's credit for one completion of a chore (`chore_completion_logs`).
class ChoreCompletionLog {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        // Optional, while title is required: a log without a chore id still has a title to show.
        std::optional<QString> choreId = {};
        QString title = {};
        std::optional<QString> categoryId = {};
        std::optional<QString> categoryName = {};
        int points = 0;
        QString completedBy = {};
        // Kept as raw JSON beside the required completedBy, so a row without the embedded user
        // still reads.
        std::optional<QJsonObject> completedByUserJson = {};
        Timestamp completedAt = {};
    };

    explicit ChoreCompletionLog(Fields fields);
    static ChoreCompletionLog fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChoreCompletionLog &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const std::optional<QString> &choreId() const { return _f.choreId; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &categoryId() const { return _f.categoryId; }
    const std::optional<QString> &categoryName() const { return _f.categoryName; }
    const int &points() const { return _f.points; }
    const QString &completedBy() const { return _f.completedBy; }
    const std::optional<QJsonObject> &completedByUserJson() const { return _f.completedByUserJson; }
    const Timestamp &completedAt() const { return _f.completedAt; }

private:
    Fields _f;
};

// Together with operator== this lets QSet and QHash hold logs.
size_t qHash(const ChoreCompletionLog &value, size_t seed = 0);

} // namespace kivelo
