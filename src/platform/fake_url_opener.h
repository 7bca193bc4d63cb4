#pragma once

#include "platform/url_opener.h"

#include <QList>

namespace kivelo {

// Records the URLs it is asked to open; for tests.
class FakeUrlOpener : public UrlOpener {
public:
    void openUrl(const QUrl& url) override { _opened.append(url); }

    const QList<QUrl>& opened() const { return _opened; }

private:
    QList<QUrl> _opened;
};

}  // namespace kivelo
