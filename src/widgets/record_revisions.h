#pragma once

#include "widgets/virtual_list.h"

#include <QHash>
#include <QList>

#include <utility>

namespace kivelo {

// The revisions a page hands to its VirtualList: a record equal to the one shown before keeps its
// revision, so only changed rows are rebound. A reload usually lists the same records in the same
// order, so each is compared with the one in its place; an index of the previous list is built
// only when the order changed. (Comparing is cheaper than hashing: a hash formats every field.)
template <typename Record>
class RecordRevisions {
public:
    // `idOf(record)` is the record's id in the list; `same(a, b)` whether a row showing `a` needs
    // no rebinding to show `b`.
    template <typename IdOf, typename Same>
    QList<VirtualList::Item> items(const QList<Record> &records, IdOf idOf, Same same) {
        const QList<Record> previous = std::exchange(_shown, records);
        const QList<size_t> previousRevisions = std::exchange(_revisions, {});
        _revisions.reserve(records.size());
        QHash<QString, qsizetype> previousIndex;
        QList<VirtualList::Item> items;
        items.reserve(records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const Record &record = records.at(i);
            const QString id = idOf(record);
            qsizetype before = -1;
            if (i < previous.size() && idOf(previous.at(i)) == id) {
                before = i;
            } else {
                if (previousIndex.isEmpty()) {
                    previousIndex.reserve(previous.size());
                    for (qsizetype j = 0; j < previous.size(); ++j) previousIndex.insert(idOf(previous.at(j)), j);
                }
                before = previousIndex.value(id, -1);
            }
            const bool kept = before >= 0 && before < previousRevisions.size() && same(previous.at(before), record);
            const size_t revision = kept ? previousRevisions.at(before) : ++_next;
            _revisions.append(revision);
            items.append({id, revision});
        }
        return items;
    }

    // Nothing is shown any more: the next list is new throughout.
    void clear() {
        _shown.clear();
        _revisions.clear();
    }

private:
    QList<Record> _shown;
    QList<size_t> _revisions; // one for each record shown
    size_t _next = 0;
};

} // namespace kivelo
