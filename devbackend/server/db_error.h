#pragma once

#include <stdexcept>
#include <string>

namespace kivelo {

// A failed statement, with the fields PostgreSQL reports (SQLSTATE, message, detail, hint).
class DbError : public std::runtime_error {
 public:
  DbError(std::string sqlState, const std::string& message, std::string detail, std::string hint);

  const std::string& sqlState() const { return _sqlState; }
  const std::string& detail() const { return _detail; }
  const std::string& hint() const { return _hint; }
  // True when the connection itself broke, so it must not go back to the pool.
  bool connectionLost() const { return _sqlState.empty() || _sqlState.rfind("08", 0) == 0; }

 private:
  std::string _sqlState;
  std::string _detail;
  std::string _hint;
};

}  // namespace kivelo
