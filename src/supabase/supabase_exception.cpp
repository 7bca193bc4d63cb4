#include "supabase/supabase_exception.h"

namespace kivelo {

SupabaseException::SupabaseException(Kind kind, QString message, int status, QString code, QString details,
                                     QString hint)
    : std::runtime_error(message.toStdString()),
      _kind(kind),
      _message(std::move(message)),
      _status(status),
      _code(std::move(code)),
      _details(std::move(details)),
      _hint(std::move(hint)) {}

QString SupabaseException::toString() const {
    return QStringLiteral("Exception: ") + _message;
}

}  // namespace kivelo
