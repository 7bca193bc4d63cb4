#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "i18n/app_locale.h"
#include "i18n/translations.h"

namespace kivelo {

// Which interface locale is current, and the text trees of the locales loaded so far. English is
// there from the start; any other locale is loaded the first time it is set. Setting a locale
// always completes asynchronously, so the new texts never appear in the middle of the caller's
// own update. Lives on the UI thread.
class LocaleSettings : public QObject {
  Q_OBJECT

 public:
  // Reports the operating system's preferred locales, most preferred first.
  using PreferredLocales = std::function<QStringList()>;

  explicit LocaleSettings(PreferredLocales preferredLocales = systemPreferredLocales,
                          QObject* parent = nullptr);
  ~LocaleSettings() override;

  // The process-wide settings, reading the locale of the operating system.
  static LocaleSettings& instance();
  static QStringList systemPreferredLocales();

  // `en` until a locale has been set.
  AppLocale currentLocale() const { return _current; }
  // The text tree of the current locale (English while the first choice is still loading).
  const Translations& translations() const;
  bool isLoaded(AppLocale locale) const { return _loaded.contains(locale); }
  // Whether later changes of the system locale are applied; on once a locale has been set.
  bool followsDeviceLocale() const { return _followDevice; }

  // Picks the supported locale that fits the operating system's locale best, sets it and
  // completes with it.
  QCoro::Task<AppLocale> useDeviceLocale();
  // Loads `locale` if needed, then makes it current. Completes with `locale`.
  QCoro::Task<AppLocale> setLocale(AppLocale locale);
  // The operating system reported new preferred locales: applied once a locale has been set.
  void handleSystemLocaleChange();

 signals:
  void currentLocaleChanged(kivelo::AppLocale locale);

 private:
  PreferredLocales _preferredLocales;
  std::map<AppLocale, std::unique_ptr<const Translations>> _loaded;
  AppLocale _current = AppLocale::en;
  bool _followDevice = false;
};

// The text tree of the current locale. Read it anew for each text so a locale change reaches
// the next update.
const Translations& t();

}  // namespace kivelo
