#pragma once

#include "data/preferences_service.h"
#include "reactive/notifier.h"
#include "reactive/notifier_provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kivelo {

// Follow the operating system, or force a light or dark theme.
enum class ThemeMode { system, light, dark };

// The window's theme mode for the whole run: starts as `system`, switches to the stored mode once
// the preference read completes, and stores every change.
class ThemeModeNotifier : public Notifier<ThemeMode> {
  Q_OBJECT

 public:
  explicit ThemeModeNotifier(PreferencesService preferences = {});

  // Shows the mode at once, then stores its text; completes when the write is done.
  QCoro::Task<void> setThemeMode(ThemeMode mode);

  // "light" and "dark" exactly give those modes; any other text gives `system`.
  static ThemeMode parse(const QString& text);
  static QString text(ThemeMode mode);

 protected:
  ThemeMode build() override;

 private:
  static QCoro::Task<void> loadThemeMode(ThemeModeNotifier* self, PreferencesService preferences);

  PreferencesService _preferences;
  bool _loadStarted = false;
};

inline const NotifierProvider<ThemeModeNotifier> themeModeProvider{{.keepAlive = true, .appWide = true, .name = "themeMode"}};

}  // namespace kivelo
