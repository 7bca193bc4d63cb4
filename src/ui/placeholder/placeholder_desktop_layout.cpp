#include "ui/placeholder/placeholder_desktop_layout.h"

#include "i18n/locale_settings.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

PlaceholderDesktopLayout::PlaceholderDesktopLayout(std::function<void()> onLogout, std::function<void()> onGroupSwitch,
                                                   QWidget* parent)
    : PlaceholderPage(QStringLiteral("kivelo Desktop"), parent)
{
    setObjectName(QStringLiteral("DesktopLayout"));
    auto* switchGroup = new QPushButton(t().auth().switchGroup(), this);
    switchGroup->setObjectName(QStringLiteral("switchGroupButton"));
    auto* logout = new QPushButton(t().auth().logout(), this);
    logout->setObjectName(QStringLiteral("logoutButton"));
    contentLayout()->addWidget(switchGroup);
    contentLayout()->addWidget(logout);
    // The callback moves into the connection, which keeps it for later clicks; an empty one makes
    // the click do nothing instead of throwing std::bad_function_call.
    connect(switchGroup, &QPushButton::clicked, this, [onGroupSwitch = std::move(onGroupSwitch)] {
        if (onGroupSwitch)
            onGroupSwitch();
    });
    connect(logout, &QPushButton::clicked, this, [onLogout = std::move(onLogout)] {
        if (onLogout)
            onLogout();
    });
}

}  // namespace kivelo
