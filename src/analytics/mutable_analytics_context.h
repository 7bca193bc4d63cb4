#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QString>

namespace kivelo {

// The global parameters added to every logged event: "group_id" and "user_id" once a group has
// been chosen. Empty at creation.
class MutableAnalyticsContext
{
public:
    void setValue(const QString& key, const QJsonValue& value) { _values.insert(key, value); }
    void setGroupId(const QString& id) { setValue(QStringLiteral("group_id"), id); }
    void setUserId(const QString& id) { setValue(QStringLiteral("user_id"), id); }

    // A copy taken at the call.
    OrderedJsonObject globalParams() const { return _values; }

private:
    OrderedJsonObject _values;
};

}  // namespace kivelo
