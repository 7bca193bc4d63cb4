#pragma once

#include <QUrl>

namespace kivelo {

// Hands a URL to the system, e.g. to open a sign-in page in the default browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Asks the system to open `url`; whether a browser actually appeared is not examined. Throws
    // PlatformException when the system has nothing that could open it.
    virtual void openUrl(const QUrl& url) = 0;
};

}  // namespace kivelo
