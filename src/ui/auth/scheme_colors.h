#pragma once

#include <QColor>

namespace kivelo {

// The few colour-scheme roles of the root's light and dark themes that the sign-in screens and
// the group switcher paint with besides the named AppColors slots.
struct SchemeColors {
    bool dark = false;
    QColor primary;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;

    // The scheme of the current theme (light when no theme is set).
    static SchemeColors current();
};

}  // namespace kivelo
