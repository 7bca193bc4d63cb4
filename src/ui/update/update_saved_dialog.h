#pragma once

#include "ui/update/update_dialog.h"

namespace kivelo {

// Tells where a downloaded and verified update was saved, on systems where the client does not
// run installers itself.
class UpdateSavedDialog : public UpdateDialog
{
    Q_OBJECT

public:
    UpdateSavedDialog(const QString& file, const QString& version, QWidget* parent = nullptr);

    QPushButton* closeButton() const { return _closeButton; }

private:
    QPushButton* _closeButton;
};

}  // namespace kivelo
