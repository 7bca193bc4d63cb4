/*
 * Builds the registry values that tie kivelo links to an executable, and creates the registrar for
 * the system being built for, with the running program's path.
 */
#include "platform/url_scheme_registrar.h"

#include "platform/desktop_entry_url_scheme_registrar.h"
#include "platform/windows_protocol_registrar.h"

#include <QCoreApplication>
#include <QDir>

namespace kivelo {

QList<UrlSchemeRegistrar::RegistryValue> UrlSchemeRegistrar::windowsRegistryValues(const QString& executablePath)
{
    const QString key = QStringLiteral("Software\\Classes\\kivelo");
    // On Windows, C:/Apps/kivelo.exe becomes "C:\Apps\kivelo.exe" "%1".
    const QString command = u'"' + QDir::toNativeSeparators(executablePath) + QStringLiteral("\" \"%1\"");
    // Windows takes the key for a URL scheme only when it has a value named URL Protocol.
    return {
        {key, QStringLiteral("URL Protocol"), QString()},
        {key, QString(), QStringLiteral("URL:kivelo Protocol")},
        {key + QStringLiteral("\\shell\\open\\command"), QString(), command},
    };
}

std::unique_ptr<UrlSchemeRegistrar> UrlSchemeRegistrar::forThisPlatform()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsProtocolRegistrar>(QCoreApplication::applicationFilePath());
#else
    return std::make_unique<DesktopEntryUrlSchemeRegistrar>(QCoreApplication::applicationFilePath());
#endif
}

}  // namespace kivelo
