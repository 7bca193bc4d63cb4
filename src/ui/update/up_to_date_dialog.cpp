/*
 * Shows the running version in the shared update layout with one filled button, which closes the
 * dialog through accept() and so does not depend on the dismissible check in reject().
 */
#include "ui/update/up_to_date_dialog.h"

#include "i18n/locale_settings.h"

#include <QPushButton>

namespace kivelo {

UpToDateDialog::UpToDateDialog(const QString& currentVersion, QWidget* parent)
    : UpdateDialog(t().settings().autoUpdate().upToDate(), t().update().upToDateMessage(),
                   t().update().currentVersion(currentVersion), parent)
{
    setObjectName(QStringLiteral("UpToDateDialog"));
    _closeButton = addFilledButton(t().common().close());
    connect(_closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kivelo
