#include "app/desktop_screens.h"

#include "ui/placeholder/placeholder_desktop_layout.h"
#include "ui/placeholder/placeholder_group_list_page.h"
#include "ui/placeholder/placeholder_login_page.h"

namespace kivelo {

DesktopScreens DesktopScreens::placeholders()
{
    DesktopScreens screens;
    screens.loginPage = [](QWidget* parent) -> QWidget* { return new PlaceholderLoginPage(parent); };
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

}  // namespace kivelo
