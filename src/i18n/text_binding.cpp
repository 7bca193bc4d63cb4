/*
 * Sets the texts once directly, then on each locale signal; the direct call must come before
 * `apply` is moved away.
 */
#include "i18n/text_binding.h"

#include "i18n/locale_settings.h"

namespace kivelo {

void TextBinding::bind(QObject* owner, std::function<void()> apply) {
  apply();
  QObject::connect(&LocaleSettings::instance(), &LocaleSettings::currentLocaleChanged, owner,
                   [apply = std::move(apply)](AppLocale) { apply(); });
}

}  // namespace kivelo
