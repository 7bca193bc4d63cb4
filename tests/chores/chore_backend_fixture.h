#pragma once

// Shared set-up of the chore tests that run against the stand-in: the todo tests' sign-in and SQL
// helpers, the demo chores put back as the seed has them, and the ids of the seeded chore rows.

#include "todos/todo_backend_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace kivelo::test {

inline const QString kPochi = QStringLiteral("20000000-0000-4000-8000-000000000004");
inline const QString kGrandma = QStringLiteral("20000000-0000-4000-8000-000000000005");

namespace chores {
inline const QString kCleaning = QStringLiteral("72100000-0000-4000-8000-000000000004");
inline const QString kPets = QStringLiteral("72100000-0000-4000-8000-000000000007");
inline const QString kGardenGreen = QStringLiteral("72100000-0000-4000-8000-000000000011");
inline const QString kVacuumDone = QStringLiteral("72200000-0000-4000-8000-000000000001");
inline const QString kDinnerShared = QStringLiteral("72200000-0000-4000-8000-000000000002");
inline const QString kWaterSkipped = QStringLiteral("72200000-0000-4000-8000-000000000006");
inline const QString kRubbishToday = QStringLiteral("72200000-0000-4000-8000-000000000007");
inline const QString kBathroomToday = QStringLiteral("72200000-0000-4000-8000-000000000008");
inline const QString kGroceriesToday = QStringLiteral("72200000-0000-4000-8000-000000000009");
inline const QString kWindowsOverdue = QStringLiteral("72200000-0000-4000-8000-000000000013");
inline const QString kRakeGreen = QStringLiteral("72200000-0000-4000-8000-000000000021");
inline const QString kRubbishSchedule = QStringLiteral("72400000-0000-4000-8000-000000000001");
inline const QString kFilmReward = QStringLiteral("72600000-0000-4000-8000-000000000001");
inline const QString kIceCreamReward = QStringLiteral("72600000-0000-4000-8000-000000000002");
inline const QString kNoDishesReward = QStringLiteral("72600000-0000-4000-8000-000000000003");
inline const QString kBobsIceCream = QStringLiteral("72700000-0000-4000-8000-000000000001");
} // namespace chores

class ChoreBackendFixture : public TodoBackendFixture {
public:
    using TodoBackendFixture::TodoBackendFixture;

    // Puts the demo chores of both households back as the seed file has them.
    void restoreChoreSeed() {
        sql(QStringLiteral("delete from public.chore_reward_redemptions where group_id in ('%1', '%2');"
                           "delete from public.chore_rewards where group_id in ('%1', '%2');"
                           "delete from public.chore_completion_logs where group_id in ('%1', '%2');"
                           "delete from public.chores where group_id in ('%1', '%2');"
                           "delete from public.chore_schedules where group_id in ('%1', '%2');"
                           "delete from public.chore_presets where group_id in ('%1', '%2');"
                           "delete from public.chore_categories where group_id in ('%1', '%2');")
                .arg(kSatoFamily, kGreenHouse));
        runSeedFile(QStringLiteral("972_seed_chores.sql"));
    }

    // A single value of a query as text.
    QString value(const QString &query) { return sql(query).trimmed(); }

    // A write whose answer is lost once the backend committed it: holdWrite() before the write
    // starts; once it waits at the stand-in, loseHeldAnswer() lets it go with its answer lost (in
    // `blind` mode every read after it fails as well, so the client cannot tell what was stored)
    // and answers whether it got there. Qt sends a request again by itself once when its
    // connection closes unanswered, so that loses its answer too. clearFaults() ends it.
    void holdWrite(const QString &path, const QString &method) {
        faultControl("hold", {{QStringLiteral("path"), path}, {QStringLiteral("method"), method}});
    }
    bool loseHeldAnswer(const QString &path, const QString &method, bool blind) {
        const bool held = QTest::qWaitFor(
            [this] {
                return QJsonDocument::fromJson(backend->send("GET", QStringLiteral("/test/v1/faults/hold")).body)
                           .object()
                           .value(QStringLiteral("waiting"))
                           .toInt() == 1;
            },
            20000);
        faultControl("lose-answer", {{QStringLiteral("path"), path}, {QStringLiteral("method"), method},
                                     {QStringLiteral("count"), 3}});
        if (blind) {
            faultControl("fail-once", {{QStringLiteral("path"), QStringLiteral("/rest/v1/")},
                                       {QStringLiteral("method"), QStringLiteral("GET")},
                                       {QStringLiteral("status"), 500},
                                       {QStringLiteral("count"), 50}});
        }
        faultControl("hold", {}, "DELETE");
        return held;
    }

private:
    void faultControl(const char *name, const QJsonObject &body, const QByteArray &method = "POST") {
        const auto reply = backend->send(method, QStringLiteral("/test/v1/faults/") + QLatin1String(name),
                                         QJsonDocument(body).toJson(QJsonDocument::Compact));
        if (reply.status != 200 && reply.status != 204) qFatal("fault control %s failed: %d", name, reply.status);
    }
};

} // namespace kivelo::test
