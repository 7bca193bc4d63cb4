#pragma once

#include "ui/placeholder/placeholder_page.h"

#include <functional>

namespace kivelo {

// Stands in for the group list page until it exists. Object name "DesktopGroupListPage"; offers
// the logout only (a group is chosen there once the real page is built).
class PlaceholderGroupListPage : public PlaceholderPage
{
    Q_OBJECT

public:
    explicit PlaceholderGroupListPage(std::function<void()> onLogout, QWidget* parent = nullptr);
};

}  // namespace kivelo
