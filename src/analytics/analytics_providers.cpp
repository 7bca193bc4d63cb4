/*
 * Builds the app's analytics from the inside out: the GA4 adapter, a fan-out with it as the one
 * target, the decorator that adds the context's parameters, and the manager on top. A logged event
 * later travels the other way, from the manager down to the adapter.
 */
#include "analytics/analytics_providers.h"

#include "analytics/contextual_analytics.h"
#include "analytics/ga4_analytics_adapter.h"
#include "analytics/multi_analytics.h"
#include "foundation/constants.h"
#include "reactive/ref.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcAnalyticsSetup, "kivelo.analytics")

std::shared_ptr<MutableAnalyticsContext> buildContext(Ref&)
{
    return std::make_shared<MutableAnalyticsContext>();
}

std::shared_ptr<AnalyticsManager> buildManager(Ref& ref)
{
    const Constants& constants = Constants::instance();
    GA4Config config{constants.ga4MeasurementId(), constants.ga4ApiSecret(), Constants::flavor() == Flavor::dev};
    auto adapter = std::make_shared<GA4AnalyticsAdapter>(config);
    auto multi = std::make_shared<MultiAnalytics>(QList<std::shared_ptr<Analytics>>{adapter});
    // Decorator and manager must share this one context: the manager writes the ids into it and
    // the decorator reads them for each event. With two instances the ids would not reach the
    // events.
    auto context = ref.watch(analyticsContextProvider);
    auto contextual = std::make_shared<ContextualAnalytics>(multi, context);
    // The measurement id is a build setting, and build settings are never written to a log.
    qCInfo(lcAnalyticsSetup).noquote() << "GA4 config: debugMode=" + QString::fromLatin1(config.debugMode ? "true" : "false");
    return std::make_shared<AnalyticsManager>(contextual, context);
}

}  // namespace

const Provider<std::shared_ptr<MutableAnalyticsContext>> analyticsContextProvider{
    &buildContext, {.keepAlive = true, .appWide = true, .name = QStringLiteral("analyticsContextProvider")}};
const Provider<std::shared_ptr<AnalyticsManager>> analyticsManagerProvider{
    &buildManager, {.keepAlive = true, .appWide = true, .name = QStringLiteral("analyticsManagerProvider")}};

}  // namespace kivelo
