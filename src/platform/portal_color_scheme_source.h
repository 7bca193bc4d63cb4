#pragma once

#include "platform/color_scheme_source.h"

#ifdef KIVELO_HAS_DBUS

#include <QDBusVariant>

namespace kivelo {

// The `org.freedesktop.appearance` `color-scheme` setting of the desktop portal over the session
// bus. It reads the setting once without blocking and then follows the portal's change signal;
// without a session bus or portal it stays at "no preference".
class PortalColorSchemeSource : public ColorSchemeSource
{
    Q_OBJECT

public:
    explicit PortalColorSchemeSource(QObject* parent = nullptr);

    ColorSchemePreference preference() const override { return _preference; }

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void update(ColorSchemePreference preference);

    ColorSchemePreference _preference = ColorSchemePreference::none;
};

}  // namespace kivelo

#endif  // KIVELO_HAS_DBUS
