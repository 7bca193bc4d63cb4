#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QJsonObject>
#include <QString>

namespace kivelo {

// One part of a multipart upload as the media worker confirmed it.
struct UploadPart {
    int partNumber = 0;
    QString etag;

    // Strict reader of {"partNumber": integer, "etag": text}.
    static UploadPart fromJson(const QJsonObject& json);
    // Exactly "partNumber" and "etag", in this order.
    OrderedJsonObject toJson() const;

    bool operator==(const UploadPart& other) const = default;
};

}  // namespace kivelo
