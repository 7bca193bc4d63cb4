#pragma once

#include "ui/placeholder/placeholder_page.h"

namespace kivelo {

// Stands in for the login page until the sign-in screens exist. Object name "DesktopLoginPage".
class PlaceholderLoginPage : public PlaceholderPage
{
    Q_OBJECT

public:
    explicit PlaceholderLoginPage(QWidget* parent = nullptr);
};

}  // namespace kivelo
