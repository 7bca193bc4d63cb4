#include "supabase/supabase_exception.h"

namespace kivelo {

SupabaseException::SupabaseException(Kind kind, QString message, int status, QString code, QString details,
                                     QString hint)
    : Exception(std::move(message)),
      _kind(kind),
      _status(status),
      _code(std::move(code)),
      _details(std::move(details)),
      _hint(std::move(hint)) {}

}  // namespace kivelo
