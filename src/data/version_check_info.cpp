/*
 * Gives each version check result a fixed text that includes the enum's type name.
 */
#include "data/version_check_info.h"

namespace kivelo {

QString toString(VersionCheckResult result)
{
    switch (result) {
    case VersionCheckResult::upToDate:
        return QStringLiteral("VersionCheckResult.upToDate");
    case VersionCheckResult::recommendedUpdate:
        return QStringLiteral("VersionCheckResult.recommendedUpdate");
    case VersionCheckResult::forceUpdate:
        return QStringLiteral("VersionCheckResult.forceUpdate");
    }
    // Reached only by a value outside the three enumerators; the string is then null.
    return {};
}

}  // namespace kivelo
