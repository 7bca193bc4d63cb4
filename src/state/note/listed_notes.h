#pragma once

#include "model/core/note/note.h"

#include <QList>

#include <algorithm>
#include <memory>

namespace kivelo {

// The notes of a paged list: it grows page by page without copying what it already holds. Copies
// share one store of notes and each sees its own count of them; a page appended to the newest
// copy goes into the shared store (older copies still see only their notes), a page appended to an
// older copy first copies that copy's notes.
class ListedNotes {
public:
    using const_iterator = QList<Note>::const_iterator;

    ListedNotes() = default;
    explicit ListedNotes(QList<Note> notes)
        : _store(std::make_shared<QList<Note>>(std::move(notes))), _count(_store->size()) {}

    qsizetype size() const { return _count; }
    bool isEmpty() const { return _count == 0; }
    const Note &at(qsizetype index) const { return _store->at(index); }
    const Note &first() const { return _store->first(); }
    const Note &last() const { return _store->at(_count - 1); }
    const_iterator begin() const { return _store ? _store->cbegin() : const_iterator(); }
    const_iterator end() const { return _store ? _store->cbegin() + _count : const_iterator(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void append(const QList<Note> &more) {
        if (more.isEmpty()) return;
        if (!_store || _store->size() != _count) {
            // Another copy added notes after ours: ours go into a store of their own.
            _store = _store ? std::make_shared<QList<Note>>(_store->cbegin(), _store->cbegin() + _count)
                            : std::make_shared<QList<Note>>();
        }
        _store->append(more);
        _count = _store->size();
    }

    // Whether this list is `earlier` with notes added after it: the notes `earlier` holds are the
    // first ones here, unchanged, so a view of `earlier` only has to add the rest.
    bool extends(const ListedNotes &earlier) const {
        return earlier._count == 0 || (_store == earlier._store && earlier._count <= _count);
    }

    QList<Note> toList() const { return QList<Note>(begin(), end()); }

    bool operator==(const ListedNotes &other) const {
        if (_count != other._count) return false;
        return _store == other._store || std::equal(begin(), end(), other.begin());
    }

private:
    std::shared_ptr<QList<Note>> _store;
    qsizetype _count = 0;
};

} // namespace kivelo
