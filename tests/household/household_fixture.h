#pragma once

// The household tests against the stand-in: the todo tests' sign-in fixture, the household seed put
// back on demand, and the demo ids of the household seed.

#include "todos/todo_backend_fixture.h"

namespace kivelo::test::household {

inline const QString kFood = QStringLiteral("71000000-0000-4000-8000-000000000001");
inline const QString kRent = QStringLiteral("71000000-0000-4000-8000-000000000004");
inline const QString kOther = QStringLiteral("71000000-0000-4000-8000-000000000008");
inline const QString kBooks = QStringLiteral("71000000-0000-4000-8000-000000000021");
inline const QString kGarden = QStringLiteral("71000000-0000-4000-8000-000000000031");
inline const QString kSalary = QStringLiteral("72000000-0000-4000-8000-000000000001");
// This month's first supermarket run, with the two receipts.
inline const QString kSupermarket = QStringLiteral("73000000-0000-4000-8000-000000000001");

class HouseholdFixture : public TodoBackendFixture {
public:
    using TodoBackendFixture::TodoBackendFixture;

    // The household rows of the demo households exactly as the seed file has them.
    void restoreHouseholdSeed() {
        sql(QStringLiteral("delete from public.expense_images where expense_id in (select id from public.expenses "
                           "where group_id in ('%1', '%2'));"
                           "delete from public.app_images where id::text like '43000000-%';"
                           "delete from public.fixed_expenses where group_id in ('%1', '%2');"
                           "delete from public.default_budgets where group_id in ('%1', '%2');"
                           "delete from public.expenses where group_id in ('%1', '%2');"
                           "delete from public.incomes where group_id in ('%1', '%2');"
                           "delete from public.expense_categories where group_id in ('%1', '%2');"
                           "delete from public.income_categories where group_id in ('%1', '%2');"
                           "update public.groups set closing_date = null where id in ('%1', '%2');")
                .arg(kSatoFamily, kGreenHouse));
        runSeedFile(QStringLiteral("976_seed_household.sql"));
    }
};

} // namespace kivelo::test::household
