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
      body = QJsonObject{{"code", _status}, {"error_code", code}, {"msg", message}};
      break;
    case Shape::Storage:
      body = QJsonObject{{"statusCode", QString::number(_status)}, {"error", code}, {"message", message}};
      break;
    case Shape::Worker:
      body = QJsonObject{{"error", message}, {"code", code}};
      break;
  }
  res.status = _status;
  res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

}  // namespace kivelo
