/*
 * Keeps the per-client memory behind OptionalRpc::call: a named child object of the client holds
 * which functions the backend lacks, so it is deleted with the client. A call fetches that record
 * first, classifies a failed request next, and notes a missing function before its fallback runs.
 */
#include "data/optional_rpc.h"

#include "supabase/supabase_client.h"

#include <QLoggingCategory>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcOptionalRpc, "kivelo.data.optional_rpc")

// The object name that finds the record among the client's children.
const QString kRecordName = u"kivelo_optional_rpc"_s;

} // namespace

OptionalRpc &OptionalRpc::of(SupabaseClient *client) {
    Q_ASSERT(client);
    if (auto *existing = client->findChild<OptionalRpc *>(kRecordName, Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    auto *record = new OptionalRpc(client);
    // Without the name the next lookup would miss this record and start another with nothing
    // remembered.
    record->setObjectName(kRecordName);
    return *record;
}

bool OptionalRpc::isMissingFunction(const SupabaseException &error) {
    return error.kind() == SupabaseException::Kind::backend && error.status() == 404 &&
           error.code() == u"PGRST202"_s;
}

void OptionalRpc::noteMissing(const QString &function) {
    // Overlapping calls can each get the missing-function answer; the check keeps the log to one
    // line per function.
    if (!_missing.contains(function)) {
        qCInfo(lcOptionalRpc) << "the backend has no function" << function << "- using plain table requests";
        _missing.insert(function);
    }
}

} // namespace kivelo
