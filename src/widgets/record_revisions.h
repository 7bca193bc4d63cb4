#pragma once

#include "widgets/list_alignment.h"
#include "widgets/virtual_list.h"

#include <QHash>
#include <QList>

#include <optional>
#include <utility>

namespace kivelo {

// The revisions a page hands to its VirtualList: a record equal to the one shown before keeps its
// revision, so only changed rows are rebound. A reload usually lists the same records in the same
// order, or with a few moved, so each is compared with the one in its place; an index of the
// previous list is built only when much changed.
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
        QList<VirtualList::Item> items;
        items.reserve(records.size());
        const auto keep = [&](qsizetype before, const Record &record) {
            const bool kept = before >= 0 && before < previousRevisions.size() && same(previous.at(before), record);
            const size_t revision = kept ? previousRevisions.at(before) : ++_next;
            _revisions.append(revision);
            items.append({idOf(record), revision});
        };
        // Nothing shown before (a page's first list): every record is new, and there is nothing
        // to look any of them up in.
        if (previous.isEmpty()) {
            for (const Record &record : records) keep(-1, record);
            return items;
        }
        // Usually the same records with a few taken out, put in or moved (a tick that moves a row
        // to another section): each kept record is compared with itself, without an index of
        // the previous list; a moved one is found among the few that left.
        if (const auto runs = alignFewEdits(
                previous.size(), records.size(),
                [&](qsizetype i, qsizetype j) { return idOf(previous.at(i)) == idOf(records.at(j)); },
                kFewListEdits)) {
            QHash<QString, qsizetype> left;
            qsizetype oldAt = 0;
            for (qsizetype r = 0; r <= runs->size(); ++r) {
                const qsizetype end = r < runs->size() ? runs->at(r).from : previous.size();
                for (; oldAt < end; ++oldAt) left.insert(idOf(previous.at(oldAt)), oldAt);
                if (r < runs->size()) oldAt = runs->at(r).from + runs->at(r).length;
            }
            qsizetype newAt = 0;
            for (qsizetype r = 0; r <= runs->size(); ++r) {
                const qsizetype end = r < runs->size() ? runs->at(r).to : records.size();
                for (; newAt < end; ++newAt) keep(left.value(idOf(records.at(newAt)), -1), records.at(newAt));
                if (r == runs->size()) break;
                for (qsizetype i = 0; i < runs->at(r).length; ++i, ++newAt) keep(runs->at(r).from + i, records.at(newAt));
            }
            return items;
        }
        QHash<QString, qsizetype> previousIndex;
        previousIndex.reserve(previous.size());
        for (qsizetype j = 0; j < previous.size(); ++j) previousIndex.insert(idOf(previous.at(j)), j);
        for (const Record &record : records) keep(previousIndex.value(idOf(record), -1), record);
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
