/*
 * Turns a service failure into a JSON response, with the body laid out to suit the service that
 * answers.
 */
#include "service_error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kivelo {

ServiceError::ServiceError(int status, std::string code, const std::string& message)
    : std::runtime_error(message), _status(status), _code(std::move(code)) {}

void ServiceError::send(Shape shape, httplib::Response& res) const {
  const QString code = QString::fromStdString(_code);
  const QString message = QString::fromStdString(what());
  QJsonObject body;
  switch (shape) {
    case Shape::Auth:
      // Here "code" is the numeric HTTP status and the text code goes into "error_code"; the
      // versioned shape below puts the text code into "code".
      body = QJsonObject{{"code", _status}, {"error_code", code}, {"msg", message}};
      break;
    case Shape::AuthVersioned:
      body = QJsonObject{{"code", code}, {"message", message}};
      break;
    case Shape::Storage:
      // The status is written as a string. A 404 gives "404" in the body under HTTP status 400,
      // while a 500 stays 500 in both.
      body = QJsonObject{{"statusCode", QString::number(_status)}, {"error", code}, {"message", message}};
      break;
    case Shape::Worker:
      body = QJsonObject{{"error", message}, {"code", code}};
      break;
  }
  // The hosted storage answers every client error with 400 and keeps the real code in the body.
  res.status = shape == Shape::Storage && _status < 500 ? 400 : _status;
  res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

}  // namespace kivelo
