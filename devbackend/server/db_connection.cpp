/*
 * Runs statements over one libpq connection, singly or as a pipeline, and turns failures into
 * DbError. An empty SQLSTATE or one of class 08 marks the connection as lost.
 */
#include "db_connection.h"

#include "db_error.h"

namespace kivelo {

namespace {

// libpq gives null for a field the server did not send, and a std::string can't be built from
// null.
std::string field(const PGresult* result, int code) {
  const char* value = PQresultErrorField(result, code);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

DbConnection::DbConnection(const std::string& uri) : _conn(PQconnectdb(uri.c_str())) {
  if (PQstatus(_conn) != CONNECTION_OK) {
    // libpq hands back an object even when connecting fails. The message is copied before PQfinish
    // frees it, and the object is freed here because a throwing constructor never reaches the
    // destructor.
    const std::string message = PQerrorMessage(_conn);
    PQfinish(_conn);
    _conn = nullptr;
    throw DbError("08001", message, {}, {});
  }
}

DbConnection::~DbConnection() {
  if (_conn != nullptr) PQfinish(_conn);
}

bool DbConnection::healthy() const { return _conn != nullptr && PQstatus(_conn) == CONNECTION_OK; }

namespace {

// On a broken connection the SQLSTATE is left empty even if the server sent one, so
// connectionLost() holds. The result stays the caller's to clear.
DbError errorOf(PGconn* conn, PGresult* result) {
  if (result == nullptr) return DbError({}, PQerrorMessage(conn), {}, {});
  return DbError(PQstatus(conn) == CONNECTION_OK ? field(result, PG_DIAG_SQLSTATE) : std::string(),
                 field(result, PG_DIAG_MESSAGE_PRIMARY), field(result, PG_DIAG_MESSAGE_DETAIL),
                 field(result, PG_DIAG_MESSAGE_HINT));
}

}  // namespace

std::vector<DbResult> DbConnection::execPipeline(const std::vector<Statement>& statements) {
  if (PQenterPipelineMode(_conn) != 1) throw DbError({}, PQerrorMessage(_conn), {}, {});
  bool sent = true;
  for (const auto& st : statements) {
    // These pointers borrow from st.params and need to last only for the send call, which copies
    // the values.
    std::vector<const char*> values;
    for (const auto& p : st.params) values.push_back(p ? p->c_str() : nullptr);
    if (PQsendQueryParams(_conn, st.sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                          nullptr, 0) != 1) {
      sent = false;
      break;
    }
  }
  if (!sent || PQpipelineSync(_conn) != 1) {
    const std::string message = PQerrorMessage(_conn);
    // The connection is in an unknown state: close it so the pool drops it.
    PQfinish(_conn);
    _conn = nullptr;
    throw DbError({}, message, {}, {});
  }

  std::vector<DbResult> results;
  std::optional<DbError> failure;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    PGresult* result = PQgetResult(_conn);
    const auto status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
      results.emplace_back(result);
    } else {
      // Only the first failure is kept: statements after it come back as aborted. If the second of
      // three fails, the third is PGRES_PIPELINE_ABORTED, and both get an empty DbResult.
      if (!failure && status != PGRES_PIPELINE_ABORTED) failure = errorOf(_conn, result);
      if (result != nullptr) PQclear(result);
      results.emplace_back();
    }
    if (result == nullptr) break;
    // Each statement's results end with a null result.
    while (PGresult* extra = PQgetResult(_conn)) PQclear(extra);
  }
  // Up to and including the sync point.
  while (PGresult* rest = PQgetResult(_conn)) {
    const bool sync = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
    PQclear(rest);
    if (sync) break;
  }
  // Pipeline mode can be left only once its results are read, so this follows the draining and
  // precedes the throw; otherwise the connection would go on in a mode where PQexecParams fails.
  PQexitPipelineMode(_conn);
  if (failure) throw *failure;
  if (!failure && results.size() != statements.size()) throw DbError({}, PQerrorMessage(_conn), {}, {});
  return results;
}

DbResult DbConnection::exec(const std::string& sql, const Params& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  PGresult* result = PQexecParams(_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0);
  const auto status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    // The error copies its text out of the result, so it is built before the result is cleared.
    DbError error = errorOf(_conn, result);
    if (result != nullptr) PQclear(result);
    throw error;
  }
  return DbResult(result);
}

}  // namespace kivelo
