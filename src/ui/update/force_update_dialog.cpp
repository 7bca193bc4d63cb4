/*
 * Builds the mandatory update dialog on UpdateDialog and connects its single button to
 * openDownloadUrl(). Each click checks the stored address again and passes it to the opener, while
 * the dialog stays open whatever the outcome.
 */
#include "ui/update/force_update_dialog.h"

#include "i18n/locale_settings.h"
#include "platform/url_opener.h"
#include "ui/update/download_url.h"

#include <QPushButton>

namespace kivelo {

ForceUpdateDialog::ForceUpdateDialog(const QString& latestVersion, std::optional<QString> downloadUrl,
                                     std::shared_ptr<UrlOpener> urlOpener, QWidget* parent)
    : UpdateDialog(t().update().required(), t().update().forceUpdateMessage(), t().update().latestVersion(latestVersion),
                   parent)
    , _downloadUrl(std::move(downloadUrl))
    , _urlOpener(std::move(urlOpener))
{
    setObjectName(QStringLiteral("ForceUpdateDialog"));
    // UpdateDialog::reject() reads this flag, so Escape has no effect.
    setDismissible(false);
    _downloadButton = addFilledButton(t().update().openDownloadPage());
    connect(_downloadButton, &QPushButton::clicked, this, &ForceUpdateDialog::openDownloadUrl);
}

void ForceUpdateDialog::openDownloadUrl()
{
    const auto url = DownloadUrl::parse(_downloadUrl);
    // A missing, malformed or non-https address, or a null opener, ends the click here without a
    // message.
    if (!url || !_urlOpener)
        return;
    try {
        _urlOpener->openUrl(*url);
    } catch (const std::exception&) {
        // Nothing could open the page; the dialog stays, so the user can try again.
    }
}

}  // namespace kivelo
