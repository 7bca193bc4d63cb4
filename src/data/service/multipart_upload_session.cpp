/*
 * Turns the worker's start answer into a session, reading the fields in order and throwing at the
 * first bad one, so a caller never receives a half-filled session.
 */
#include "data/service/multipart_upload_session.h"

#include "foundation/core/json_reader.h"
#include "model/core/account/record_text.h"

namespace kivelo {

MultipartUploadSession MultipartUploadSession::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    MultipartUploadSession session;
    try {
        session.uploadId = r.string(QStringLiteral("uploadId"));
        session.key = r.string(QStringLiteral("key"));
        session.partSize = r.int64(QStringLiteral("partSize"));
        session.expiresAt = r.timestamp(QStringLiteral("expiresAt"));
        // The upload divides by partSize to count its parts, so a zero must not get through.
        if (session.partSize < 1) {
            throw RecordFormatException(QStringLiteral("partSize"), QStringLiteral("expected a positive size"));
        }
    } catch (const RecordFormatException& e) {
        throw RecordText::inRecord(e, "MultipartUploadSession");
    }
    return session;
}

} // namespace kivelo
