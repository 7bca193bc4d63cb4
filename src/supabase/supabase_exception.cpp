/*
 * Holds the parts of a failed request and chooses the text a member reads.
 */
#include "supabase/supabase_exception.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace kivelo {

SupabaseException::SupabaseException(Kind kind, QString message, int status, QString code, QString details,
                                     QString hint)
    : Exception(std::move(message)),
      _kind(kind),
      _status(status),
      _code(std::move(code)),
      _details(std::move(details)),
      _hint(std::move(hint)) {}

QString SupabaseException::memberText() const {
    if (!isBusy()) return toString();
    // A busy GET or HEAD reads as failed loading, another busy request as the generic error.
    return _fromRead ? t().error().loadFailed() : t().error().occurredGeneric();
}

}  // namespace kivelo
