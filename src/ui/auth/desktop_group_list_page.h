#pragma once

#include "data/group_data_source.h"
#include "data/preferences_service.h"
#include "model/core/account/group.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kivelo {

class BusyOverlay;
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

    bool isLoading() const { return _isLoading; }
    std::optional<QString> errorMessage() const { return _errorMessage; }
    std::optional<QList<Group>> groups() const { return _groups; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> loadGroups();
    QCoro::Task<> selectGroup(Group group);
    void rebuild();
    void rebuildList();
    void applyColors();

    GroupSelected _onGroupSelected;
    std::function<void()> _onLogout;
    PreferencesService _preferencesService;
    GroupDataSource _groupDataSource;
    std::optional<QList<Group>> _groups;
    bool _isLoading = true;
    std::optional<QString> _errorMessage;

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
