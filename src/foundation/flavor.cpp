/*
 * Turns flavours into text and names into flavours, answering prod for anything unknown.
 */
#include "foundation/flavor.h"

#include "foundation/build_config.h"

namespace kivelo {

QString toString(Flavor flavor)
{
    switch (flavor) {
    case Flavor::dev:
        return QStringLiteral("Flavor.dev");
    case Flavor::prod:
        return QStringLiteral("Flavor.prod");
    }
    // Reached only by a value cast in from outside the enum.
    return QStringLiteral("Flavor.prod");
}

Flavor flavorFromName(std::string_view name)
{
    return name == "dev" ? Flavor::dev : Flavor::prod;
}

Flavor startFlavor()
{
    return flavorFromName(build_config::kStartFlavor);
}

}  // namespace kivelo
