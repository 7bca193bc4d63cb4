/*
 * Hands note, folder and image requests to one shared NoteDataSource and publishes itself through
 * a provider. The forwarding methods are ordinary functions, not coroutines: they take arguments
 * by value, move them into the source's call and return the source's task as it is. A failure
 * inside that task therefore reaches whoever awaits it, with no handling on the way.
 */
#pragma once

#include "data/note_data_source.h"
#include "reactive/provider.h"

#include <memory>

namespace kivelo {

// A thin layer over NoteDataSource: every call is forwarded unchanged, except that the paged list
// gets a thumbnail per note.
class NoteRepository {
public:
    explicit NoteRepository(std::shared_ptr<NoteDataSource> dataSource);

    QCoro::Task<QList<Note>> getNotesWithPaging(std::optional<QString> folderId, int offset);
    // The result can be empty, so callers test it before use; getNoteWithImages returns a plain
    // Note and has no such empty case.
    QCoro::Task<std::optional<Note>> getNoteById(QString id) { return _dataSource->fetchNoteById(std::move(id)); }
    QCoro::Task<Note> getNoteWithImages(QString id) { return _dataSource->fetchNoteWithImages(std::move(id)); }
    QCoro::Task<QList<Note>> searchNotes(QString term) { return _dataSource->searchNotes(std::move(term)); }
    QCoro::Task<void> createNote(CreateNote input) { return _dataSource->createNote(std::move(input)); }
    QCoro::Task<void> updateNote(UpdateNote input) { return _dataSource->updateNote(std::move(input)); }
    QCoro::Task<void> deleteNote(QString id) { return _dataSource->deleteNoteById(std::move(id)); }
    // The folder comes first and the note second. A QString converts to an optional by itself, so
    // two plain strings passed in the wrong order would still compile.
    QCoro::Task<void> updateNoteFolder(std::optional<QString> folderId, QString noteId) {
        return _dataSource->updateNoteFolderIdForNote(std::move(folderId), std::move(noteId));
    }
    QCoro::Task<NoteFolderWithTotalNote> getFoldersWithTotalNote() { return _dataSource->fetchNoteFoldersWithTotalNote(); }
    QCoro::Task<std::optional<NoteFolder>> getFolderById(QString id) { return _dataSource->fetchNoteFolderById(std::move(id)); }
    QCoro::Task<void> createFolder(CreateNoteFolder input) { return _dataSource->createNoteFolder(std::move(input)); }
    QCoro::Task<void> updateFolder(UpdateNoteFolder input) { return _dataSource->updateNoteFolder(std::move(input)); }
    QCoro::Task<void> deleteFolder(QString id) { return _dataSource->deleteNoteFolder(std::move(id)); }
    QCoro::Task<AppImage> uploadImage(QString filePath) { return _dataSource->uploadNoteImage(std::move(filePath)); }
    QCoro::Task<QString> getImageUrl(QString path) { return _dataSource->getSignedUrl(std::move(path)); }
    QCoro::Task<QHash<QString, QString>> getPicturePaths(QStringList ids) {
        return _dataSource->fetchPicturePaths(std::move(ids));
    }
    QCoro::Task<void> insertNoteImages(QString noteId, QStringList imageIds) {
        return _dataSource->insertNoteImages(std::move(noteId), std::move(imageIds));
    }
    static QString replaceImageUrlsWithIds(const QString &content) {
        return NoteDataSource::replaceImageUrlsWithIds(content);
    }

    // This is a reference to the member, valid while the repository lives; copy the pointer to
    // keep the source longer.
    const std::shared_ptr<NoteDataSource> &dataSource() const { return _dataSource; }

private:
    // Being static and taking the source by value, it has no access to a NoteRepository and relies
    // on its own pointer to the source.
    static QCoro::Task<QList<Note>> runPage(std::shared_ptr<NoteDataSource> source, std::optional<QString> folderId,
                                            int offset);
    std::shared_ptr<NoteDataSource> _dataSource;
};

// inline gives all files that include this header the same provider object; a plain const here
// would give each its own.
inline const Provider<std::shared_ptr<NoteRepository>> noteRepositoryProvider{
    [](Ref &ref) { return std::make_shared<NoteRepository>(ref.watch(noteDataSourceProvider)); },
    {.keepAlive = true, .name = QStringLiteral("noteRepositoryProvider")}};

} // namespace kivelo
