#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kivelo {

// Makes the system start this program for links of the client's URL scheme (kivelo://…), through
// which the browser hands back the sign-in. Runs at every start, so the registration always
// points at the executable that is running now.
class UrlSchemeRegistrar
{
public:
    // One registry value under HKEY_CURRENT_USER: key path, value name (empty: the key's
    // default value) and its text.
    struct RegistryValue
    {
        QString key;
        QString name;
        QString data;
        friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
    };

    virtual ~UrlSchemeRegistrar() = default;

    // Writes the registration. May throw PlatformException.
    virtual void registerScheme() = 0;

    // The three Windows registry values for an executable, in the order they are written. The
    // command quotes the path and "%1", so a path with blanks still starts the right program and
    // the link arrives as one argument.
    static QList<RegistryValue> windowsRegistryValues(const QString& executablePath);

    // The registrar of this platform for the running executable.
    static std::unique_ptr<UrlSchemeRegistrar> forThisPlatform();
};

}  // namespace kivelo
