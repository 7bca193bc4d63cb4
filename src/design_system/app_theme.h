#pragma once

#include "design_system/app_colors.h"

#include <QObject>

#include <optional>

class QVariantAnimation;

namespace kivelo {

// The process-wide holder of the current theme's AppColors. Widgets read their colours here and
// repaint on colorsChanged(). Until the root sets a theme (and in tests that set none) widgets
// paint with the light palette.
class AppTheme : public QObject
{
    Q_OBJECT

public:
    static AppTheme& instance();

    // The current colours, or the light palette when no theme is set.
    static AppColors colors();

    // The colours the theme carries, if any.
    std::optional<AppColors> current() const { return _colors; }

    // Switches at once; with nothing, widgets fall back to the light palette.
    void setColors(std::optional<AppColors> colors);

    // Switches to the target by interpolating every slot over the duration (a theme-mode change).
    // A call during a running change starts from the colours shown at that moment.
    void animateTo(const AppColors& target, int durationMs = 200);

signals:
    void colorsChanged();

private:
    AppTheme();

    std::optional<AppColors> _colors;
    QVariantAnimation* _animation = nullptr;
};

}  // namespace kivelo
