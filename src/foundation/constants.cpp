/*
 * Picks each configuration value from the build settings at the moment it is asked for. The
 * flavour and the two endpoint overrides are static, so they hold for the whole process and can be
 * set without the instance. They are plain variables without a lock, so set them before other
 * threads read.
 */
#include "foundation/constants.h"

#include "foundation/build_config.h"

namespace kivelo {

// Until setFlavor is called the accessors give the development values; in them, whatever is not
// prod counts as development.
Flavor Constants::_flavor = Flavor::dev;
QString Constants::_ga4Endpoint;
QString Constants::_releaseFeedUrl;

Constants& Constants::instance()
{
    static Constants _instance;
    return _instance;
}

void Constants::setFlavor(Flavor flavor)
{
    _flavor = flavor;
}

Flavor Constants::flavor()
{
    return _flavor;
}

QString Constants::supabaseUrl() const
{
    return QString::fromUtf8(_flavor == Flavor::prod ? build_config::kProdSupabaseUrl
                                                     : build_config::kDevSupabaseUrl);
}

QString Constants::supabaseAnonKey() const
{
    return QString::fromUtf8(_flavor == Flavor::prod ? build_config::kProdSupabaseAnonKey
                                                     : build_config::kDevSupabaseAnonKey);
}

QString Constants::r2WorkerUrl() const
{
    return QString::fromUtf8(_flavor == Flavor::prod ? build_config::kProdR2WorkerUrl
                                                     : build_config::kDevR2WorkerUrl);
}

QString Constants::ga4MeasurementId() const
{
    return QString::fromUtf8(build_config::kGa4MeasurementId);
}

QString Constants::ga4ApiSecret() const
{
    return QString::fromUtf8(build_config::kGa4ApiSecret);
}

QString Constants::ga4Endpoint() const
{
    // An empty override means none is set, so an empty endpoint cannot be forced.
    return _ga4Endpoint.isEmpty() ? QString::fromUtf8(build_config::kGa4Endpoint) : _ga4Endpoint;
}

QString Constants::releaseFeedUrl() const
{
    return _releaseFeedUrl.isEmpty() ? QString::fromUtf8(build_config::kReleaseFeedUrl) : _releaseFeedUrl;
}

// Replaces both overrides together: passing one address and an empty text puts the other back to
// its build setting.
void Constants::setServiceEndpoints(QString ga4Endpoint, QString releaseFeedUrl)
{
    _ga4Endpoint = std::move(ga4Endpoint);
    _releaseFeedUrl = std::move(releaseFeedUrl);
}

}  // namespace kivelo
