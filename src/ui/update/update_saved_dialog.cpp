/*
 * Shows the saved file's path and version with a close button. The path is converted to the
 * platform's own separators for display, so on Windows slashes appear as backslashes.
 */
#include "ui/update/update_saved_dialog.h"

#include "i18n/locale_settings.h"

#include <QDir>
#include <QPushButton>

namespace kivelo {

UpdateSavedDialog::UpdateSavedDialog(const QString& file, const QString& version, QWidget* parent)
    : UpdateDialog(t().update().notification(), t().album().saved(QDir::toNativeSeparators(file)),
                   t().update().latestVersion(version), parent)
{
    setObjectName(QStringLiteral("UpdateSavedDialog"));
    _closeButton = addFilledButton(t().common().close());
    connect(_closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kivelo
