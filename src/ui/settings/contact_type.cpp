/*
 * Lists the message kinds in display order and maps each to its title in the current language.
 */
#include "ui/settings/contact_type.h"

#include "i18n/locale_settings.h"

namespace kivelo {

QList<ContactType> allContactTypes() {
  return {ContactType::suggestion, ContactType::request, ContactType::question};
}

QString contactTypeTitle(ContactType type) {
  const auto& contact = t().settings().contact();
  switch (type) {
    case ContactType::request:
      return contact.request();
    case ContactType::question:
      return contact.question();
    // Suggestion shares the return below the switch, which also answers values outside the enum.
    case ContactType::suggestion:
      break;
  }
  return contact.suggestion();
}

}  // namespace kivelo
