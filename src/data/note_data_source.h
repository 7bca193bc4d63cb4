#pragma once

#include "data/preferences_service.h"
#include "model/core/media/app_image.h"
#include "model/core/note/create_note.h"
#include "model/core/note/create_note_folder.h"
#include "model/core/note/note.h"
#include "model/core/note/note_folder.h"
#include "model/core/note/note_folder_with_total_note.h"
#include "model/core/note/update_note.h"
#include "model/core/note/update_note_folder.h"
#include "reactive/provider.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivelo {

class SupabaseClient;

// The notes' only access to the backend: the paged list (a database function serving 20 notes a
// page), single notes, the search, note and folder writes, the folder list with its counts, and
// the note pictures, which are stored in the `app_images` bucket under "<group>/notes/<id>.<ext>"
// (so a picture's file name is its `app_images` id). It also converts a note's stored content
// (picture embeds hold ids) to its working form (picture embeds hold signed addresses) and back.
class NoteDataSource {
public:
    static constexpr int kPageSize = 20;
    static constexpr qint64 kSignedUrlSeconds = 518400; // six days

    explicit NoteDataSource(PreferencesService preferences = {}, SupabaseClient *client = nullptr);

    // One page from `offset`, all notes or one folder's; no group: empty without a request.
    QCoro::Task<QList<Note>> fetchNotesWithFolder(std::optional<QString> folderId, int offset);
    // Gives each note the first of its pictures (signed) as its thumbnail; a failed query returns
    // the notes unchanged, a picture that cannot be read or signed is skipped.
    QCoro::Task<QList<Note>> addThumbnailsToNotes(QList<Note> notes);
    QCoro::Task<std::optional<Note>> fetchNoteById(QString id);
    // The note in working form with all its pictures signed; "Note not found" when there is none.
    QCoro::Task<Note> fetchNoteWithImages(QString id);
    // The group's notes whose title or content contains `term` (case-insensitive; % and _ keep
    // their pattern meaning), newest change first. The term is quoted: no character of it can
    // change the filter. The matches come without their text (the results show none of it).
    QCoro::Task<QList<Note>> searchNotes(QString term);
    QCoro::Task<void> createNote(CreateNote input);
    // Writes the title and the content of the note in the current group only (its group, creator,
    // privacy and folder stay as stored, so a move made meanwhile is kept). "Note not found" when
    // no such note of the group is there (deleted, or of another household).
    QCoro::Task<void> updateNote(UpdateNote input);
    QCoro::Task<void> updateNoteFolderIdForNote(std::optional<QString> folderId, QString noteId);
    // The note's links, picture links and the note itself, one request after another.
    QCoro::Task<void> deleteNoteById(QString id);

    QCoro::Task<NoteFolderWithTotalNote> fetchNoteFoldersWithTotalNote();
    QCoro::Task<std::optional<NoteFolder>> fetchNoteFolderById(QString id);
    QCoro::Task<void> createNoteFolder(CreateNoteFolder input);
    // Writes name, emoji, order and time of the folder in the current group only; "Folder not
    // found" when there is none.
    QCoro::Task<void> updateNoteFolder(UpdateNoteFolder input);
    // Its notes lose their folder first; then the folder goes.
    QCoro::Task<void> deleteNoteFolder(QString id);

    // Stores the picture file and its `app_images` row; "Group or User not found" without them.
    QCoro::Task<AppImage> uploadNoteImage(QString filePath);
    QCoro::Task<QString> getSignedUrl(QString path);
    QCoro::Task<QString> getImageUrlFromId(QString id);
    // The files of the pictures with these ids, by id (one request); ids without a row are left
    // out, and a failed lookup gives none.
    QCoro::Task<QHash<QString, QString>> fetchPicturePaths(QStringList ids);
    QCoro::Task<void> insertNoteImages(QString noteId, QStringList imageIds);

    // Stored form to working form: each picture id becomes a signed address (a failed lookup keeps
    // the id). Content that is empty or not a JSON array comes back unchanged.
    QCoro::Task<QString> replaceImageIdsWithUrls(QString content);
    // Working form to stored form: each signed address of one of our note pictures becomes its id.
    // Any other address (a picture from elsewhere) is kept as it is, never cut down to a name.
    static QString replaceImageUrlsWithIds(const QString &content);
    // The picture id in a signed address of our storage ("…/object/sign/app_images/<group>/notes/
    // <id>.<ext>?token=…"), or none for any other text.
    static std::optional<QString> imageIdFromUrl(const QString &url);
    // The content type for a file extension (with its dot, any case); image/jpeg for others.
    static QString mimeType(const QString &extension);
    // The file name's extension from its last dot, with the dot, in lower case; empty without one.
    static QString pictureExtension(const QString &fileName);

    // The notes of a list answer without their text; a row this client cannot read is left out
    // (and logged), the others listed.
    static QList<Note> listedNotesFromRows(const QJsonArray &rows);

private:
    static QCoro::Task<QList<Note>> runFetchNotes(NoteDataSource self, std::optional<QString> folderId, int offset);
    static QCoro::Task<QList<Note>> runThumbnails(NoteDataSource self, QList<Note> notes);
    static QCoro::Task<std::optional<Note>> runFetchNote(NoteDataSource self, QString id);
    static QCoro::Task<Note> runFetchNoteWithImages(NoteDataSource self, QString id);
    static QCoro::Task<QList<Note>> runSearch(NoteDataSource self, QString term);
    static QCoro::Task<void> runCreateNote(NoteDataSource self, CreateNote input);
    static QCoro::Task<void> runUpdateNote(NoteDataSource self, UpdateNote input);
    static QCoro::Task<void> runMoveNote(NoteDataSource self, std::optional<QString> folderId, QString noteId);
    static QCoro::Task<void> runDeleteNote(NoteDataSource self, QString id);
    static QCoro::Task<NoteFolderWithTotalNote> runFetchFolders(NoteDataSource self);
    static QCoro::Task<std::optional<NoteFolder>> runFetchFolder(NoteDataSource self, QString id);
    static QCoro::Task<void> runCreateFolder(NoteDataSource self, CreateNoteFolder input);
    static QCoro::Task<void> runUpdateFolder(NoteDataSource self, UpdateNoteFolder input);
    static QCoro::Task<void> runDeleteFolder(NoteDataSource self, QString id);
    static QCoro::Task<AppImage> runUpload(NoteDataSource self, QString filePath);
    static QCoro::Task<QString> runSign(NoteDataSource self, QString path);
    static QCoro::Task<QString> runImageUrl(NoteDataSource self, QString id);
    static QCoro::Task<void> runInsertImages(NoteDataSource self, QString noteId, QStringList imageIds);
    static QCoro::Task<QString> runIdsToUrls(NoteDataSource self, QString content);
    // The file paths of the pictures with these ids (one request); ids without a row are left out.
    static QCoro::Task<QHash<QString, QString>> runPicturePaths(NoteDataSource self, QStringList ids);
    SupabaseClient *client() const;

    PreferencesService _preferences;
    SupabaseClient *_client;
};

inline const Provider<std::shared_ptr<NoteDataSource>> noteDataSourceProvider{
    [](Ref &ref) { return std::make_shared<NoteDataSource>(ref.watch(preferencesServiceProvider), nullptr); },
    {.keepAlive = true, .name = QStringLiteral("noteDataSourceProvider")}};

} // namespace kivelo
