#include "request_transaction.h"

#include <algorithm>

#include "api_error.h"
#include "db_error.h"
#include "test_controls.h"

namespace kivelo {

namespace {

DbPool::Lease acquireOrThrow(DbPool& pool) {
  try {
    return pool.acquire();
  } catch (const DbError& error) {
    throw ApiError(503, "PGRST000", "Could not connect to the database", error.what());
  }
}

// The role, its claims and a statement time-out (like the hosted service's, so a runaway query
// fails there as it fails here instead of holding a connection). The role comes from a verified
// token and is one of three known names; it is still bound as a value, never pasted. Calls with
// only the public key get the hosted service's shorter limit for that role.
constexpr int kAnonymousStatementTimeoutMs = 3000;

DbConnection::Statement requestSettings(const RequestAuth& auth) {
  int timeoutMs = TestControls::shared().statementTimeoutMs();
  if (!auth.signedIn()) timeoutMs = std::min(timeoutMs, kAnonymousStatementTimeoutMs);
  return {"select set_config('role', $1, true), set_config('request.jwt.claims', $2, true),"
          " set_config('statement_timeout', $3, true)",
          {auth.role(), auth.claimsJson(), std::to_string(timeoutMs)}};
}

// The opening of a transaction: begin, the settings and, for a read, the database's own work first.
std::vector<DbConnection::Statement> opening(const RequestAuth& auth, const std::string& readOf) {
  std::vector<DbConnection::Statement> statements{{"begin", {}}, requestSettings(auth)};
  if (!readOf.empty()) statements.push_back({"select private.before_read($1)", {readOf}});
  return statements;
}

}  // namespace

RequestTransaction::RequestTransaction(DbPool& pool, RequestAuth auth)
    : _lease(acquireOrThrow(pool)),
      _auth(std::move(auth)) {}

RequestTransaction::~RequestTransaction() {
  if (_open) {
    try {
      rollback();
    } catch (...) {
      _lease.discard();
    }
  }
}

DbResult RequestTransaction::run(const std::string& sql, const DbConnection::Params& params) {
  try {
    if (_started) return _lease->exec(sql, params);
    _started = true;
    _open = true;
    auto statements = opening(_auth, _readOf);
    statements.push_back({sql, params});
    auto results = _lease->execPipeline(statements);
    return std::move(results.back());
  } catch (const DbError& error) {
    if (error.connectionLost()) {
      _open = false;
      _lease.discard();
    }
    throw ApiError::fromDb(error, _auth.signedIn());
  }
}

DbResult RequestTransaction::exec(const std::string& sql, const DbConnection::Params& params) {
  return run(sql, params);
}

DbResult RequestTransaction::execAndCommit(const std::string& sql, const DbConnection::Params& params) {
  if (_started) {
    auto result = run(sql, params);
    commit();
    return result;
  }
  try {
    _started = true;
    _open = true;
    auto statements = opening(_auth, _readOf);
    statements.push_back({sql, params});
    statements.push_back({"commit", {}});
    auto results = _lease->execPipeline(statements);
    _open = false;
    return std::move(results[results.size() - 2]);
  } catch (const DbError& error) {
    if (error.connectionLost()) {
      _open = false;
      _lease.discard();
    }
    throw ApiError::fromDb(error, _auth.signedIn());
  }
}

void RequestTransaction::commit() {
  if (!_open) return;
  run("commit", {});
  _open = false;
}

void RequestTransaction::rollback() {
  if (!_open) return;
  _open = false;
  run("rollback", {});
}

}  // namespace kivelo
