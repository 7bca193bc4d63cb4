#pragma once

// Reads an embedded list of records ("note_images", "note_folders"): a JSON array whose elements
// are objects read by the element's reader. A failing element names "<key>[i]". For record .cpp
// files only.

#include "foundation/core/json_reader.h"
#include "foundation/core/record_format_exception.h"

#include <QJsonArray>
#include <QList>

namespace kivelo::note_detail {

template<typename Record>
QList<Record> readList(const JsonReader &r, const QString &key) {
    const QJsonArray items = r.array(key);
    QList<Record> out;
    out.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        const QString at = key + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        if (!item.isObject()) {
            throw RecordFormatException(at, JsonReader::mismatch("object", item));
        }
        try {
            out.append(Record::fromJson(item.toObject()));
        } catch (const RecordFormatException &e) {
            throw e.nestedIn(at);
        }
    }
    return out;
}

} // namespace kivelo::note_detail
