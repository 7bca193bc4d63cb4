/*
 * Reads the text through `get_if`, so another alternative yields an empty string instead of
 * throwing.
 */
#include "i18n/lookup_result.h"

namespace kivelo {

QString LookupResult::text() const {
  const QString* text = std::get_if<QString>(&_value);
  return text ? *text : QString();
}

}  // namespace kivelo
