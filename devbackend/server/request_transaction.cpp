#include "request_transaction.h"

#include "api_error.h"
#include "db_error.h"

namespace kivelo {

namespace {

DbPool::Lease acquireOrThrow(DbPool& pool) {
  try {
    return pool.acquire();
  } catch (const DbError& error) {
    throw ApiError(503, "PGRST000", "Could not connect to the database", error.what());
  }
}

}  // namespace

RequestTransaction::RequestTransaction(DbPool& pool, RequestAuth auth)
    : _lease(acquireOrThrow(pool)), _auth(std::move(auth)) {
  exec("begin");
  _open = true;
  // The role comes from a verified token and is one of three known names; it is still bound
  // as a value, never pasted.
  exec("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)",
       {_auth.role(), _auth.claimsJson()});
}

RequestTransaction::~RequestTransaction() {
  if (_open) {
    try {
      rollback();
    } catch (...) {
      _lease.discard();
    }
  }
}

DbResult RequestTransaction::exec(const std::string& sql, const DbConnection::Params& params) {
  try {
    return _lease->exec(sql, params);
  } catch (const DbError& error) {
    if (error.connectionLost()) {
      _open = false;
      _lease.discard();
    }
    throw ApiError::fromDb(error, _auth.signedIn());
  }
}

void RequestTransaction::commit() {
  exec("commit");
  _open = false;
}

void RequestTransaction::rollback() {
  _open = false;
  exec("rollback");
}

}  // namespace kivelo
