#pragma once

#include "platform/url_scheme_registrar.h"

namespace kivelo {

// Writes the scheme's three values under HKEY_CURRENT_USER\Software\Classes\kivelo with the
// Win32 registry API. A failed write throws PlatformException naming the HRESULT. On other
// systems it throws at once.
class WindowsProtocolRegistrar : public UrlSchemeRegistrar
{
public:
    explicit WindowsProtocolRegistrar(QString executablePath);

    void registerScheme() override;

private:
    QString _executablePath;
};

}  // namespace kivelo
