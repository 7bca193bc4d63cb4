#pragma once

#include <libpq-fe.h>

#include <optional>
#include <string>
#include <vector>

#include "db_result.h"

namespace kivelo {

// One libpq connection. Every value travels as a bound text parameter (std::nullopt = NULL);
// statements never contain request text.
class DbConnection {
 public:
  explicit DbConnection(const std::string& uri);  // throws DbError
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;
  ~DbConnection();

  using Params = std::vector<std::optional<std::string>>;
  DbResult exec(const std::string& sql, const Params& params = {});  // throws DbError
  // Sends several statements in one round trip (libpq pipeline) and returns their results; the
  // first failure is thrown after the pipeline is drained.
  struct Statement {
    std::string sql;
    Params params;
  };
  std::vector<DbResult> execPipeline(const std::vector<Statement>& statements);  // throws DbError
  bool healthy() const;

 private:
  PGconn* _conn = nullptr;
};

}  // namespace kivelo
