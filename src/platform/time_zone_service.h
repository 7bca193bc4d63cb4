#pragma once

#include "foundation/core/household_zone.h"

#include <QByteArray>
#include <QTimeZone>

namespace kivelo {

// The zone in which the client does its local-time calculations: the household's
// (HouseholdZone), whatever the machine's own zone. The process's own local zone is never
// changed, so the programs the client starts keep the machine's.
class TimeZoneService
{
public:
    static constexpr const char* kAppZone = HouseholdZone::kId;

    virtual ~TimeZoneService() = default;

    virtual QTimeZone localZone() const = 0;

    // The process-wide service (a SystemTimeZoneService set to kAppZone unless replaced).
    static TimeZoneService& current();
    // Replaces it for the rest of the process, or restores the default with nullptr. The caller
    // keeps ownership.
    static void setCurrent(TimeZoneService* service);
};

}  // namespace kivelo
