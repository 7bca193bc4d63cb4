// Test mode only: lets tests inject faults and delays, read the captured analytics requests, set
// the release feed's versions and shorten code and token lifetimes and the gateway's deadlines.
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <thread>

#include "api_error.h"
#include "context.h"
#include "gateway_server.h"
#include "route_registry.h"
#include "test_controls.h"

namespace kivelo {

namespace {

QJsonObject body(const httplib::Request& req) {
  const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body));
  if (!doc.isObject()) throw ApiError(400, "validation_failed", "Body must be a JSON object");
  return doc.object();
}

int intIn(const QJsonObject& object, const char* name, int min, int max) {
  const QJsonValue value = object.value(name);
  const double number = value.toDouble(min - 1.0);
  if (!value.isDouble() || number < min || number > max || number != static_cast<int>(number)) {
    throw ApiError(400, "validation_failed",
                   std::string(name) + " must be a whole number from " + std::to_string(min) + " to " +
                       std::to_string(max));
  }
  return static_cast<int>(number);
}

std::string textIn(const QJsonObject& object, const char* name) {
  const std::string text = object.value(name).toString().toStdString();
  if (text.empty() || text.size() > 64)
    throw ApiError(400, "validation_failed", std::string(name) + " must be a short text");
  return text;
}

ApiError injectedFailure(int status) {
  return ApiError(status, "injected", "Injected failure");
}

void noContent(httplib::Response& res) {
  res.status = 204;
}

// Whether the answer this worker is writing now is to be lost (set once the request is admitted).
thread_local bool loseThisAnswer = false;

// The request was handled and its writes committed; its answer goes to nginx as an empty one that
// redirects it to its internal /test-lost-answer location, which closes the caller's connection
// without a byte (scripts/backend). That is what a caller sees when its link drops, or a front
// server goes away, after the backend committed: no status, no body it could take for an answer.
void loseAnswer(const httplib::Request&, httplib::Response& res) {
  if (!loseThisAnswer) return;
  loseThisAnswer = false;
  httplib::Headers kept;
  for (const char* name : {"Connection", "Keep-Alive"}) {
    if (res.has_header(name)) kept.emplace(name, res.get_header_value(name));
  }
  res.headers = std::move(kept);
  res.status = 200;
  res.body.clear();
  res.content_length_ = 0;
  res.content_provider_ = nullptr;
  res.set_header("Content-Length", "0");
  res.set_header("X-Accel-Redirect", "/test-lost-answer");
}

void registerTestControlRoutes(httplib::Server& server, Context& ctx) {
  if (!ctx.settings().testMode) return;
  auto& controls = TestControls::shared();

  // Injected delays and one-time failures apply to every route but these, once a request has its
  // slot (a delayed request holds it as a slow one would).
  const auto inject = [&controls](const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/test/v1/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
    controls.waitWhileHeld(req.method, req.path);
    loseThisAnswer = false;
    if (const int ms = controls.delayFor(req.path); ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const auto status = controls.takeFailure(req.method, req.path);
    loseThisAnswer = !status && controls.takeLostAnswer(req.method, req.path);
    // With a body still unread the answer waits for the handler: the library reads the body
    // first, so the next request on the connection starts where it should.
    const bool hasBody =
        req.get_header_value<uint64_t>("Content-Length") > 0 || req.has_header("Transfer-Encoding");
    controls.hold(&req, hasBody ? status : std::nullopt);
    if (status && !hasBody) {
      injectedFailure(*status).send(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  };
  if (auto* gateway = dynamic_cast<GatewayServer*>(&server)) {
    gateway->setAdmittedHandler(inject);
    gateway->setAnsweredHandler(loseAnswer);
  } else {
    server.set_pre_routing_handler(inject);
    server.set_post_routing_handler(loseAnswer);
  }

  // {"count": N, "status": 502|503|504|…}: the next N media part uploads answer that status.
  server.Post("/test/v1/faults/parts",
              guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                const auto b = body(req);
                controls.failNextParts(intIn(b, "count", 0, 1000), intIn(b, "status", 400, 599));
                noContent(res);
              }));
  // {"ms": N, "path": "/api/upload/multipart/part"}: answers under that path prefix wait N ms.
  server.Post("/test/v1/faults/delay",
              guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                const auto b = body(req);
                controls.setDelay(intIn(b, "ms", 0, 600000), b.value("path").toString().toStdString());
                noContent(res);
              }));
  // {"path": prefix, "status": N, "method": "POST"?, "count": C?}: the next matching request (the
  // next C of them) answers N.
  server.Post("/test/v1/faults/fail-once",
              guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                const auto b = body(req);
                controls.failOnce(b.value("method").toString().toUpper().toStdString(), textIn(b, "path"),
                                  intIn(b, "status", 400, 599),
                                  b.contains("count") ? intIn(b, "count", 1, 1000000) : 1);
                noContent(res);
              }));
  // {"path": prefix, "method": "POST"?, "count": C?}: the next matching request (the next C of
  // them) is handled, its writes committed, and its answer lost: the connection closes unanswered.
  server.Post("/test/v1/faults/lose-answer",
              guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                const auto b = body(req);
                controls.loseAnswers(b.value("method").toString().toUpper().toStdString(), textIn(b, "path"),
                                     b.contains("count") ? intIn(b, "count", 1, 1000000) : 1);
                noContent(res);
              }));
  // {"path": prefix, "method": "GET"?}: matching requests wait until DELETE /test/v1/faults/hold
  // (or /test/v1/faults), at most a minute; GET answers {"waiting": N}, the requests waiting now.
  server.Post("/test/v1/faults/hold", guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                const auto b = body(req);
                controls.holdAnswers(b.value("method").toString().toUpper().toStdString(), textIn(b, "path"));
                noContent(res);
              }));
  server.Get("/test/v1/faults/hold", [&controls](const httplib::Request&, httplib::Response& res) {
    const QJsonObject answer{{"waiting", controls.heldCount()}};
    res.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(), "application/json");
  });
  server.Delete("/test/v1/faults/hold", [&controls](const httplib::Request&, httplib::Response& res) {
    controls.releaseAnswers();
    noContent(res);
  });
  server.Delete("/test/v1/faults", [&controls](const httplib::Request&, httplib::Response& res) {
    controls.clearFaults();
    noContent(res);
  });

  server.Get("/test/v1/analytics", [&controls](const httplib::Request&, httplib::Response& res) {
    const QJsonObject answer{{"requests", controls.analytics()}};
    res.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(), "application/json");
  });
  server.Delete("/test/v1/analytics", [&controls](const httplib::Request&, httplib::Response& res) {
    controls.clearAnalytics();
    noContent(res);
  });

  // {"version": "2.0.0", "otherVersion": "2.1.0"?}: the Windows item's and the other item's versions.
  server.Post("/test/v1/release", guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                const auto b = body(req);
                TestControls::ReleaseVersions versions;
                versions.windows = textIn(b, "version");
                versions.other = b.contains("otherVersion") ? textIn(b, "otherVersion") : versions.windows;
                controls.setReleaseVersions(versions);
                noContent(res);
              }));

  // {"feed": "<rss ...>"}: serve this document as the release feed; "" goes back to the generated one.
  server.Post("/test/v1/release/feed", guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                controls.setReleaseFeed(body(req).value("feed").toString().toStdString());
                noContent(res);
              }));

  // {"name": "a.bin", "content": "<base64>", "cutAfter": N?}: serve a file under /releases/files/.
  server.Post("/test/v1/release/file", guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                const auto b = body(req);
                const std::string name = textIn(b, "name");
                if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") !=
                        std::string::npos)
                  throw ApiError(400, "invalid_name", "file names are letters, digits, '.', '_' and '-'");
                TestControls::ReleaseFile file;
                file.content = QByteArray::fromBase64(b.value("content").toString().toLatin1()).toStdString();
                if (b.contains("cutAfter")) file.cutAfter = std::size_t(intIn(b, "cutAfter", 0, 1 << 30));
                controls.setReleaseFile(name, std::move(file));
                noContent(res);
              }));

  // {"accessTokenSeconds": N?, "authCodeSeconds": M?, "refreshReuseSeconds": R?}
  server.Post("/test/v1/auth/lifetimes",
              guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                const auto b = body(req);
                std::optional<int> access;
                std::optional<int> code;
                if (b.contains("accessTokenSeconds")) access = intIn(b, "accessTokenSeconds", 1, 86400);
                if (b.contains("authCodeSeconds")) code = intIn(b, "authCodeSeconds", 0, 3600);
                std::optional<int> reuse;
                if (b.contains("refreshReuseSeconds")) reuse = intIn(b, "refreshReuseSeconds", 0, 3600);
                controls.setLifetimes(access, code, reuse);
                noContent(res);
              }));

  // {"statementTimeoutMs": N}: how long one statement of a request may run.
  server.Post("/test/v1/database", guarded([&controls](const httplib::Request& req, httplib::Response& res) {
                controls.setStatementTimeoutMs(intIn(body(req), "statementTimeoutMs", 1, 600000));
                noContent(res);
              }));

  // {"partSize": bytes}: the part size the media worker asks for.
  server.Post(
      "/test/v1/media", guarded([&controls](const httplib::Request& req, httplib::Response& res) {
        controls.setPartSize(static_cast<std::size_t>(intIn(body(req), "partSize", 1, 100 * 1024 * 1024)));
        noContent(res);
      }));
}

const RouteRegistration kTestControlRoutes("test-controls", &registerTestControlRoutes);

}  // namespace

}  // namespace kivelo
