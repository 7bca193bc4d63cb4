#pragma once

#include <string>

#include "db_connection.h"
#include "db_pool.h"
#include "request_auth.h"

namespace kivelo {

// One database transaction for one request, running as the request's role with its JWT claims in
// `request.jwt.claims`, so that auth.uid()/auth.role() and the row-level security policies see
// the caller. Rolls back unless committed.
class RequestTransaction {
 public:
  RequestTransaction(DbPool& pool, RequestAuth auth);  // throws ApiError
  RequestTransaction(const RequestTransaction&) = delete;
  RequestTransaction& operator=(const RequestTransaction&) = delete;
  ~RequestTransaction();

  // Database errors come out as ApiError with the REST layer's status.
  DbResult exec(const std::string& sql, const DbConnection::Params& params = {});
  // A read that needs nothing after it: the statement and the commit travel together, so a
  // whole request costs one round trip.
  DbResult execAndCommit(const std::string& sql, const DbConnection::Params& params = {});
  void commit();
  void rollback();
  // Before the first statement, let the database do its own work that a read of `relation` (a
  // table or function name) waits on (`private.before_read`, e.g. a schedule's chores coming
  // into reach). Sent in the same round trip as the first statement.
  void prepareRead(std::string relation) { _readOf = std::move(relation); }
  const RequestAuth& auth() const { return _auth; }

 private:
  DbResult run(const std::string& sql, const DbConnection::Params& params);

  DbPool::Lease _lease;
  RequestAuth _auth;
  std::string _readOf;
  bool _open = false;     // begun and not yet ended
  bool _started = false;  // the first statement was sent
};

}  // namespace kivelo
