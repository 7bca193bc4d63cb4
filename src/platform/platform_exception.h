#pragma once

#include "foundation/core/exception.h"

#include <QUrl>

namespace kivelo {

// A failure of an operating-system facility (secret store, local socket). The message is short and
// safe to show: it never carries a secret.
class PlatformException : public Exception {
public:
    using Exception::Exception;
};

// Nothing on the system could open a web page. Carries the address so that the screen can offer
// it to be opened by hand (it holds a sign-in challenge, never a secret that outlives the attempt).
class BrowserUnavailableException : public PlatformException {
public:
    explicit BrowserUnavailableException(QUrl url)
        : PlatformException(QStringLiteral("No web browser could be opened. Open this address in a browser:\n%1")
                                .arg(url.toString(QUrl::FullyEncoded))),
          _url(std::move(url)) {}
    const QUrl &url() const { return _url; }

private:
    QUrl _url;
};

}  // namespace kivelo
