#include "api_error.h"

#include <cctype>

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

// The hosted REST layer's table (PostgREST): a class of SQLSTATEs answers one status, anything
// not listed 400. A deliberate refusal raised by a function (`raise exception`, P0001) is a client
// error there too; only failures of the database itself answer 5xx.
int statusForSqlState(const std::string& state, bool signedIn) {
  if (state == "42501") return signedIn ? 403 : 401;     // insufficient privilege / RLS
  if (state == "23505" || state == "23503") return 409;  // unique / foreign key
  if (state == "42883" || state == "42P01") return 404;  // undefined function / table
  if (state == "25006") return 405;                      // read-only transaction
  if (state == "P0001") return 400;                      // raise exception
  if (state == "53400") return 500;                      // configuration limit exceeded
  // PT + three digits: the status a function asked for.
  if (state.size() == 5 && state.rfind("PT", 0) == 0 && std::isdigit(static_cast<unsigned char>(state[2])) &&
      std::isdigit(static_cast<unsigned char>(state[3])) && std::isdigit(static_cast<unsigned char>(state[4]))) {
    const int status = std::stoi(state.substr(2));
    if (status >= 100 && status <= 599) return status;
  }
  const std::string cls = state.substr(0, 2);
  if (cls == "08" || cls == "53") return 503;
  if (cls == "0L" || cls == "0P" || cls == "28") return 403;
  for (const char* serverSide : {"09", "25", "2D", "38", "39", "3B", "40", "54", "55", "57", "58", "F0", "HV",
                                 "P0", "XX"}) {
    if (cls == serverSide) return 500;
  }
  return 400;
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
