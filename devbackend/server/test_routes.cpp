// Helpers for automated tests only; installed when the stand-in runs in test mode.
#include <QJsonDocument>
#include <QJsonObject>

#include "api_error.h"
#include "context.h"
#include "request_transaction.h"
#include "route_registry.h"
#include "session_issuer.h"

namespace kivelo {

namespace {

// POST /test/v1/session {"email": "..."}: a signed-in session for an existing account, as the
// token endpoint would answer after a browser sign-in.
void postSession(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  QJsonParseError parseError{};
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &parseError);
  const QString email = doc.isObject() ? doc.object().value("email").toString() : QString();
  if (parseError.error != QJsonParseError::NoError || email.isEmpty()) {
    throw ApiError(400, "validation_failed", "Body must be {\"email\": \"...\"}");
  }
  RequestTransaction tx(ctx.db(), RequestAuth::service());
  const auto rows = tx.exec("select id::text, email from auth.users where lower(email) = lower($1)",
                            {email.toStdString()});
  tx.commit();
  if (rows.rows() != 1) throw ApiError(404, "user_not_found", "No account with this e-mail");
  const auto session =
      SessionIssuer::issue(ctx.jwt(), rows.text(0, 0), rows.text(0, 1), "test-" + SessionIssuer::randomToken());
  res.set_content(QJsonDocument(session).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

void registerTestRoutes(httplib::Server& server, Context& ctx) {
  if (!ctx.settings().testMode) return;
  server.Post("/test/v1/session",
              guarded([&ctx](const httplib::Request& req, httplib::Response& res) { postSession(ctx, req, res); }));
}

const RouteRegistration kTestRoutes("test", &registerTestRoutes);

}  // namespace

}  // namespace kivelo
