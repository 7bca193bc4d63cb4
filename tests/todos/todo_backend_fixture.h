#pragma once

// The todo tests against the stand-in: the signed-in client of every backend test, the demo ids
// the todo tests name, and SQL helpers to reset the demo household's todos.

#include "common/signed_in_backend.h"
#include "common/demo_ids.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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
// The seed's newest todo of the Sato family ("Return library books").
inline const QString kLibraryBooks = QStringLiteral("62000000-0000-4000-8000-000000000005");

class TodoBackendFixture : public SignedInBackend {
public:
    using SignedInBackend::SignedInBackend;

    // The next request to `path` with `method` answers `status` (the stand-in's fault control).
    void failOnce(const QString &path, const QString &method, int status = 500) {
        const QJsonObject body{{QStringLiteral("path"), path}, {QStringLiteral("method"), method},
                               {QStringLiteral("status"), status}};
        const auto reply =
            backend->send("POST", QStringLiteral("/test/v1/faults/fail-once"), QJsonDocument(body).toJson());
        if (reply.status != 200 && reply.status != 204) qFatal("fault control failed: %d", reply.status);
    }
    void clearFaults() { backend->send("DELETE", QStringLiteral("/test/v1/faults")); }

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
        runSeedFile(QStringLiteral("960_seed_todos.sql"));
    }

    // A large household for the benchmarks, signed in as Alice: the seed's todos plus `count` todos
    // "Bench todo n" by Alice, every third with a due date, every fourth in a category, every fifth
    // with three sub-tasks, every seventh assigned to Bob, every tenth completed. Written with the
    // triggers off (the completion time set as the backend sets it): the benchmarks' larger scales
    // hold more todos than the stand-in lets one household store, as a backend without its bounds may.
    void fillBenchHousehold(int count) {
        signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        restoreSeed();
        sql(QStringLiteral(
                "set session_replication_role = replica;"
                "insert into public.todos (id, title, group_id, created_user_id, category_id, due_date, completed, "
                "completed_at, created_at, updated_at) select gen_random_uuid(), 'Bench todo ' || n, '%1', '%2', "
                "case when n % 4 = 0 then '61000000-0000-4000-8000-000000000001'::uuid end, "
                "case when n % 3 = 0 then private.household_now() + (n - 1000) * interval '1 hour' end, n % 10 = 0, "
                "case when n % 10 = 0 then now() end, "
                "now() - n * interval '1 minute', now() from generate_series(1, %3) n;"
                "insert into public.todo_subtasks (id, todo_id, title, sort_order) select gen_random_uuid(), t.id, "
                "'Step ' || s, s from public.todos t, generate_series(0, 2) s where t.title like 'Bench todo %' "
                "and (substring(t.title from 12)::int) % 5 = 0;"
                "insert into public.todo_assignees (todo_id, user_id) select id, '%4' from public.todos where title "
                "like 'Bench todo %' and (substring(title from 12)::int) % 7 = 0;"
                "set session_replication_role = origin;"
                "analyze;")
                .arg(kSatoFamily, kAlice)
                .arg(count)
                .arg(kBob));
    }

};

} // namespace kivelo::test
