#include "platform/desktop_url_opener.h"

#include <QDesktopServices>
#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcUrlOpener, "kivelo.platform.url")
}

void DesktopUrlOpener::openUrl(const QUrl& url) {
    if (!QDesktopServices::openUrl(url)) {
        // The URL may carry a sign-in challenge: only its host is worth logging.
        qCWarning(lcUrlOpener) << "the system did not open a URL on" << url.host();
    }
}

}  // namespace kivelo
