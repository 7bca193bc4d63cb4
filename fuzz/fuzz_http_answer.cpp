// Answers of the backend as they reach the client: error bodies, result bodies of any shape and
// the token endpoint's session.
#include "supabase/auth_session.h"
#include "supabase/supabase_exception.h"
#include "supabase/supabase_http.h"

#include <QDateTime>
#include <QJsonObject>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace kivelo;
    if (size < 2) {
        return 0;
    }
    // The first two bytes pick the status; the rest is the body.
    kivelo::HttpAnswer answer;
    answer.status = 100 + (data[0] | (data[1] << 8)) % 500;
    answer.body = QByteArray(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(size - 2));

    const SupabaseException error = SupabaseHttp::errorFrom(answer);
    (void)error.toString();
    try {
        const QJsonValue value = SupabaseHttp::parseJson(answer.body);
        if (value.isObject()) {
            const auto now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
            if (const auto session = AuthSession::fromJson(value.toObject(), now)) {
                (void)session->expiresWithin(now, std::chrono::seconds(60));
                (void)session->toJson();
            }
        }
    } catch (const SupabaseException &) {
    }
    return 0;
}
