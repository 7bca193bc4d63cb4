#include "db_connection.h"

#include "db_error.h"

namespace kivelo {

namespace {

std::string field(const PGresult* result, int code) {
  const char* value = PQresultErrorField(result, code);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

DbConnection::DbConnection(const std::string& uri) : _conn(PQconnectdb(uri.c_str())) {
  if (PQstatus(_conn) != CONNECTION_OK) {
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

DbResult DbConnection::exec(const std::string& sql, const Params& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  PGresult* result = PQexecParams(_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0);
  const auto status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    if (result == nullptr) throw DbError({}, PQerrorMessage(_conn), {}, {});
    DbError error(PQstatus(_conn) == CONNECTION_OK ? field(result, PG_DIAG_SQLSTATE) : std::string(),
                  field(result, PG_DIAG_MESSAGE_PRIMARY), field(result, PG_DIAG_MESSAGE_DETAIL),
                  field(result, PG_DIAG_MESSAGE_HINT));
    PQclear(result);
    throw error;
  }
  return DbResult(result);
}

}  // namespace kivelo
