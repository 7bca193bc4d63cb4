#pragma once

#include "analytics/analytics_manager.h"
#include "analytics/mutable_analytics_context.h"
#include "reactive/provider.h"

#include <memory>

namespace kivelo {

// The one analytics context of the run, empty at first.
extern const Provider<std::shared_ptr<MutableAnalyticsContext>> analyticsContextProvider;
// The client's analytics facade over the GA4 adapter (debug mode in the dev flavour). Lives for
// the rest of the process.
extern const Provider<std::shared_ptr<AnalyticsManager>> analyticsManagerProvider;

}  // namespace kivelo
