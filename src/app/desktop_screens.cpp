/*
 * Supplies the functions with which the root creates its login page, group list and desktop
 * layout. One set is all placeholders; the other starts from that set and swaps in the two real
 * sign-in pages. Nothing is built here: each function makes a new widget under the given parent
 * when called, and hands the root's callbacks on to it.
 */
#include "app/desktop_screens.h"

#include "data/auth_data_source.h"
#include "model/core/account/group.h"
#include "ui/auth/desktop_group_list_page.h"
#include "ui/auth/desktop_login_page.h"

#include "ui/placeholder/placeholder_desktop_layout.h"
#include "ui/placeholder/placeholder_group_list_page.h"
#include "ui/placeholder/placeholder_login_page.h"

namespace kivelo {

DesktopScreens DesktopScreens::placeholders()
{
    DesktopScreens screens;
    screens.loginPage = [](QWidget* parent) -> QWidget* { return new PlaceholderLoginPage(parent); };
    // The selection callback is left unnamed and dropped, so this placeholder can report a logout
    // but never a chosen group.
    screens.groupListPage = [](std::function<void(QString, QString)>, std::function<void()> onLogout,
                               QWidget* parent) -> QWidget* {
        return new PlaceholderGroupListPage(std::move(onLogout), parent);
    };
    screens.desktopLayout = [](std::function<void()> onLogout, std::function<void()> onGroupSwitch,
                               QWidget* parent) -> QWidget* {
        return new PlaceholderDesktopLayout(std::move(onLogout), std::move(onGroupSwitch), parent);
    };
    return screens;
}

DesktopScreens DesktopScreens::withSignInScreens(const AuthDataSource& authDataSource)
{
    // Starting from the full set leaves desktopLayout callable; calling an empty std::function
    // would throw.
    DesktopScreens screens = placeholders();
    // Named like the placeholders, so the root's screens can be told apart the same way.
    screens.loginPage = [authDataSource](QWidget* parent) -> QWidget* {
        auto* page = new DesktopLoginPage(authDataSource, parent);
        page->setObjectName(QStringLiteral("DesktopLoginPage"));
        return page;
    };
    screens.groupListPage = [](std::function<void(QString, QString)> onGroupSelected, std::function<void()> onLogout,
                               QWidget* parent) -> QWidget* {
        auto* page = new DesktopGroupListPage(
            [onGroupSelected = std::move(onGroupSelected)](const Group& group, const QString& memberId) {
                // The page reports a whole Group, while the root's callback takes two strings, so
                // only the group's id is passed on with the member id.
                onGroupSelected(group.id(), memberId);
            },
            std::move(onLogout), parent);
        page->setObjectName(QStringLiteral("DesktopGroupListPage"));
        return page;
    };
    return screens;
}

}  // namespace kivelo
