/*
 * Turns a zone id into a usable zone and keeps the process-wide service behind current().
 */
#include "platform/system_time_zone_service.h"

namespace kivelo {

namespace {
TimeZoneService* g_current = nullptr;
}

SystemTimeZoneService::SystemTimeZoneService(QByteArray ianaId) : _zone(ianaId)
{
    if (ianaId == kAppZone)
        _zone = HouseholdZone::zone();
    // An id the database doesn't know gives an invalid zone; UTC keeps localZone() valid.
    if (!_zone.isValid())
        _zone = QTimeZone::utc();
}

TimeZoneService& TimeZoneService::current()
{
    static SystemTimeZoneService appZone;
    return g_current != nullptr ? *g_current : appZone;
}

void TimeZoneService::setCurrent(TimeZoneService* service)
{
    g_current = service;
}

}  // namespace kivelo
