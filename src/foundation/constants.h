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

private:
    Constants() = default;

    static Flavor _flavor;
};

}  // namespace kivelo
