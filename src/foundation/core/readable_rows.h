#pragma once

#include "foundation/core/json_reader.h"
#include "foundation/core/record_format_exception.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <type_traits>

namespace kivelo {

// The rows of a backend answer that can be read with `fromJson`; each row that cannot (another
// member may have stored something this client does not understand) is left out and its problem,
// e.g. "[3].amount: expected number, got string", added to `problems`. One bad row then costs
// that row, not the whole list (JsonReader::rows fails the whole answer instead).
template<typename FromJson>
auto readableRows(const QJsonArray &items, FromJson fromJson, QStringList *problems) {
    QList<std::decay_t<decltype(fromJson(QJsonObject()))>> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        try {
            if (!items.at(i).isObject()) {
                throw RecordFormatException(QStringLiteral("[%1]").arg(i), JsonReader::mismatch("object", items.at(i)));
            }
            result.append(fromJson(items.at(i).toObject()));
        } catch (const RecordFormatException &e) {
            // The row's place is only spelt out for a row that failed.
            const QString at = QStringLiteral("[%1]").arg(i);
            const RecordFormatException named = e.key().startsWith(at) ? e : e.nestedIn(at);
            if (problems != nullptr) problems->append(named.key() + QStringLiteral(": ") + named.problem());
        }
    }
    return result;
}

} // namespace kivelo
