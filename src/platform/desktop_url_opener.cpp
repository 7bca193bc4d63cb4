#include "platform/desktop_url_opener.h"

#include "platform/platform_exception.h"

#include <QDesktopServices>
#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcUrlOpener, "kivelo.platform.url")
}

void DesktopUrlOpener::openUrl(const QUrl& url) {
    if (!QDesktopServices::openUrl(url)) {
        // The URL may carry a sign-in challenge: only its host is worth logging. The user gets
        // the whole address, so it can be opened by hand.
        qCWarning(lcUrlOpener) << "the system did not open a URL on" << url.host();
        throw BrowserUnavailableException(url);
    }
}

}  // namespace kivelo
