#pragma once

#include "ui/placeholder/placeholder_page.h"

#include <functional>

namespace kivelo {

// Stands in for the desktop layout until it exists. Object name "DesktopLayout".
class PlaceholderDesktopLayout : public PlaceholderPage
{
    Q_OBJECT

public:
    PlaceholderDesktopLayout(std::function<void()> onLogout, std::function<void()> onGroupSwitch,
                             QWidget* parent = nullptr);
};

}  // namespace kivelo
