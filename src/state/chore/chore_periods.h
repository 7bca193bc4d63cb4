#pragma once

#include "foundation/core/timestamp.h"
#include "model/core/chore/chore_enums.h"
#include "model/core/chore/chore_stats.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kivelo {

// The date arithmetic and the ranking of the chore statistics, as plain functions of "now" so
// they can be checked for any day.
namespace ChorePeriods {

struct Range {
    Timestamp start; // local, 00:00:00 of the first day
    Timestamp end;   // local
};

// The Monday-to-Sunday week `weekOffset` weeks from the one holding `now`: Monday 00:00 to the
// same time six days later (the chores' due dates are compared by their date parts).
Range week(const QDateTime &now, int weekOffset);

// The statistics period moved by `offset` (weeks, months or years) from the one holding `now`:
// 00:00:00 of its first day to 23:59:59.999999 of its last, so everything completed on the last
// day counts. Months outside 1 to 12 carry into the neighbouring years.
Range stats(const QDateTime &now, StatsPeriod period, int offset);

struct RankedMember {
    QString userId;
    qint64 points = 0;
    qint64 count = 0;
    int rank = 0;
};

// The members among `shownMemberIds` by their points in `stats`, highest first (equal points keep
// the statistics' order), with standard competition ranks: 50, 50, 30 give 1, 1, 3.
QList<RankedMember> ranking(const ChoreStats &stats, const QStringList &shownMemberIds);

} // namespace ChorePeriods

} // namespace kivelo
