#pragma once

// Shared set-up of the tests that run against the stand-in: a backend client signed in as a demo
// account (made the process-wide client), the preferences in a temporary file with the account's
// group and member saved, and SQL as the superuser to reset a feature's demo rows.

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"
#include "data/preferences_service.h"
#include "foundation/constants.h"
#include "foundation/preference_store.h"
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/supabase_client.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

namespace kivelo::test {

class SignedInBackend {
public:
    // Empty `error` when the stand-in is there; the caller skips otherwise.
    explicit SignedInBackend(QString *error) {
        const auto env = BackendTestEnv::fromEnvironment(error);
        if (error->isEmpty()) {
            backend = std::make_unique<BackendTestClient>(env);
            // Analytics events and the release feed go to this run's stand-in, never to whatever
            // listens at the development port.
            Constants::setServiceEndpoints(env.url + QStringLiteral("/mp/collect"),
                                           env.url + QStringLiteral("/releases/appcast.xml"));
        }
    }

    ~SignedInBackend() { SupabaseClient::setInstance(nullptr); }

    // Signs in as `email` and saves `groupId`/`memberId` as the current group and member (an empty
    // text saves nothing).
    void signIn(const QString &email, const QString &groupId, const QString &memberId) {
        SupabaseClient::setInstance(nullptr);
        client.reset();
        freshPreferences();
        auto secrets = std::make_shared<MemorySecretStore>();
        client = std::make_unique<SupabaseClient>(QUrl(backend->env().url), backend->env().anonKey, secrets,
                                                  std::make_shared<FakeUrlOpener>());
        // Restored like a stored session at start-up.
        secrets->values().insert(client->auth().sessionStorageKey(),
                                 QJsonDocument(backend->session(email)).toJson(QJsonDocument::Compact));
        awaitTask(client->initialize());
        SupabaseClient::setInstance(client.get());
        const PreferencesService preferences;
        if (!groupId.isEmpty()) awaitTask(preferences.saveGroupId(groupId));
        if (!memberId.isEmpty()) awaitTask(preferences.saveUserId(memberId));
    }

    // Preferences in a file of their own in a new temporary folder (`dir`), nothing saved yet.
    void freshPreferences() {
        dir = std::make_unique<QTemporaryDir>();
        PreferenceStore::setFilePath(preferenceFile());
    }
    QString preferenceFile() const { return dir->filePath(QStringLiteral("prefs.json")); }

    // Runs SQL as the superuser; fails the test on an error. Without the stand-in the tests skip,
    // but their clean-up still runs: there is nothing to reset then.
    QString sql(const QString &statements) {
        if (!backend) return {};
        QString error;
        const QString out = backend->sql(statements, &error);
        if (!error.isEmpty()) qFatal("SQL failed: %s", qPrintable(error));
        return out;
    }

    // Runs one of the stand-in's seed files again (`960_seed_todos.sql`): a feature puts its demo
    // rows back after deleting them, since other tests and the screenshots rely on them.
    void runSeedFile(const QString &fileName) {
        if (!backend) return;
        QFile seed(qEnvironmentVariable("KIVELO_SOURCE_DIR") + QStringLiteral("/devbackend/sql/") + fileName);
        if (!seed.open(QIODevice::ReadOnly)) qFatal("cannot read the seed file %s", qPrintable(fileName));
        sql(QString::fromUtf8(seed.readAll()));
    }

    std::unique_ptr<BackendTestClient> backend;
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<QTemporaryDir> dir;
};

} // namespace kivelo::test
