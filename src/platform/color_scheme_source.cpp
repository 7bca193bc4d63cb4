/*
 * Translates the portal's colour-scheme answer into a preference by first removing extra variant
 * layers and then mapping the number inside. What does not convert to a number counts as no
 * preference.
 */
#include "platform/color_scheme_source.h"

#ifdef KIVELO_HAS_DBUS
#include <QDBusArgument>
#include <QDBusVariant>
#endif

namespace kivelo {

ColorSchemePreference colorSchemeFromPortalValue(const QVariant& value)
{
    // With D-Bus built in, the loop removes at most four layers from this copy. A 1 inside two
    // wrappers takes two rounds and then reads as dark.
    QVariant inner = value;
#ifdef KIVELO_HAS_DBUS
    // Portals before version 2 of the interface wrap the value in one more variant.
    for (int depth = 0; depth < 4 && inner.canConvert<QDBusVariant>() &&
                        inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        inner = inner.value<QDBusVariant>().variant();
#endif
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    if (!ok)
        return ColorSchemePreference::none;
    switch (scheme) {
    case 1:
        return ColorSchemePreference::dark;
    case 2:
        return ColorSchemePreference::light;
    default:
        return ColorSchemePreference::none;
    }
}

}  // namespace kivelo
