/*
 * Fills the shared update layout with a text button and a filled button and forwards their clicks
 * to the two callbacks. Neither click closes the dialog by itself; that is left to the callbacks.
 */
#include "ui/update/recommended_update_dialog.h"

#include "i18n/locale_settings.h"

#include <QPushButton>

namespace kivelo {

RecommendedUpdateDialog::RecommendedUpdateDialog(const QString& latestVersion, std::function<void()> onLater,
                                                 std::function<void()> onUpdate, QWidget* parent)
    : UpdateDialog(t().update().notification(), t().update().recommendedUpdateMessage(),
                   t().update().latestVersion(latestVersion), parent)
{
    setObjectName(QStringLiteral("RecommendedUpdateDialog"));
    _laterButton = addTextButton(t().update().later());
    _updateButton = addFilledButton(t().update().openDownloadPage());
    // The callback is moved into the lambda and lives as long as the connection; an empty one
    // makes the click do nothing.
    connect(_laterButton, &QPushButton::clicked, this, [onLater = std::move(onLater)] {
        if (onLater)
            onLater();
    });
    connect(_updateButton, &QPushButton::clicked, this, [onUpdate = std::move(onUpdate)] {
        if (onUpdate)
            onUpdate();
    });
}

}  // namespace kivelo
