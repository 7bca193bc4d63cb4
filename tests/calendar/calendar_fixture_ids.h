/*
 * Gives the calendar tests one shared set of fixed UUID texts, which they paste into SQL and
 * request bodies; `inline` lets several test sources include them without duplicate definitions.
 */
#pragma once

// Ids the calendar tests use: the demo households, members and accounts, and the seeded calendar
// rows (devbackend/sql/970_seed_calendar.sql).
#include <QString>

namespace kivelo::test::calendar {

inline const QString kSatoGroup = QStringLiteral("10000000-0000-4000-8000-000000000001");
inline const QString kGreenGroup = QStringLiteral("10000000-0000-4000-8000-000000000002");
inline const QString kAliceMember = QStringLiteral("20000000-0000-4000-8000-000000000001");
inline const QString kBobMember = QStringLiteral("20000000-0000-4000-8000-000000000002");
inline const QString kHanaMember = QStringLiteral("20000000-0000-4000-8000-000000000003");
inline const QString kCarolMember = QStringLiteral("20000000-0000-4000-8000-000000000011");
// Account ids go into the `sub` claim when a test acts as someone, while the member ids above go
// into columns such as created_user_id. The two are not interchangeable, although Alice's both end
// in 1.
inline const QString kAliceAccount = QStringLiteral("00000000-0000-4000-8000-000000000001");
inline const QString kBobAccount = QStringLiteral("00000000-0000-4000-8000-000000000002");
inline const QString kCarolAccount = QStringLiteral("00000000-0000-4000-8000-000000000003");

// Seeded rows.
inline const QString kDentistEvent = QStringLiteral("71000000-0000-4000-8000-000000000001");
inline const QString kSwimmingEvent = QStringLiteral("71000000-0000-4000-8000-000000000004");
inline const QString kFamilyLabel = QStringLiteral("72000000-0000-4000-8000-000000000001");

} // namespace kivelo::test::calendar
