/*
 * Names the newer version with a message that it cannot be verified and offers only a close
 * button, which ends the dialog through accept(); no download can be started from here.
 */
#include "ui/update/update_not_verifiable_dialog.h"

#include "i18n/locale_settings.h"

#include <QPushButton>

namespace kivelo {

UpdateNotVerifiableDialog::UpdateNotVerifiableDialog(const QString& latestVersion, QWidget* parent)
    : UpdateDialog(t().update().notification(), t().update().cannotVerifyMessage(),
                   t().update().latestVersion(latestVersion), parent)
{
    setObjectName(QStringLiteral("UpdateNotVerifiableDialog"));
    _closeButton = addFilledButton(t().common().close());
    connect(_closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kivelo
