/*
 * Hands out a copy of the global parameters collected so far.
 */
#include "analytics/mutable_analytics_context.h"

namespace kivelo {

QCoro::Task<OrderedJsonObject> MutableAnalyticsContext::globalParams() const
{
    co_return _values;
}

}  // namespace kivelo
