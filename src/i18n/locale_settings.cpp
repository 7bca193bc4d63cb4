#include "i18n/locale_settings.h"

#include <chrono>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <qcoro/qcorotimer.h>

namespace kivelo {

LocaleSettings::LocaleSettings(PreferredLocales preferredLocales, QObject* parent)
    : QObject(parent), _preferredLocales(std::move(preferredLocales)) {
  _loaded.emplace(AppLocale::en, std::make_unique<const Translations>(Translations::build(AppLocale::en)));
}

LocaleSettings::~LocaleSettings() = default;

LocaleSettings& LocaleSettings::instance() {
  // Never destroyed: screens may read texts until the very end of the process.
  static LocaleSettings* settings = new LocaleSettings();
  return *settings;
}

QStringList LocaleSettings::systemPreferredLocales() { return QLocale::system().uiLanguages(); }

const Translations& LocaleSettings::translations() const {
  const auto it = _loaded.find(_current);
  return it != _loaded.end() ? *it->second : *_loaded.at(AppLocale::en);
}

QCoro::Task<AppLocale> LocaleSettings::useDeviceLocale() {
  const QStringList preferred = _preferredLocales ? _preferredLocales() : QStringList();
  const AppLocale locale = preferred.isEmpty() ? AppLocale::en : matchDeviceLocale(preferred.first());
  co_return co_await setLocale(locale);
}

QCoro::Task<AppLocale> LocaleSettings::setLocale(AppLocale locale) {
  QPointer<LocaleSettings> self(this);
  // All tables are compiled in, so loading is only building the root; it still waits for the
  // event loop so that setting a locale never completes within the caller's own run.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (!self) co_return locale;
  if (!_loaded.contains(locale)) {
    _loaded.emplace(locale, std::make_unique<const Translations>(Translations::build(locale)));
  }
  const bool changed = _current != locale;
  _current = locale;
  _followDevice = true;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setLayoutDirection(isRightToLeft(locale) ? Qt::RightToLeft : Qt::LeftToRight);
  }
  if (changed) emit currentLocaleChanged(locale);
  co_return locale;
}

void LocaleSettings::handleSystemLocaleChange() {
  if (!_followDevice) return;
  const QStringList preferred = _preferredLocales ? _preferredLocales() : QStringList();
  const AppLocale locale =
      preferred.isEmpty() ? AppLocale::en : matchLanguageTag(withCurrentCodes(preferred.first()));
  // Runs on by itself; the signal reports the change.
  setLocale(locale);
}

const Translations& t() { return LocaleSettings::instance().translations(); }

}  // namespace kivelo
