#include "design_system/app_theme.h"

#include <QApplication>
#include <QVariantAnimation>
#include <QWidget>

namespace kivelo {

AppTheme::AppTheme()
    : _animation(new QVariantAnimation(this))
{
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    // Widgets that paint themselves read the colours at paint time: repainting every window is
    // all they need to follow a change.
    connect(this, &AppTheme::colorsChanged, this, [] {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        for (QWidget* window : QApplication::topLevelWidgets())
            window->update();
    });
}

AppTheme& AppTheme::instance()
{
    // Lives for the whole process; widgets may ask for colours until the very end.
    static AppTheme* theme = new AppTheme;
    return *theme;
}

AppColors AppTheme::colors()
{
    const auto& current = instance()._colors;
    return current ? *current : AppColors::fromPattern(ColorPattern::light);
}

void AppTheme::setColors(std::optional<AppColors> colors)
{
    _animation->stop();
    _animation->disconnect(this);
    _colors = std::move(colors);
    emit colorsChanged();
}

void AppTheme::animateTo(const AppColors& target, int durationMs)
{
    const AppColors from = colors();
    if (durationMs <= 0 || from == target) {
        setColors(target);
        return;
    }
    _animation->stop();
    _animation->disconnect(this);
    _animation->setDuration(durationMs);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this, from, target](const QVariant& value) {
        _colors = from.lerp(target, value.toDouble());
        emit colorsChanged();
    });
    connect(_animation, &QVariantAnimation::finished, this, [this, target] {
        _colors = target;
        emit colorsChanged();
    });
    _animation->start();
}

}  // namespace kivelo
