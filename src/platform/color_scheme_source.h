#pragma once

#include <QObject>
#include <QVariant>

namespace kivelo {

// A desktop's own light or dark setting, as far as it states one.
enum class ColorSchemePreference { none, dark, light };

// Reads the desktop's colour-scheme setting and says when it changes.
class ColorSchemeSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ColorSchemePreference preference() const = 0;

signals:
    void changed();
};

// The desktop portal's `color-scheme` value (1 dark, 2 light, anything else no preference),
// also when it comes wrapped in further variants as older portals send it.
ColorSchemePreference colorSchemeFromPortalValue(const QVariant& value);

}  // namespace kivelo
