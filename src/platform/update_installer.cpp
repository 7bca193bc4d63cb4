#include "platform/update_installer.h"

#include "platform/platform_exception.h"

#include <QLoggingCategory>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QProcess>
#endif

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcInstaller, "kivelo.updater")
}

bool SystemUpdateInstaller::endsClient() const
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

void SystemUpdateInstaller::install(const QString& verifiedFile, const QString& version)
{
#ifdef Q_OS_WIN
    // The setup program replaces the running client, so the client leaves once it has started.
    if (!QProcess::startDetached(verifiedFile, {}))
        throw PlatformException(QStringLiteral("The update installer could not be started."));
    qCInfo(lcInstaller).noquote() << "Started the installer of version" << version << verifiedFile;
    QCoreApplication::quit();
#else
    // No installer exists for this system: the checked file stays for the user to install.
    qCInfo(lcInstaller).noquote() << "Version" << version << "was verified and saved to" << verifiedFile
                                  << "- install it from there; it is not run automatically";
    if (_keptNotice)
        _keptNotice(verifiedFile, version);
#endif
}

}  // namespace kivelo
