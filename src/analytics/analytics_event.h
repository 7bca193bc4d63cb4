#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QString>

namespace kivelo {

// One usage event: a name and its parameters in the order given. A parameter whose value is JSON
// null counts as absent.
struct AnalyticsEvent
{
    QString name;
    OrderedJsonObject parameters;
};

}  // namespace kivelo
