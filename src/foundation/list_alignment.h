#pragma once

#include <QList>

#include <algorithm>
#include <optional>
#include <utility>

namespace kivelo {

// A stretch of records that two lists share in the same order: `length` records from `from` in
// the old list stand at `to` in the new one.
struct ListRun {
    qsizetype from = 0;
    qsizetype to = 0;
    qsizetype length = 0;
    bool operator==(const ListRun &) const = default;
};

// How the new list keeps the records of the old one when it differs by at most `maxEdits`
// records taken out or put in (a record moved elsewhere is one of each): the shared stretches in
// order; records of the old list outside them went away, records of the new list outside them
// are new. Nothing when the lists differ by more. `same(i, j)` tells whether old record i is new
// record j (compare ids). A tick that moves one row to another section of a long list costs a
// walk over the ids, without an index of either list (shortest edit script, Myers 1986, stopped
// after `maxEdits`).
// How many records taken out or put in the lists (VirtualList, RecordRevisions) follow one by one;
// beyond that a new list is laid out afresh.
inline constexpr int kFewListEdits = 16;

template <typename Same>
std::optional<QList<ListRun>> alignFewEdits(qsizetype oldCount, qsizetype newCount, Same same, int maxEdits) {
    QList<ListRun> runs;
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && same(prefix, prefix)) ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix && same(oldCount - 1 - suffix, newCount - 1 - suffix)) {
        ++suffix;
    }
    if (prefix > 0) runs.append({0, 0, prefix});
    const qsizetype n = oldCount - prefix - suffix;
    const qsizetype m = newCount - prefix - suffix;
    if (n + m > 0) {
        if (n == 0 || m == 0) {
            if (n + m > maxEdits) return std::nullopt;
        } else {
            if (std::max(n, m) - std::min(n, m) > maxEdits) return std::nullopt;
            // v[k + offset]: the furthest old position reached on diagonal k (x - y) with d edits.
            const qsizetype offset = qsizetype(maxEdits) + 1;
            QList<qsizetype> v(2 * offset + 1, 0);
            QList<QList<qsizetype>> trace;
            qsizetype found = -1;
            for (qsizetype d = 0; d <= maxEdits && found < 0; ++d) {
                trace.append(v);
                for (qsizetype k = -d; k <= d; k += 2) {
                    qsizetype x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                              : v[offset + k - 1] + 1;
                    qsizetype y = x - k;
                    while (x < n && y < m && same(prefix + x, prefix + y)) {
                        ++x;
                        ++y;
                    }
                    v[offset + k] = x;
                    if (x >= n && y >= m) {
                        found = d;
                        break;
                    }
                }
            }
            if (found < 0) return std::nullopt;
            // Back from the end: the diagonal stretches, last first.
            QList<ListRun> middle;
            qsizetype x = n;
            qsizetype y = m;
            for (qsizetype d = found; d >= 0; --d) {
                const QList<qsizetype> &before = trace.at(d);
                const qsizetype k = x - y;
                const qsizetype previousK =
                    (k == -d || (k != d && before[offset + k - 1] < before[offset + k + 1])) ? k + 1 : k - 1;
                const qsizetype previousX = d == 0 ? 0 : before[offset + previousK];
                const qsizetype previousY = d == 0 ? 0 : previousX - previousK;
                // The stretch from the end of the previous edit to (x, y).
                const qsizetype startX = d == 0 ? 0 : (previousK == k + 1 ? previousX : previousX + 1);
                const qsizetype length = x - startX;
                if (length > 0) middle.append({prefix + startX, prefix + y - length, length});
                x = previousX;
                y = previousY;
            }
            std::reverse(middle.begin(), middle.end());
            runs.append(middle);
        }
    }
    if (suffix > 0) runs.append({oldCount - suffix, newCount - suffix, suffix});
    return runs;
}

} // namespace kivelo
