/*
 * Turns the watched theme mode into light or dark and hands the result to AppTheme and the
 * optional palette callback. The constructor applies the first mode without animation; later modes
 * and system changes go through the same apply() with a cross-fade.
 */
#include "ui/settings/theme_mode_binding.h"

#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "reactive/provider_container.h"

namespace kivelo {

ThemeModeBinding::ThemeModeBinding(ProviderContainer& container, std::function<bool()> systemIsDark,
                                   std::function<void(bool)> applyPalette, QObject* parent)
    : QObject(parent),
      _ref(container, this),
      _systemIsDark(std::move(systemIsDark)),
      _applyPalette(std::move(applyPalette)) {
  const ThemeMode mode = _ref.watch(themeModeProvider, [this](ThemeMode next) { apply(next, true); });
  apply(mode, false);
}

// Under a fixed light or dark mode the system setting has no effect.
void ThemeModeBinding::systemThemeChanged() {
  if (_mode == ThemeMode::system) apply(_mode, true);
}

void ThemeModeBinding::apply(ThemeMode mode, bool animate) {
  _mode = mode;
  const bool dark =
      mode == ThemeMode::dark || (mode == ThemeMode::system && _systemIsDark && _systemIsDark());
  // A light start equals the initial _dark, so the second test is what gets the first colours set.
  const bool changed = dark != _dark || !AppTheme::instance().current();
  _dark = dark;
  if (!changed) return;
  const AppColors target = AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light);
  if (animate)
    AppTheme::instance().animateTo(target, kDurationMs);
  else
    AppTheme::instance().setColors(target);
  if (_applyPalette) _applyPalette(dark);
}

}  // namespace kivelo
