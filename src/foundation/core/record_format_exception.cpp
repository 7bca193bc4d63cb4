/*
 * Formats the message before the members take the strings by move, since the base class is
 * initialised first.
 */
#include "foundation/core/record_format_exception.h"

namespace kivelo {

RecordFormatException::RecordFormatException(QString key, QString problem)
    : Exception(QStringLiteral("Field '%1': %2").arg(key, problem)), _key(std::move(key)),
      _problem(std::move(problem)) {}

// Key "title" inside "items" becomes "items.title", and the message is rebuilt to match.
RecordFormatException RecordFormatException::nestedIn(const QString &outerKey) const {
    return RecordFormatException(outerKey + QLatin1Char('.') + _key, _problem);
}

} // namespace kivelo
