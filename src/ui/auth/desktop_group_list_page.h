#pragma once

#include "model/core/account/group.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kivelo {

class BusyOverlay;
class GroupChoice;
class GroupListArea;
class WindowTitleBar;

// The screen of a signed-in account that has not chosen a household yet: the account's groups,
// a choice of one (which saves the group and the account's own member row in it and hands over
// to the root), reloading and logout. It follows the theme.
class DesktopGroupListPage : public QWidget {
    Q_OBJECT

public:
    using GroupSelected = std::function<void(const Group& group, const QString& memberId)>;

    DesktopGroupListPage(GroupSelected onGroupSelected, std::function<void()> onLogout, QWidget* parent = nullptr);

    bool isLoading() const;
    std::optional<QString> errorMessage() const;
    std::optional<QList<Group>> groups() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void rebuildList();
    void applyColors();

    GroupSelected _onGroupSelected;
    std::function<void()> _onLogout;
    GroupChoice* _choice;

    WindowTitleBar* _titleBar;
    QWidget* _card;
    QLabel* _heading;
    QList<QWidget*> _dividers;
    QWidget* _errorSection;
    QLabel* _errorText;
    QWidget* _spinner;
    QWidget* _emptyState;
    GroupListArea* _listArea;
    QPushButton* _reloadButton;
    QPushButton* _logoutButton;
    BusyOverlay* _overlay;
};

}  // namespace kivelo
