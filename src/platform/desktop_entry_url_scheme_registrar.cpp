/*
 * Registers the kivelo link scheme in two steps: it writes a desktop entry that starts the
 * executable, then asks xdg-mime to make that entry the default handler. The second step comes
 * only after the file is in place, because it refers to the entry by file name. The caller gets no
 * result; failures show up in the log.
 */
#include "platform/desktop_entry_url_scheme_registrar.h"

#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcUrlScheme, "kivelo.urlscheme")
}

DesktopEntryUrlSchemeRegistrar::DesktopEntryUrlSchemeRegistrar(QString executablePath, QString applicationsFolder,
                                                               std::optional<QString> xdgMime)
    : _executablePath(std::move(executablePath))
    , _applicationsFolder(std::move(applicationsFolder))
    , _xdgMime(std::move(xdgMime))
{
}

QByteArray DesktopEntryUrlSchemeRegistrar::desktopEntry(const QString& executablePath)
{
    // Inside a quoted argument of Exec, the characters " ` $ and \ need a backslash; a literal
    // per cent sign is written twice.
    QString quoted;
    // The order of the two passes matters: backslashes added here must be doubled by the replace
    // below. A path /opt/a$b becomes /opt/a\$b in this loop and /opt/a\\$b after it, while 50%
    // becomes 50%%.
    for (const QChar c : executablePath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    // The key-file format escapes backslashes once more.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    // arg() replaces only the numbered marker %1, so %u stays in the text as the place where the
    // launcher puts the link. The quotes around %1 are the ones the escaping above is meant for.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=kivelo Desktop\n"
                          "Exec=\"%1\" %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=x-scheme-handler/kivelo;\n")
        .arg(quoted)
        .toUtf8();
}

void DesktopEntryUrlSchemeRegistrar::registerScheme()
{
    const QString folder = _applicationsFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
                               : _applicationsFolder;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcUrlScheme) << "No applications folder to register the kivelo link scheme in";
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier entry as it was.
    QSaveFile file(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    if (!file.open(QIODevice::WriteOnly) || file.write(desktopEntry(_executablePath)) < 0 || !file.commit()) {
        qCWarning(lcUrlScheme).noquote() << "Writing the desktop entry failed:" << file.errorString();
        return;
    }
    // The tool runs detached, so only a failed start is noticed here, not its exit code.
    const QString xdgMime = _xdgMime ? *_xdgMime : QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return;
    // Arguments go straight to the program, never through a shell.
    if (!QProcess::startDetached(xdgMime, {QStringLiteral("default"), QString::fromLatin1(kFileName),
                                           QStringLiteral("x-scheme-handler/kivelo")}))
        qCWarning(lcUrlScheme) << "xdg-mime could not be started";
}

}  // namespace kivelo
