#pragma once

// Shared set-up of the todo tests that run against the stand-in: a backend client signed in as a
// demo account (made the process-wide client), the preferences in a temporary file with the
// account's group and member saved, and SQL helpers to reset the demo household's todos.

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"
#include "common/demo_ids.h"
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

namespace kivelo::test {

// The demo ids under the names the todo tests use.
inline const QString &kSatoFamily = demo::kSato;
inline const QString &kGreenHouse = demo::kGreen;
inline const QString &kAlice = demo::kAliceInSato;
inline const QString &kBob = demo::kBobInSato;
inline const QString &kHana = demo::kHanaInSato;
inline const QString &kCarol = demo::kCarolInGreen;

class TodoBackendFixture {
public:
    // Empty `error` when the stand-in is there; the caller skips otherwise.
    explicit TodoBackendFixture(QString *error) {
        const auto env = BackendTestEnv::fromEnvironment(error);
        if (!error->isEmpty()) {
            return;
        }
        backend = std::make_unique<BackendTestClient>(env);
    }

    ~TodoBackendFixture() { SupabaseClient::setInstance(nullptr); }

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
        // Restored like a stored session at start-up.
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

    // Removes every todo and category of the Sato family (the seed's included) so a test starts
    // from a known, empty household.
    void clearSatoTodos() {
        sql(QStringLiteral("delete from public.todos where group_id = '%1';"
                           "delete from public.todo_categories where group_id = '%1';")
                .arg(kSatoFamily));
    }

    // Puts the demo todos back as the seed file has them (other tests and the screenshots rely on
    // them).
    void restoreSeed() {
        sql(QStringLiteral("delete from public.todos where group_id in ('%1', '%2');"
                           "delete from public.todo_categories where group_id in ('%1', '%2');")
                .arg(kSatoFamily, kGreenHouse));
        QFile seed(qEnvironmentVariable("KIVELO_SOURCE_DIR") + QStringLiteral("/devbackend/sql/960_seed_todos.sql"));
        if (!seed.open(QIODevice::ReadOnly)) qFatal("cannot read the todo seed");
        sql(QString::fromUtf8(seed.readAll()));
    }

    // A large household for the benchmarks, signed in as Alice: the seed's todos plus `count` todos
    // "Bench todo n" by Alice, every third with a due date, every fourth in a category, every fifth
    // with three sub-tasks, every seventh assigned to Bob, every tenth completed.
    void fillBenchHousehold(int count) {
        signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        restoreSeed();
        sql(QStringLiteral(
                "insert into public.todos (id, title, group_id, created_user_id, category_id, due_date, completed, "
                "created_at, updated_at) select gen_random_uuid(), 'Bench todo ' || n, '%1', '%2', "
                "case when n % 4 = 0 then '61000000-0000-4000-8000-000000000001'::uuid end, "
                "case when n % 3 = 0 then localtimestamp + (n - 1000) * interval '1 hour' end, n % 10 = 0, "
                "now() - n * interval '1 minute', now() from generate_series(1, %3) n;"
                "insert into public.todo_subtasks (id, todo_id, title, sort_order) select gen_random_uuid(), t.id, "
                "'Step ' || s, s from public.todos t, generate_series(0, 2) s where t.title like 'Bench todo %' "
                "and (substring(t.title from 12)::int) % 5 = 0;"
                "insert into public.todo_assignees (todo_id, user_id) select id, '%4' from public.todos where title "
                "like 'Bench todo %' and (substring(title from 12)::int) % 7 = 0;"
                "analyze;")
                .arg(kSatoFamily, kAlice)
                .arg(count)
                .arg(kBob));
    }

    std::unique_ptr<BackendTestClient> backend;
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<QTemporaryDir> dir;
};

} // namespace kivelo::test
