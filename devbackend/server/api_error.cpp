#include "api_error.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "db_error.h"
#include "test_controls.h"

namespace kivelo {

namespace {

QJsonValue textOrNull(const std::optional<std::string>& value) {
  return value ? QJsonValue(QString::fromStdString(*value)) : QJsonValue(QJsonValue::Null);
}

std::optional<std::string> nonEmpty(const std::string& value) {
  return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

int statusForSqlState(const std::string& state, bool signedIn) {
  if (state == "42501") return signedIn ? 403 : 401;     // insufficient privilege / RLS
  if (state == "23505" || state == "23503") return 409;  // unique / foreign key
  if (state == "42883" || state == "42P01") return 404;  // undefined function / table
  if (state == "25006") return 405;                      // read-only transaction
  if (state == "40001" || state == "40P01") return 409;  // serialization / deadlock
  if (state == "53300" || state.rfind("08", 0) == 0) return 503;
  if (state == "P0001") return 400;  // raise exception
  const std::string cls = state.substr(0, 2);
  if (cls == "22" || cls == "23" || cls == "42" || cls == "2F" || cls == "P0") return 400;
  return 500;
}

}  // namespace

ApiError::ApiError(int status, std::string code, const std::string& message,
                   std::optional<std::string> details, std::optional<std::string> hint)
    : std::runtime_error(message),
      _status(status),
      _code(std::move(code)),
      _details(std::move(details)),
      _hint(std::move(hint)) {}

std::optional<ApiError> injectedFailureFor(const httplib::Request& req) {
  const auto status = TestControls::shared().takeHeld(&req);
  if (!status) return std::nullopt;
  return ApiError(*status, "injected", "Injected failure");
}

ApiError ApiError::fromDb(const DbError& error, bool signedIn) {
  return ApiError(statusForSqlState(error.sqlState(), signedIn), error.sqlState(), error.what(),
                  nonEmpty(error.detail()), nonEmpty(error.hint()));
}

std::string ApiError::body() const {
  QJsonObject object{{"code", QString::fromStdString(_code)},
                     {"message", QString::fromStdString(what())},
                     {"details", textOrNull(_details)},
                     {"hint", textOrNull(_hint)}};
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

void ApiError::send(httplib::Response& res) const {
  res.status = _status;
  res.set_content(body(), "application/json; charset=utf-8");
}

}  // namespace kivelo
