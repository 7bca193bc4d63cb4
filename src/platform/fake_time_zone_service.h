#pragma once

#include "platform/time_zone_service.h"

namespace kivelo {

// Any zone a test wants.
class FakeTimeZoneService : public TimeZoneService
{
public:
    explicit FakeTimeZoneService(QTimeZone zone = QTimeZone::utc()) : zone(std::move(zone)) {}

    QTimeZone localZone() const override { return zone; }

    QTimeZone zone;
};

}  // namespace kivelo
