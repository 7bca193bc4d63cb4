#pragma once

#include "ui/update/update_dialog.h"

#include <functional>

namespace kivelo {

// Suggests an update: the latest version, "later" and "open download page". What each action
// does is the opener's.
class RecommendedUpdateDialog : public UpdateDialog
{
    Q_OBJECT

public:
    RecommendedUpdateDialog(const QString& latestVersion, std::function<void()> onLater,
                            std::function<void()> onUpdate, QWidget* parent = nullptr);

    QPushButton* laterButton() const { return _laterButton; }
    QPushButton* updateButton() const { return _updateButton; }

private:
    QPushButton* _laterButton;
    QPushButton* _updateButton;
};

}  // namespace kivelo
