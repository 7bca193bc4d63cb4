/*
 * Keeps PostgreSQL's error fields beside the message, which what() returns.
 */
#include "db_error.h"

namespace kivelo {

DbError::DbError(std::string sqlState, const std::string& message, std::string detail, std::string hint)
    : std::runtime_error(message), _sqlState(std::move(sqlState)), _detail(std::move(detail)), _hint(std::move(hint)) {}

}  // namespace kivelo
