#pragma once

#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

namespace kivelo {

// The media worker's answer to the start of a multipart upload.
struct MultipartUploadSession {
    QString uploadId;
    // The object key the file is stored under; the upload's result.
    QString key;
    // The part size in bytes the worker asks for (always positive).
    qint64 partSize = 0;
    Timestamp expiresAt;

    // Strict reader of {"uploadId","key","partSize","expiresAt"}: every key required with its
    // type; a part size below 1 is refused too, since no upload could be cut into such parts.
    static MultipartUploadSession fromJson(const QJsonObject& json);
};

}  // namespace kivelo
