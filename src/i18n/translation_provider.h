#pragma once

#include <QLocale>
#include <QObject>

#include "i18n/app_locale.h"
#include "i18n/translations.h"

namespace kivelo {

class LocaleSettings;

// Hands the current text tree to the screens: they take their texts from translations() and
// update them on translationsChanged(). Also passes changes of the operating system's locale
// (QEvent::LocaleChange on the application) to the locale settings. The app has one.
class TranslationProvider : public QObject {
  Q_OBJECT

 public:
  explicit TranslationProvider(LocaleSettings& settings, QObject* parent = nullptr);
  ~TranslationProvider() override;

  // The provider the app created, or nullptr while there is none.
  static TranslationProvider* instance();

  const Translations& translations() const { return _translations; }
  AppLocale locale() const { return _translations.locale(); }
  // The toolkit locale of the current texts (language and country).
  QLocale qLocale() const { return toQLocale(locale()); }

 signals:
  // The current locale changed: texts read from translations() are stale.
  void translationsChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void update();

  LocaleSettings& _settings;
  Translations _translations;
};

}  // namespace kivelo
