#pragma once

#include "widgets/virtual_list.h"

#include <QHash>
#include <QList>

#include <optional>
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
            const QString &id = idOf(record);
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

    // When `records` lists the records shown last in the same order, the positions whose record
    // changed, with their new revisions (for VirtualList::setChanged); nothing when the list is
    // another one, and items() is needed. `same(a, b)` must be cheap and tell a changed record
    // (e.g. a content hash worked out when the record was made): ids are compared only where it
    // says a record changed, so an unchanged list costs one test per record and no text is read.
    template <typename IdOf, typename Same>
    std::optional<QList<VirtualList::Change>> changesInPlace(const QList<Record> &records, IdOf idOf, Same same) {
        if (_shown.isEmpty() || records.size() != _shown.size() || _revisions.size() != _shown.size()) {
            return std::nullopt;
        }
        QList<VirtualList::Change> changes;
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (same(_shown.at(i), records.at(i))) continue;
            if (idOf(_shown.at(i)) != idOf(records.at(i))) return std::nullopt;
            changes.append({int(i), 0});
        }
        _shown = records;
        for (VirtualList::Change &change : changes) {
            change.revision = ++_next;
            _revisions[change.index] = change.revision;
        }
        return changes;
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
