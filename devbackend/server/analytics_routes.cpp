// Stands in for the analytics collection endpoint (Measurement Protocol): accepts events and, in
// test mode, keeps what it received so tests can read it through /test/v1/analytics.
#include <QJsonDocument>
#include <QJsonObject>

#include "api_error.h"
#include "context.h"
#include "route_registry.h"
#include "test_controls.h"

namespace kivelo {

namespace {

void capture(const Context& ctx, const httplib::Request& req) {
  if (!ctx.settings().testMode) return;
  QJsonParseError error{};
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
  QJsonObject request{{"path", QString::fromStdString(req.path)},
                      {"measurement_id", QString::fromStdString(req.get_param_value("measurement_id"))},
                      {"api_secret", QString::fromStdString(req.get_param_value("api_secret"))},
                      {"contentType", QString::fromStdString(req.get_header_value("Content-Type"))}};
  if (error.error == QJsonParseError::NoError && doc.isObject()) {
    request.insert("body", doc.object());
  } else {
    request.insert("rawBody", QString::fromStdString(req.body));
  }
  TestControls::shared().captureAnalytics(request);
}

void registerAnalyticsRoutes(httplib::Server& server, Context& ctx) {
  server.Post("/mp/collect", guarded([&ctx](const httplib::Request& req, httplib::Response& res) {
                capture(ctx, req);
                res.status = 204;
              }));
  // The validation endpoint answers with its (here always empty) findings.
  server.Post("/debug/mp/collect", guarded([&ctx](const httplib::Request& req, httplib::Response& res) {
                capture(ctx, req);
                res.set_content(R"({"validationMessages":[]})", "application/json");
              }));
}

const RouteRegistration kAnalyticsRoutes("analytics", &registerAnalyticsRoutes);

}  // namespace

}  // namespace kivelo
