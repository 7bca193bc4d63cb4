#pragma once

// Shared set-up of the calendar tests that run against the stand-in: a backend client signed in as
// a demo account (made the process-wide client), preferences in a temporary file with the account's
// group and member saved, and SQL helpers.

#include "calendar_fixture_ids.h"
#include "common/backend_test_client.h"
#include "common/backend_test_env.h"
#include "data/preferences_service.h"
#include "foundation/preference_store.h"
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/supabase_client.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

namespace kivelo::test::calendar {

class CalendarBackendFixture {
public:
    // Empty `error` when the stand-in is there; the caller skips otherwise.
    explicit CalendarBackendFixture(QString *error) {
        const auto env = BackendTestEnv::fromEnvironment(error);
        if (!error->isEmpty()) return;
        backend = std::make_unique<BackendTestClient>(env);
    }

    ~CalendarBackendFixture() { SupabaseClient::setInstance(nullptr); }

    // Signs in as `email` and saves `groupId`/`memberId` as the current group and member (an empty
    // text saves nothing).
    void signIn(const QString &email, const QString &groupId, const QString &memberId) {
        SupabaseClient::setInstance(nullptr);
        client.reset();
        dir = std::make_unique<QTemporaryDir>();
        PreferenceStore::setFilePath(dir->filePath(QStringLiteral("prefs.json")));
        auto secrets = std::make_shared<MemorySecretStore>();
        client = std::make_unique<SupabaseClient>(QUrl(backend->env().url), backend->env().anonKey, secrets,
                                                  std::make_shared<FakeUrlOpener>());
        secrets->values().insert(client->auth().sessionStorageKey(),
                                 QJsonDocument(backend->session(email)).toJson(QJsonDocument::Compact));
        awaitTask(client->initialize());
        SupabaseClient::setInstance(client.get());
        const PreferencesService preferences;
        if (!groupId.isEmpty()) awaitTask(preferences.saveGroupId(groupId));
        if (!memberId.isEmpty()) awaitTask(preferences.saveUserId(memberId));
    }

    // Runs SQL as the superuser; fails the test on an error.
    QString sql(const QString &statements) {
        QString error;
        const QString out = backend->sql(statements, &error);
        if (!error.isEmpty()) qFatal("SQL failed: %s", qPrintable(error));
        return out;
    }

    // Puts the demo calendar back as the seed file has them (other tests and the demo rely on it).
    void restoreSeed() {
        sql(QStringLiteral("delete from public.events where group_id in ('%1', '%2');"
                           "delete from public.event_colors where group_id in ('%1', '%2');"
                           "delete from public.holidays;")
                .arg(kSatoGroup, kGreenGroup));
        QFile seed(qEnvironmentVariable("KIVELO_SOURCE_DIR") +
                   QStringLiteral("/devbackend/sql/970_seed_calendar.sql"));
        if (!seed.open(QIODevice::ReadOnly)) qFatal("cannot read the calendar seed");
        sql(QString::fromUtf8(seed.readAll()));
    }

    std::unique_ptr<BackendTestClient> backend;
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<QTemporaryDir> dir;
};

} // namespace kivelo::test::calendar
