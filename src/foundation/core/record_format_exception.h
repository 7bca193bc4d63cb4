#pragma once

#include "foundation/core/exception.h"

namespace kivelo {

// A row that does not fit its record: a field of the wrong type or a missing required field.
// This is a programming error (the client and the schema disagree), so nothing retries it.
class RecordFormatException : public Exception {
public:
    RecordFormatException(QString key, QString problem);

    // The JSON key whose value did not fit.
    const QString &key() const { return _key; }
    const QString &problem() const { return _problem; }

    // The same failure seen from an enclosing record: the key becomes "outer.key".
    RecordFormatException nestedIn(const QString &outerKey) const;

private:
    QString _key;
    QString _problem;
};

} // namespace kivelo
