/*
 * Sets up a bare titled page, with no controls, under a fixed object name.
 */
#include "ui/placeholder/placeholder_login_page.h"

namespace kivelo {

PlaceholderLoginPage::PlaceholderLoginPage(QWidget* parent) : PlaceholderPage(QStringLiteral("kivelo Desktop"), parent)
{
    setObjectName(QStringLiteral("DesktopLoginPage"));
}

}  // namespace kivelo
