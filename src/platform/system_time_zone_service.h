#pragma once

#include "platform/time_zone_service.h"

namespace kivelo {

// A fixed zone from the system's time-zone database. When the database lacks it (a Windows
// build without ICU data), the zone's standard offset stands in, which for Tokyo has been exact
// since 1951.
class SystemTimeZoneService : public TimeZoneService
{
public:
    explicit SystemTimeZoneService(QByteArray ianaId = kAppZone);

    QTimeZone localZone() const override { return _zone; }

private:
    QTimeZone _zone;
};

}  // namespace kivelo
