#pragma once

#include "platform/url_opener.h"

namespace kivelo {

// Opens URLs through the desktop's default handler (QDesktopServices).
class DesktopUrlOpener : public UrlOpener {
public:
    void openUrl(const QUrl& url) override;
};

}  // namespace kivelo
