/*
 * Shared string constants that let tests name seeded rows without looking them up. Each is an
 * inline variable, so all test sources linked into one executable share a single object.
 */
#pragma once

// Fixed ids of the stand-in's demo households and of the extra households these tests add
// (extra_households.sql): groups start with 1000…, member rows with 2000….
#include <QString>

namespace kivelo::test::demo {

// Default group of signInFresh in the page fixture, paired there with kAliceInSato; change the two
// together.
inline const QString kSato = QStringLiteral("10000000-0000-4000-8000-000000000001");
inline const QString kGreen = QStringLiteral("10000000-0000-4000-8000-000000000002");
inline const QString kOldClub = QStringLiteral("10000000-0000-4000-8000-000000000003");
inline const QString kTwinRooms = QStringLiteral("10000000-0000-4000-8000-000000000101");
inline const QString kPuppetTheatre = QStringLiteral("10000000-0000-4000-8000-000000000102");
inline const QString kPaintedHouse = QStringLiteral("10000000-0000-4000-8000-000000000103");
inline const QString kBorrowedPicture = QStringLiteral("10000000-0000-4000-8000-000000000104");
// A member id stands for one person in one group, so it must be passed with that group's id.
inline const QString kAliceInSato = QStringLiteral("20000000-0000-4000-8000-000000000001");
inline const QString kBobInSato = QStringLiteral("20000000-0000-4000-8000-000000000002");
inline const QString kHanaInSato = QStringLiteral("20000000-0000-4000-8000-000000000003");
inline const QString kCarolInGreen = QStringLiteral("20000000-0000-4000-8000-000000000011");
// Bob's second row: with kGreen use this one, ending in 012, not kBobInSato, ending in 002.
inline const QString kBobInGreen = QStringLiteral("20000000-0000-4000-8000-000000000012");
inline const QString kAliceInOldClub = QStringLiteral("20000000-0000-4000-8000-000000000021");

}  // namespace kivelo::test::demo
