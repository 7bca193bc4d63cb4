#pragma once

// Small synchronous HTTP and SQL helpers for backend tests (needs a Q(Core)Application, which
// QTEST_MAIN / QTEST_GUILESS_MAIN provide). Header-only.
//
//   BackendTestClient client(env);
//   const QString token = client.accessToken("alice@kivelo.test");
//   auto reply = client.rest("GET", "/rest/v1/groups?select=id", token);
//   QCOMPARE(reply.status, 200);
//   QString error;
//   client.sql("update public.users set name = 'x' where id = '...'", &error);

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include "common/backend_test_env.h"

namespace kivelo {

class BackendTestClient {
 public:
  struct Reply {
    int status = 0;  // 0: no answer (network error or timeout)
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString networkError;

    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    QByteArray header(const QByteArray& name) const {
      for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
      }
      return {};
    }
  };
  using Headers = QList<QPair<QByteArray, QByteArray>>;

  explicit BackendTestClient(BackendTestEnv env) : _env(std::move(env)) {}

  const BackendTestEnv& env() const { return _env; }

  // Any request to the stand-in; `path` starts with "/" and may carry a query.
  Reply send(const QByteArray& method, const QString& path, const QByteArray& body = {},
             const Headers& headers = {}, int timeoutMs = 15000) {
    QNetworkRequest request(QUrl(_env.url + path, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto& h : headers) request.setRawHeader(h.first, h.second);
    QNetworkReply* reply = _nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished()) loop.exec();
    Reply out;
    if (!reply->isFinished()) {
      reply->abort();
      out.networkError = QStringLiteral("timeout");
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.headers = reply->rawHeaderPairs();
    if (reply->error() != QNetworkReply::NoError && out.status == 0) out.networkError = reply->errorString();
    reply->deleteLater();
    return out;
  }

  // A REST call as a signed-in account (`accessToken`) or, with an empty token, anonymously.
  Reply rest(const QByteArray& method, const QString& path, const QString& accessToken = {},
             const QByteArray& body = {}, Headers headers = {}) {
    headers.prepend({"apikey", _env.anonKey.toUtf8()});
    if (!accessToken.isEmpty()) headers.prepend({"Authorization", "Bearer " + accessToken.toUtf8()});
    return send(method, path, body, headers);
  }

  // The stand-in answers every request 503 until `answerAgain()` (test mode): an outage longer
  // than any retry. Both give the control's status (204).
  int failEveryAnswer() {
    const QJsonObject all{{"path", "/"}, {"status", 503}, {"count", 1000000}};
    return send("POST", QStringLiteral("/test/v1/faults/fail-once"),
                QJsonDocument(all).toJson(QJsonDocument::Compact))
        .status;
  }
  int answerAgain() { return send("DELETE", QStringLiteral("/test/v1/faults")).status; }

  // A REST call with the service key: bypasses row-level security, for set-up and checks.
  Reply service(const QByteArray& method, const QString& path, const QByteArray& body = {},
                Headers headers = {}) {
    headers.prepend({"apikey", _env.serviceKey.toUtf8()});
    headers.prepend({"Authorization", "Bearer " + _env.serviceKey.toUtf8()});
    return send(method, path, body, headers);
  }

  // The session the auth service would hand out after a sign-in of this demo account; empty
  // object on failure.
  QJsonObject session(const QString& email) {
    const auto reply =
        send("POST", QStringLiteral("/test/v1/session"),
             QJsonDocument(QJsonObject{{QStringLiteral("email"), email}}).toJson(QJsonDocument::Compact));
    return reply.status == 200 ? reply.json().object() : QJsonObject{};
  }

  QString accessToken(const QString& email) {
    return session(email).value(QStringLiteral("access_token")).toString();
  }

  // Runs SQL as the database superuser through psql; returns its output (unaligned, tuples only).
  QString sql(const QString& statements, QString* error = nullptr) {
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {_env.pgUri, QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), statements});
    const bool finished = psql.waitForFinished(30000);
    const QString out = QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
    if (error != nullptr) {
      *error = finished && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0
                   ? QString()
                   : QStringLiteral("psql failed: ") + QString::fromUtf8(psql.readAllStandardError());
    }
    return out;
  }

 private:
  BackendTestEnv _env;
  QNetworkAccessManager _nam;
};

}  // namespace kivelo
