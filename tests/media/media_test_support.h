#pragma once

// Shared set-up of the media tests: the stand-in, a signed-in backend client for a demo member of
// the Sato family with its group and member saved, and small HTTP and file helpers. Header-only.

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"
#include "foundation/core/exception.h"
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/supabase_client.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace kivelo::test {

inline const QString kSato = QStringLiteral("10000000-0000-4000-8000-000000000001");
inline const QString kGreen = QStringLiteral("10000000-0000-4000-8000-000000000002");
inline const QString kAliceInSato = QStringLiteral("20000000-0000-4000-8000-000000000001");
inline const QString kAlice = QStringLiteral("alice@kivelo.test");

// A backend client signed in as a demo account the way a restart restores a session (no session
// when `email` is empty).
struct SignedInClient {
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::unique_ptr<SupabaseClient> client;

    SignedInClient(BackendTestClient& backend, const QString& email) {
        client = std::make_unique<SupabaseClient>(QUrl(backend.env().url), backend.env().anonKey, secrets, opener);
        if (!email.isEmpty()) {
            secrets->values().insert(client->auth().sessionStorageKey(),
                                     QJsonDocument(backend.session(email)).toJson(QJsonDocument::Compact));
        }
        awaitTask(client->initialize());
    }
    SupabaseClient* operator->() const { return client.get(); }
    SupabaseClient* get() const { return client.get(); }
};

// The text form of what `action` throws; empty when it succeeds.
inline QString failureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return Exception::textOf(e);
    }
    return {};
}

// A file of `size` bytes with a repeating pattern, in `dir`.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char('a' + i % 23);
    file.write(bytes);
    return path;
}

// GET of an absolute URL (a signed URL); status and body.
inline std::pair<int, QByteArray> fetch(const QString& url) {
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return {status, body};
}

// A test control of the stand-in (POST with a JSON body, or DELETE).
inline void control(BackendTestClient& backend, const QByteArray& method, const QString& path,
                    const QJsonObject& body = {}) {
    const auto reply = backend.send(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (reply.status < 200 || reply.status >= 300) {
        qWarning("test control %s %s answered %d", method.constData(), qPrintable(path), reply.status);
    }
}

}  // namespace kivelo::test
