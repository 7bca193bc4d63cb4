#pragma once

#include "ui/update/update_dialog.h"

namespace kivelo {

// Answers a manual update check when nothing newer exists: the running version and "close".
class UpToDateDialog : public UpdateDialog
{
    Q_OBJECT

public:
    explicit UpToDateDialog(const QString& currentVersion, QWidget* parent = nullptr);

    QPushButton* closeButton() const { return _closeButton; }

private:
    QPushButton* _closeButton;
};

}  // namespace kivelo
