#pragma once

#include "platform/url_scheme_registrar.h"

namespace kivelo {

// The freedesktop.org form of the registration: a desktop entry "kivelo.desktop" that handles
// x-scheme-handler/kivelo, written into the user's applications folder, and made the default
// handler with xdg-mime when that tool is installed. Never throws: a failure is logged and the
// client starts without the registration.
class DesktopEntryUrlSchemeRegistrar : public UrlSchemeRegistrar
{
public:
    static constexpr const char* kFileName = "kivelo.desktop";

    // `applicationsFolder` defaults to the user's applications folder; `xdgMime` to the xdg-mime
    // found on the search path (an empty text skips that step).
    explicit DesktopEntryUrlSchemeRegistrar(QString executablePath, QString applicationsFolder = {},
                                            std::optional<QString> xdgMime = std::nullopt);

    void registerScheme() override;

    // The entry for an executable; the path is quoted as the desktop entry rules demand.
    static QByteArray desktopEntry(const QString& executablePath);

private:
    QString _executablePath;
    QString _applicationsFolder;
    std::optional<QString> _xdgMime;
};

}  // namespace kivelo
