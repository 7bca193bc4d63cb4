/*
 * Loads a page of notes in two steps, first the notes and then their thumbnails.
 */
#include "repository/note_repository.h"

namespace kivelo {

NoteRepository::NoteRepository(std::shared_ptr<NoteDataSource> dataSource) : _dataSource(std::move(dataSource)) {}

QCoro::Task<QList<Note>> NoteRepository::getNotesWithPaging(std::optional<QString> folderId, int offset) {
    return runPage(_dataSource, std::move(folderId), offset);
}

// Taking the source by value keeps it alive in the coroutine frame across both awaits, even if the
// repository is destroyed meanwhile.
QCoro::Task<QList<Note>> NoteRepository::runPage(std::shared_ptr<NoteDataSource> source,
                                                 std::optional<QString> folderId, int offset) {
    QList<Note> notes = co_await source->fetchNotesWithFolder(std::move(folderId), offset);
    // An empty page needs no thumbnails, so the second call is skipped.
    if (notes.isEmpty()) co_return notes;
    co_return co_await source->addThumbnailsToNotes(std::move(notes));
}

} // namespace kivelo
