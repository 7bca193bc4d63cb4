#pragma once

#include "ui/update/update_dialog.h"

namespace kivelo {

// Answers a manual update check in a build that cannot verify downloads (it has no update key):
// a newer version exists, this build does not download it; the latest version and "close".
class UpdateNotVerifiableDialog : public UpdateDialog
{
    Q_OBJECT

public:
    explicit UpdateNotVerifiableDialog(const QString& latestVersion, QWidget* parent = nullptr);

    QPushButton* closeButton() const { return _closeButton; }

private:
    QPushButton* _closeButton;
};

}  // namespace kivelo
