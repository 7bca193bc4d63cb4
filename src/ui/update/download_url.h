#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace kivelo {

// The address of a download page from the backend, when it may be handed to the browser: an
// absolute https URL with a host. Anything else (file:, custom schemes, plain http) is refused,
// so a tampered configuration cannot make the system launch arbitrary handlers.
struct DownloadUrl
{
    static std::optional<QUrl> parse(const std::optional<QString>& text);
};

}  // namespace kivelo
