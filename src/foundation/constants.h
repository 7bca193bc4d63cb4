#pragma once

#include "foundation/flavor.h"

#include <QString>

namespace kivelo {

// The configuration values that differ between the flavours, plus the analytics identifiers that
// both share. Every value is a build setting (foundation/build_config.h); none may be shown to the
// user or written to a log.
//
// The flavour is chosen once at start-up, before anything reads a value. Each accessor looks at
// the current flavour again on every call.
class Constants
{
public:
    static Constants& instance();

    static void setFlavor(Flavor flavor);
    static Flavor flavor();

    QString supabaseUrl() const;
    QString supabaseAnonKey() const;
    QString r2WorkerUrl() const;
    QString ga4MeasurementId() const;
    QString ga4ApiSecret() const;
    // Where analytics events and the release feed go: the build settings, unless a test pointed
    // them at its own backend stand-in (setServiceEndpoints).
    QString ga4Endpoint() const;
    QString releaseFeedUrl() const;

    // Tests that build the whole client: empty restores the build settings.
    static void setServiceEndpoints(QString ga4Endpoint, QString releaseFeedUrl);

private:
    Constants() = default;

    static Flavor _flavor;
    static QString _ga4Endpoint;
    static QString _releaseFeedUrl;
};

}  // namespace kivelo
