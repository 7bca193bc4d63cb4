#pragma once

#include "reactive/widget_ref.h"
#include "state/theme_mode_notifier.h"

#include <QObject>

#include <functional>

namespace kivelo {

class ProviderContainer;

// Applies the theme mode to the whole client: the first mode at once, every later change as the
// 200 ms cross-fade of AppTheme::animateTo. `system` follows `systemIsDark`; call
// systemThemeChanged() when the operating system's setting changes. `applyPalette`, if given, is
// told light or dark with each change (the widget palette of the root).
class ThemeModeBinding : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 200;

  ThemeModeBinding(ProviderContainer& container, std::function<bool()> systemIsDark,
                   std::function<void(bool dark)> applyPalette = {}, QObject* parent = nullptr);

  bool isDark() const { return _dark; }
  void systemThemeChanged();

 private:
  void apply(ThemeMode mode, bool animate);

  WidgetRef _ref;
  std::function<bool()> _systemIsDark;
  std::function<void(bool)> _applyPalette;
  ThemeMode _mode = ThemeMode::system;
  bool _dark = false;
};

}  // namespace kivelo
