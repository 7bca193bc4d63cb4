#pragma once

// The local backend stand-in as scripts/test starts it: its URLs and keys from the environment.
// Header-only; use it from a backend-labelled test:
//
//   QString error;
//   const auto env = BackendTestEnv::fromEnvironment(&error);
//   QVERIFY2(error.isEmpty(), qPrintable(error));

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kivelo {

class BackendTestEnv {
 public:
  QString url;             // KIVELO_BACKEND_URL, e.g. http://127.0.0.1:40123
  QString anonKey;         // KIVELO_BACKEND_ANON_KEY
  QString serviceKey;      // KIVELO_BACKEND_SERVICE_KEY: bypasses row-level security (set-up only)
  QString pgUri;           // KIVELO_BACKEND_PG_URI: superuser connection for set-up SQL
  QString jwtSecret;       // KIVELO_BACKEND_JWT_SECRET
  QString mediaWorkerUrl;  // KIVELO_MEDIA_WORKER_URL
  bool testMode = false;   // KIVELO_BACKEND_TEST_MODE=1: /test/v1/ helpers are on

  // Fails (non-empty `error`) naming every missing variable; it never skips silently.
  static BackendTestEnv fromEnvironment(QString* error) {
    const auto sys = QProcessEnvironment::systemEnvironment();
    BackendTestEnv env;
    QStringList missing;
    auto take = [&](const char* name, QString& out) {
      out = sys.value(QString::fromLatin1(name));
      if (out.isEmpty()) missing << QString::fromLatin1(name);
    };
    take("KIVELO_BACKEND_URL", env.url);
    take("KIVELO_BACKEND_ANON_KEY", env.anonKey);
    take("KIVELO_BACKEND_SERVICE_KEY", env.serviceKey);
    take("KIVELO_BACKEND_PG_URI", env.pgUri);
    take("KIVELO_BACKEND_JWT_SECRET", env.jwtSecret);
    take("KIVELO_MEDIA_WORKER_URL", env.mediaWorkerUrl);
    env.testMode = sys.value(QStringLiteral("KIVELO_BACKEND_TEST_MODE")) == QLatin1String("1");
    if (error != nullptr) {
      error->clear();
      if (!missing.isEmpty()) {
        *error = QStringLiteral("backend test without the stand-in: %1 not set (run scripts/test, or "
                                "scripts/backend start --test and source build/devbackend.env)")
                     .arg(missing.join(QStringLiteral(", ")));
      } else if (!env.testMode) {
        *error = QStringLiteral("the stand-in is not in test mode (KIVELO_BACKEND_TEST_MODE=1)");
      }
    }
    return env;
  }
};

}  // namespace kivelo
