#include "platform/system_time_zone_service.h"

#include <QDir>
#include <QFileInfo>

#include <ctime>

namespace kivelo {

namespace {
TimeZoneService* g_current = nullptr;
}

SystemTimeZoneService::SystemTimeZoneService(QByteArray ianaId) : _zone(ianaId)
{
    if (!_zone.isValid() && ianaId == kAppZone)
        _zone = QTimeZone(9 * 3600);
    if (!_zone.isValid())
        _zone = QTimeZone::utc();
}

TimeZoneService& TimeZoneService::current()
{
    static SystemTimeZoneService appZone;
    return g_current != nullptr ? *g_current : appZone;
}

void TimeZoneService::useAppZoneAsLocal()
{
    // The C library and Qt's local time follow TZ. Without the zone database the zone's standard
    // offset stands in (POSIX "JST-9" is nine hours east, exact for Tokyo since 1951), as
    // SystemTimeZoneService does; a check of the file is cheaper than listing the database's zones.
#ifdef Q_OS_WIN
    qputenv("TZ", "JST-9");
    _tzset();
#else
    const QString dir = qEnvironmentVariableIsSet("TZDIR") ? qEnvironmentVariable("TZDIR") : QStringLiteral("/usr/share/zoneinfo");
    const bool inDatabase = QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(kAppZone)));
    qputenv("TZ", inDatabase ? QByteArray(kAppZone) : QByteArray("JST-9"));
    tzset();
#endif
}

void TimeZoneService::setCurrent(TimeZoneService* service)
{
    g_current = service;
}

}  // namespace kivelo
