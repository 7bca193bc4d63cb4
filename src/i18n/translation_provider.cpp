/*
 * Keeps a copy of the current text tree and renews it when the locale settings report a change.
 * System locale events take the longer way: the event filter hands them to the settings, whose
 * signal then leads back to `update()`.
 */
#include "i18n/translation_provider.h"

#include <QCoreApplication>
#include <QEvent>

#include "i18n/locale_settings.h"

namespace kivelo {

namespace {
TranslationProvider* gProvider = nullptr;
}  // namespace

TranslationProvider::TranslationProvider(LocaleSettings& settings, QObject* parent)
    : QObject(parent), _settings(settings), _translations(settings.translations()) {
  gProvider = this;
  connect(&settings, &LocaleSettings::currentLocaleChanged, this, &TranslationProvider::update);
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TranslationProvider::~TranslationProvider() {
  // Clears the pointer only if it still names this object, so a provider created later stays
  // registered.
  if (gProvider == this) gProvider = nullptr;
}

TranslationProvider* TranslationProvider::instance() { return gProvider; }

bool TranslationProvider::eventFilter(QObject* watched, QEvent* event) {
  // A filter on the application object also sees events for other objects, hence the check of
  // `watched`.
  if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange) {
    _settings.handleSystemLocaleChange();
  }
  return QObject::eventFilter(watched, event);
}

void TranslationProvider::update() {
  const Translations& current = _settings.translations();
  if (current.locale() == _translations.locale()) return;
  // The copy is replaced before the signal goes out, so receivers already read the new texts.
  _translations = current;
  emit translationsChanged();
}

}  // namespace kivelo
