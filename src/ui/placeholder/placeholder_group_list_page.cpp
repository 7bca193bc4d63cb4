/*
 * Shows the group selection title with a logout button below it, whose click is passed to the
 * callback given at construction.
 */
#include "ui/placeholder/placeholder_group_list_page.h"

#include "i18n/locale_settings.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

PlaceholderGroupListPage::PlaceholderGroupListPage(std::function<void()> onLogout, QWidget* parent)
    : PlaceholderPage(t().auth().selectGroup(), parent)
{
    setObjectName(QStringLiteral("DesktopGroupListPage"));
    auto* logout = new QPushButton(t().auth().logout(), this);
    logout->setObjectName(QStringLiteral("logoutButton"));
    contentLayout()->addWidget(logout);
    // The closure owns the callback after the move; the check lets callers pass an empty function.
    connect(logout, &QPushButton::clicked, this, [onLogout = std::move(onLogout)] {
        if (onLogout)
            onLogout();
    });
}

}  // namespace kivelo
