#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kivelo {

class AuthDataSource;

// How the root builds the three screens that other parts of the client provide. The defaults are
// placeholders, which the real screens replace as they exist.
struct DesktopScreens
{
    std::function<QWidget*(QWidget* parent)> loginPage;
    // onGroupSelected(groupId, memberId) is called after the page has saved both ids.
    std::function<QWidget*(std::function<void(QString groupId, QString memberId)> onGroupSelected,
                           std::function<void()> onLogout, QWidget* parent)>
        groupListPage;
    std::function<QWidget*(std::function<void()> onLogout, std::function<void()> onGroupSwitch, QWidget* parent)>
        desktopLayout;

    static DesktopScreens placeholders();
    // The accounts' login and group list pages; the desktop layout stays a placeholder.
    static DesktopScreens withSignInScreens(const AuthDataSource& authDataSource);
};

}  // namespace kivelo
