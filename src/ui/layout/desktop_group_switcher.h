#pragma once

#include "model/core/account/group.h"

#include "widgets/dialog_frame.h"
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kivelo {

class GroupChoice;
class GroupListArea;

// The small modal dialog in which a member moves the desktop to another household of the same
// account, or logs out. A choice saves the group and the account's own member row in it, then
// hands both to the switch callback, whose owner closes the dialog. While a choice is being
// saved the dialog cannot be closed, so a switch is never left half done.
class DesktopGroupSwitcher : public DialogFrame {
    Q_OBJECT

public:
    using SwitchCallback = std::function<void(const Group& group, const QString& memberId)>;

    DesktopGroupSwitcher(std::optional<Group> currentGroup, SwitchCallback onSwitch, std::function<void()> onLogout,
                         QWidget* parent = nullptr);

    bool isLoading() const;
    bool isSwitching() const;
    std::optional<QString> errorText() const;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void selectGroup(const Group& group);
    void rebuild();
    void rebuildList();

    std::optional<Group> _currentGroup;
    SwitchCallback _onSwitch;
    std::function<void()> _onLogout;
    GroupChoice* _choice;

    QPushButton* _closeButton;
    QWidget* _errorBox;
    QLabel* _errorLabel;
    QWidget* _spinner;
    QLabel* _emptyLabel;
    GroupListArea* _listArea;
    QPushButton* _logoutButton;
};

}  // namespace kivelo
