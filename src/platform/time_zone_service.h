#pragma once

#include <QByteArray>
#include <QTimeZone>

namespace kivelo {

// The zone in which the client does its local-time calculations. Start-up fixes it to
// "Asia/Tokyo" whatever the machine's own zone; screens read it from the process-wide service.
class TimeZoneService
{
public:
    static constexpr const char* kAppZone = "Asia/Tokyo";

    virtual ~TimeZoneService() = default;

    virtual QTimeZone localZone() const = 0;

    // The process-wide service (a SystemTimeZoneService set to kAppZone unless replaced).
    static TimeZoneService& current();
    // Replaces it for the rest of the process, or restores the default with nullptr. The caller
    // keeps ownership.
    static void setCurrent(TimeZoneService* service);

    // Makes kAppZone the process's own local zone, so that every local date and time the client
    // reads (today's date, the clock, QDateTime's local time) is the app zone's and not the
    // machine's. Call it first in main, before anything reads local time.
    static void useAppZoneAsLocal();
};

}  // namespace kivelo
