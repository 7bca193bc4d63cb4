#pragma once

#include "model/core/note/note.h"
#include "data/create_once.h"
#include "data/note_data_source.h"
#include "model/core/note/note_folder_with_total_note.h"
#include "state/note/listed_notes.h"
#include "reactive/reactive.h"

#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kivelo {

// --- selections and flags shared by the note page, the editor, the dialogs and the layout --------

// The note open in the editor. The desktop layout sets it for a note link from another page.
inline const StateProvider<std::optional<QString>> selectedNoteIdProvider{
    std::nullopt, {.keepAlive = true, .name = QStringLiteral("selectedNoteIdProvider")}};
// The editor holds changes not yet saved.
inline const StateProvider<bool> hasUnsavedNoteChangesProvider{
    false, {.keepAlive = true, .name = QStringLiteral("hasUnsavedNoteChangesProvider")}};
// The folder whose notes are listed; none lists all notes.
inline const StateProvider<std::optional<QString>> selectedNoteFolderIdProvider{
    std::nullopt, {.keepAlive = true, .name = QStringLiteral("selectedNoteFolderIdProvider")}};
// The note the page just created, which the editor opens in edit mode.
inline const StateProvider<std::optional<QString>> newlyCreatedNoteIdProvider{
    std::nullopt, {.keepAlive = true, .name = QStringLiteral("newlyCreatedNoteIdProvider")}};
// The search dialog's term.
inline const StateProvider<QString> noteSearchQueryProvider{
    QString(), {.keepAlive = true, .name = QStringLiteral("noteSearchQueryProvider")}};

// --- asynchronous values ------------------------------------------------------------------------

// The selected note as stored (picture embeds hold ids) with its pictures' rows, nothing signed:
// the editor shows the text at once and signs the pictures it has not kept itself. None for no
// selection or a failed load.
extern const FutureProvider<std::optional<Note>> selectedNoteProvider;
extern const FutureProvider<NoteFolderWithTotalNote> noteFoldersProvider;
// The search's matches; an empty term gives none without a request.
extern const FutureProvider<QList<Note>> noteSearchResultsProvider;
// The four newest notes (the dashboard's card).
extern const FutureProvider<QList<Note>> recentNotesProvider;

// --- the paged list of one folder (none: all notes) -------------------------------------------

struct PaginatedNotesState {
    // Each page adds to it without copying the notes before (a view that showed the earlier notes
    // tells by `ListedNotes::extends` that it only has to add the new ones).
    ListedNotes notes;
    bool isLoading = true;
    bool hasMore = true;
    std::exception_ptr error;

    PaginatedNotesState copyWithLoading(bool loading) const {
        PaginatedNotesState s;
        s.notes = notes;
        s.isLoading = loading;
        s.hasMore = hasMore;
        return s;
    }
    bool operator==(const PaginatedNotesState &other) const {
        return notes == other.notes && isLoading == other.isLoading && hasMore == other.hasMore &&
               error == other.error;
    }
};

// Loads its folder's notes page by page through the backend's read function (20 a page), each
// page from the number of notes received so far. A page that arrives after a refresh started
// belongs to the list from before and is dropped.
class PaginatedNotesNotifier : public Notifier<PaginatedNotesState> {
public:
    explicit PaginatedNotesNotifier(std::optional<QString> folderId);

    QCoro::Task<void> loadMore();
    QCoro::Task<void> refresh();
    int offset() const { return _offset; }
    const std::optional<QString> &folderId() const { return _folderId; }

protected:
    PaginatedNotesState build() override;

private:
    static QCoro::Task<void> runInitial(PaginatedNotesNotifier *self);
    static QCoro::Task<void> runMore(PaginatedNotesNotifier *self);

    std::optional<QString> _folderId;
    int _offset = 0;
    QSet<QString> _listed;               // the ids listed, so a page never lists a note twice
    int _generation = 0;
    bool _started = false;
};

inline const NotifierProviderFamily<PaginatedNotesNotifier, std::optional<QString>> paginatedNotesProvider{
    {.keepAlive = true, .name = QStringLiteral("paginatedNotesProvider")}};

// Opens a note asked for by another page (a calendar event's note, the dashboard): the note page
// shows it in view mode.
void openNoteFromLink(ProviderContainer &container, const QString &noteId);

// Starts a refresh of the list of the folder selected now, without waiting for it.
void refreshSelectedNoteList(ProviderContainer &container);

// --- writes -----------------------------------------------------------------------------------

// Note writes. Each sets loading, then done or the error, never throws, and answers whether the
// write went through (createNote: the new id), so a caller never reports a failed save as saved.
class NoteNotifier : public Notifier<AsyncStatus> {
public:
    QCoro::Task<std::optional<QString>> createNote(std::optional<QString> folderId);
    QCoro::Task<bool> updateNote(QString content, std::optional<QString> folderId, QString noteId, QString title);
    QCoro::Task<bool> deleteNote(QString noteId);
    QCoro::Task<bool> moveNoteToFolder(std::optional<QString> folderId, QString noteId);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    static QCoro::Task<std::optional<QString>> runCreate(NoteNotifier *self, std::optional<QString> folderId);
    static QCoro::Task<bool> runUpdate(NoteNotifier *self, QString content, std::optional<QString> folderId,
                                       QString noteId, QString title);
    static QCoro::Task<bool> runDelete(NoteNotifier *self, QString noteId);
    static QCoro::Task<bool> runMove(NoteNotifier *self, std::optional<QString> folderId, QString noteId);

    // The new note's id, kept until it is known stored: a New note pressed again after its answer
    // was lost stores one note.
    CreateOnce _newNote;
};

class NoteFolderNotifier : public Notifier<AsyncStatus> {
public:
    // `id`: the one the form keeps for every save (none: a new one).
    QCoro::Task<bool> createFolder(QString emoji, QString name, QString id = {});
    QCoro::Task<bool> updateFolder(QString emoji, QString folderId, QString name);
    QCoro::Task<bool> deleteFolder(QString folderId);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    static QCoro::Task<bool> runCreate(NoteFolderNotifier *self, QString emoji, QString name, QString id);
    static QCoro::Task<bool> runUpdate(NoteFolderNotifier *self, QString emoji, QString folderId, QString name);
    static QCoro::Task<bool> runDelete(NoteFolderNotifier *self, QString folderId);
};

class NoteImageNotifier : public Notifier<AsyncStatus> {
public:
    QCoro::Task<bool> insertNoteImages(QString noteId, QStringList imageIds);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    static QCoro::Task<bool> runInsert(NoteImageNotifier *self, QString noteId, QStringList imageIds);
};

inline const NotifierProvider<NoteNotifier> noteNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("noteNotifierProvider")}};
inline const NotifierProvider<NoteFolderNotifier> noteFolderNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("noteFolderNotifierProvider")}};
inline const NotifierProvider<NoteImageNotifier> noteImageNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("noteImageNotifierProvider")}};

} // namespace kivelo
