/*
 * Reads cells out of one PGresult and clears it exactly once. Without a result the counts are 0,
 * but text, view and columnName need one, and indexes within range.
 */
#include "db_result.h"

namespace kivelo {

DbResult& DbResult::operator=(DbResult&& other) noexcept {
  if (this != &other) {
    if (_result != nullptr) PQclear(_result);
    _result = other._result;
    other._result = nullptr;
  }
  return *this;
}

DbResult::~DbResult() {
  if (_result != nullptr) PQclear(_result);
}

int DbResult::rows() const {
  return _result == nullptr ? 0 : PQntuples(_result);
}
int DbResult::columns() const {
  return _result == nullptr ? 0 : PQnfields(_result);
}
bool DbResult::isNull(int row, int column) const {
  return PQgetisnull(_result, row, column) != 0;
}

// SQL NULL reads as an empty string here; only isNull tells the two apart.
std::string DbResult::text(int row, int column) const {
  return std::string(PQgetvalue(_result, row, column),
                     static_cast<std::size_t>(PQgetlength(_result, row, column)));
}

std::string_view DbResult::view(int row, int column) const {
  return {PQgetvalue(_result, row, column), static_cast<std::size_t>(PQgetlength(_result, row, column))};
}

std::string DbResult::columnName(int column) const {
  return PQfname(_result, column);
}

long long DbResult::affectedRows() const {
  if (_result == nullptr) return 0;
  const char* text = PQcmdTuples(_result);
  // Commands without a row count, such as CREATE TABLE, give an empty string, on which stoll would
  // throw.
  return text == nullptr || *text == '\0' ? 0 : std::stoll(text);
}

}  // namespace kivelo
