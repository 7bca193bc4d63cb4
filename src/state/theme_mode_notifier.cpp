#include "state/theme_mode_notifier.h"

#include "reactive/launch.h"
#include "reactive/object_guard.h"

#include <QTimer>

namespace kivelo {

ThemeModeNotifier::ThemeModeNotifier(PreferencesService preferences) : _preferences(preferences) {}

ThemeMode ThemeModeNotifier::build() {
  if (!_loadStarted) {
    _loadStarted = true;
    // The stored mode is read after build() has handed out the initial state.
    QTimer::singleShot(0, this,
                       [this] { launch(loadThemeMode(this, _preferences), QStringLiteral("ThemeMode")); });
  }
  return ThemeMode::system;
}

QCoro::Task<void> ThemeModeNotifier::loadThemeMode(ThemeModeNotifier* self, PreferencesService preferences) {
  ObjectGuard guard(self);
  std::optional<QString> stored;
  try {
    stored = co_await preferences.loadThemeMode();
  } catch (...) {
    co_return;  // an unreadable store keeps the current mode
  }
  if (!guard || !stored) co_return;
  self->setState(parse(*stored));
}

QCoro::Task<void> ThemeModeNotifier::setThemeMode(ThemeMode mode) {
  setState(mode);
  // A failed write leaves the new mode in effect for this run.
  co_await _preferences.saveThemeMode(text(mode));
}

ThemeMode ThemeModeNotifier::parse(const QString& text) {
  if (text == QLatin1String("light")) return ThemeMode::light;
  if (text == QLatin1String("dark")) return ThemeMode::dark;
  return ThemeMode::system;
}

QString ThemeModeNotifier::text(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return QStringLiteral("light");
    case ThemeMode::dark:
      return QStringLiteral("dark");
    case ThemeMode::system:
      break;
  }
  return QStringLiteral("system");
}

}  // namespace kivelo
