#pragma once

// Shared set-up of the chore tests that run against the stand-in: the todo tests' sign-in and SQL
// helpers, the demo chores put back as the seed has them, and the ids of the seeded chore rows.

#include "todos/todo_backend_fixture.h"

#include <QFile>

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
};

} // namespace kivelo::test
