#pragma once

#include <libpq-fe.h>

#include <string>
#include <string_view>

namespace kivelo {

// Owns one libpq result; values are read as text.
class DbResult {
 public:
  DbResult() = default;
  explicit DbResult(PGresult* result) : _result(result) {}
  DbResult(DbResult&& other) noexcept : _result(other._result) { other._result = nullptr; }
  DbResult& operator=(DbResult&& other) noexcept;
  DbResult(const DbResult&) = delete;
  DbResult& operator=(const DbResult&) = delete;
  ~DbResult();

  int rows() const;
  int columns() const;
  bool isNull(int row, int column) const;
  std::string text(int row, int column) const;
  // The value where libpq holds it: valid while this result lives.
  std::string_view view(int row, int column) const;
  std::string columnName(int column) const;
  long long affectedRows() const;  // rows an INSERT/UPDATE/DELETE touched

 private:
  PGresult* _result = nullptr;
};

}  // namespace kivelo
