/*
 * Converts one upload part between its JSON form and the struct; a format error met while reading
 * is passed through RecordText::inRecord with the name UploadPart before it is rethrown.
 */
#include "data/service/upload_part.h"

#include "foundation/core/json_reader.h"
#include "model/core/account/record_text.h"

namespace kivelo {

UploadPart UploadPart::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    try {
        return UploadPart{r.integer(QStringLiteral("partNumber")), r.string(QStringLiteral("etag"))};
    } catch (const RecordFormatException& e) {
        throw RecordText::inRecord(e, "UploadPart");
    }
}

OrderedJsonObject UploadPart::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("partNumber"), partNumber).insert(QStringLiteral("etag"), etag);
    return json;
}

} // namespace kivelo
