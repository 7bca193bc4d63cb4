/*
 * Loads notes and folders for the note screens and carries out their writes. The loaders follow
 * the selected note and the search term; the paged list keeps its own offset, the ids it has
 * listed and a generation number that tells outdated answers apart. Most writes pass a step to
 * statusWrite, which reports the outcome as state and as a bool, while creating a note sets its
 * states itself because it answers with an id. The writes do not reload any list;
 * refreshSelectedNoteList is there for callers that need it.
 */
#include "state/note/note_state.h"

#include "data/preferences_service.h"
#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"
#include "reactive/status_write.h"
#include "repository/note_repository.h"

#include <QLoggingCategory>
#include <QMetaObject>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcNoteState, "kivelo.state.note")

QCoro::Task<std::optional<Note>> loadSelectedNote(Ref ref) {
    // Watched, so selecting another note loads again. With no note selected the repository is not
    // asked.
    const std::optional<QString> id = ref.watch(selectedNoteIdProvider);
    if (!id) co_return std::nullopt;
    auto repository = ref.watch(noteRepositoryProvider);
    try {
        co_return co_await repository->getNoteWithImages(*id);
    } catch (const std::exception &e) {
        // A missing note and a failed load look alike: the editor says the note is not there.
        qCInfo(lcNoteState) << "[selectedNote] not loaded:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<NoteFolderWithTotalNote> loadFolders(Ref ref) {
    auto repository = ref.watch(noteRepositoryProvider);
    co_return co_await repository->getFoldersWithTotalNote();
}

QCoro::Task<QList<Note>> loadSearch(Ref ref) {
    const QString term = ref.watch(noteSearchQueryProvider);
    // An empty term gives an empty result without a search.
    if (term.isEmpty()) co_return QList<Note>{};
    auto repository = ref.watch(noteRepositoryProvider);
    co_return co_await repository->searchNotes(term);
}

QCoro::Task<QList<Note>> loadRecent(Ref ref) {
    auto repository = ref.watch(noteRepositoryProvider);
    // Reads the first page without naming a folder and keeps up to four notes; mid() copes with a
    // shorter page.
    QList<Note> notes = co_await repository->getNotesWithPaging(std::nullopt, 0);
    co_return notes.mid(0, 4);
}

// Makes an exception pointer without throwing, for code that sets an error state directly.
std::exception_ptr failure(const QString &message) { return std::make_exception_ptr(Exception(message)); }

} // namespace

const FutureProvider<std::optional<Note>> selectedNoteProvider{&loadSelectedNote,
                                                         {.name = QStringLiteral("selectedNoteProvider")}};
const FutureProvider<NoteFolderWithTotalNote> noteFoldersProvider{&loadFolders,
                                                                  {.name = QStringLiteral("noteFoldersProvider")}};
const FutureProvider<QList<Note>> noteSearchResultsProvider{&loadSearch,
                                                            {.name = QStringLiteral("noteSearchResultsProvider")}};
const FutureProvider<QList<Note>> recentNotesProvider{&loadRecent, {.name = QStringLiteral("recentNotesProvider")}};

// --- paged list ---------------------------------------------------------------------------------

PaginatedNotesNotifier::PaginatedNotesNotifier(std::optional<QString> folderId) : _folderId(std::move(folderId)) {}

PaginatedNotesState PaginatedNotesNotifier::build() {
    // build() may run again; the flag keeps it from starting a second first load. The queued call
    // has this object as its context, so Qt drops it if the object is destroyed before the call is
    // delivered.
    if (!_started) {
        _started = true;
        // The first page loads at once, but not from inside build().
        QMetaObject::invokeMethod(this, [this] { launch(runInitial(this), u"PaginatedNotes"_s); }, Qt::QueuedConnection);
    }
    return PaginatedNotesState{};
}

// Loads the first page and replaces the whole list with it. Both build() and refresh() come
// through here, so two of these loads can overlap; the generation number decides which one may
// write.
QCoro::Task<void> PaginatedNotesNotifier::runInitial(PaginatedNotesNotifier *self) {
    ObjectGuard guard(self);
    // Raising the number outdates the reads already under way. If load 1 is still waiting when a
    // refresh starts load 2, the late answer of load 1 finds 2 instead of 1 and is dropped.
    const int generation = ++self->_generation;
    auto repository = self->ref().read(noteRepositoryProvider);
    const std::optional<QString> folderId = self->_folderId;
    try {
        QList<Note> page = co_await repository->getNotesWithPaging(folderId, 0);
        // The guard is tested first, because reading `_generation` needs a living notifier. The
        // handler below makes the same test, so an outdated failure does not replace newer notes
        // either.
        if (!guard || generation != self->_generation) co_return;
        // Offset and listed ids describe the same notes and are set together; loadMore reads on
        // from this offset and skips these ids.
        self->_offset = int(page.size());
        self->_listed.clear();
        for (const Note &note : page) self->_listed.insert(note.id());
        PaginatedNotesState s;
        // A full page suggests that more may follow. If the last page happens to be exactly full,
        // one further read returns nothing and ends the list. The size has to be taken here,
        // before the next line moves `page` away.
        s.hasMore = page.size() >= NoteDataSource::kPageSize;
        s.notes = ListedNotes(std::move(page));
        s.isLoading = false;
        self->setState(std::move(s));
    } catch (const std::exception &) {
        if (!guard || generation != self->_generation) co_return;
        PaginatedNotesState s;
        s.isLoading = false;
        // Left true so that loadMore is not turned away after a failed first load.
        s.hasMore = true;
        s.error = std::current_exception();
        self->setState(s);
    }
}

QCoro::Task<void> PaginatedNotesNotifier::loadMore() { return runMore(this); }

// Reads the next page and adds to the list only the notes it does not hold yet. It writes its
// result only if no first load has started in the meantime.
QCoro::Task<void> PaginatedNotesNotifier::runMore(PaginatedNotesNotifier *self) {
    // Lets one read run at a time and stops at the end of the list. A scroll handler may therefore
    // call loadMore as often as it likes.
    if (self->state().isLoading || !self->state().hasMore) co_return;
    ObjectGuard guard(self);
    // Takes the number without raising it: a further page must not outdate anything, but a refresh
    // must outdate this page.
    const int generation = self->_generation;
    // Set before the wait, so a second call made meanwhile is stopped by the check above.
    self->setState(self->state().copyWithLoading(true));
    auto repository = self->ref().read(noteRepositoryProvider);
    const std::optional<QString> folderId = self->_folderId;
    const int offset = self->_offset;
    try {
        const QList<Note> page = co_await repository->getNotesWithPaging(folderId, offset);
        if (!guard || generation != self->_generation) co_return;
        // Moves by what the backend returned, not by what is added: of 10 notes with 1 already
        // listed, 9 are added, yet the offset grows by 10. Counting 9 would read the last note
        // again.
        self->_offset += int(page.size());
        // A note saved meanwhile moves up in the backend's order: read again from an offset it
        // would come a second time. It stays where it is listed.
        QList<Note> added;
        added.reserve(page.size());
        for (const Note &note : page) {
            if (!self->_listed.contains(note.id())) {
                self->_listed.insert(note.id());
                added.append(note);
            }
        }
        // The notes listed so far are shared, not copied: the page is added after them.
        PaginatedNotesState s = self->state().copyWithLoading(false);
        s.notes.append(added);
        // Judged by the page as received; judged by `added`, a full page with one known note would
        // end the list too early.
        s.hasMore = page.size() >= NoteDataSource::kPageSize;
        self->setState(std::move(s));
    } catch (const std::exception &) {
        if (!guard || generation != self->_generation) co_return;
        // The offset has not moved, so the next loadMore asks for the same page again; the notes
        // listed so far stay.
        self->setState(self->state().copyWithLoading(false));
    }
}

// Not a coroutine itself: the list is emptied before the call returns, and runInitial then raises
// the generation, so a page still on its way cannot land in the emptied list.
QCoro::Task<void> PaginatedNotesNotifier::refresh() {
    _offset = 0;
    _listed.clear();
    setState(PaginatedNotesState{});
    return runInitial(this);
}

// Refreshes only the list of the folder now selected; lists of other folders keep what they hold.
// The caller does not wait for the load.
void refreshSelectedNoteList(ProviderContainer &container) {
    const std::optional<QString> folderId = container.read(selectedNoteFolderIdProvider);
    launch(container.notifier(paginatedNotesProvider(folderId)).refresh(), u"NoteList"_s);
}

void openNoteFromLink(ProviderContainer &container, const QString &noteId) {
    // Setting the id is enough: selectedNoteProvider watches it and loads the note.
    container.set(selectedNoteIdProvider, std::optional<QString>(noteId));
}

// The writes' own steps, run by statusWrite (which keeps the notifier's state). Each takes its
// values by value: it runs on after its caller has returned.
namespace {

// Builds the full record for an update from three places: the caller's text and folder, the saved
// member and group, and the stored note for what the caller does not pass. It returns no value, so
// a missing id or note is reported by throwing.
QCoro::Task<void> writeNoteUpdate(std::shared_ptr<NoteRepository> repository, QString content,
                           std::optional<QString> folderId, QString noteId, QString title) {
    const PreferencesService preferences;
    const auto groupId = co_await preferences.loadGroupId();
    const auto userId = co_await preferences.loadUserId();
    if (!groupId || !userId) throw Exception(u"User not authenticated"_s);
    const auto stored = co_await repository->getNoteById(noteId);
    if (!stored) throw Exception(u"Note not found"_s);
    UpdateNote::Fields f;
    f.id = noteId;
    f.title = title;
    f.content = content;
    f.folderId = folderId;
    f.updatedAt = Timestamp::nowUtc();
    f.groupId = *groupId;
    // Creator and privacy are carried over from the stored note; without this an edit by another
    // member would change whose note it is.
    f.createdUserId = stored->createdUserId();
    f.updatedUserId = *userId;
    f.isPrivate = stored->isPrivate();
    co_await repository->updateNote(UpdateNote(std::move(f)));
}

QCoro::Task<void> writeNewFolder(std::shared_ptr<NoteRepository> repository, QString emoji, QString name, QString id) {
    const PreferencesService preferences;
    const auto groupId = co_await preferences.loadGroupId();
    // A folder records only its group, so no user id is asked for, unlike with a note.
    if (!groupId) throw Exception(u"User not authenticated"_s);
    CreateNoteFolder::Fields f;
    f.id = keptOrNewId(id);
    f.name = name;
    f.emoji = emoji;
    f.groupId = *groupId;
    co_await repository->createFolder(CreateNoteFolder(std::move(f)));
}

QCoro::Task<void> writeFolderUpdate(std::shared_ptr<NoteRepository> repository, QString emoji, QString folderId,
                             QString name) {
    const PreferencesService preferences;
    const auto groupId = co_await preferences.loadGroupId();
    if (!groupId) throw Exception(u"User not authenticated"_s);
    // Read first for its `order`, which the caller does not pass: a folder with a new name or
    // emoji keeps its place.
    const auto stored = co_await repository->getFolderById(folderId);
    if (!stored) throw Exception(u"Folder not found"_s);
    UpdateNoteFolder::Fields f;
    f.id = folderId;
    f.name = name;
    f.emoji = emoji;
    f.groupId = *groupId;
    f.order = stored->order();
    f.updatedAt = Timestamp::nowUtc();
    co_await repository->updateFolder(UpdateNoteFolder(std::move(f)));
}

} // namespace

// --- note writes --------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> NoteNotifier::createNote(std::optional<QString> folderId) {
    return runCreate(this, std::move(folderId));
}

// Creates an empty note in the given folder and answers with its id, or with nothing when it
// failed. Since statusWrite answers with a bool, the states are set here, each time behind the
// guard.
QCoro::Task<std::optional<QString>> NoteNotifier::runCreate(NoteNotifier *self, std::optional<QString> folderId) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const PreferencesService preferences;
    auto repository = self->ref().read(noteRepositoryProvider);
    const auto groupId = co_await preferences.loadGroupId();
    const auto userId = co_await preferences.loadUserId();
    if (!groupId || !userId) {
        if (guard) self->setState(AsyncStatus::error(failure(u"User not authenticated"_s)));
        co_return std::nullopt;
    }
    // `_newNote` below belongs to the notifier, so the work stops here if that is gone; nothing
    // has been sent yet.
    if (!guard) co_return std::nullopt;
    CreateNote::Fields f;
    f.id = self->_newNote.id();
    f.folderId = folderId;
    f.groupId = *groupId;
    f.createdUserId = *userId;
    // Copied now, because `f` is moved into the request before the id is returned.
    const QString id = f.id;
    try {
        co_await repository->createNote(CreateNote(std::move(f)));
    } catch (const std::exception &) {
        if (guard) self->setState(AsyncStatus::error(std::current_exception()));
        co_return std::nullopt;
    }
    if (guard) {
        // Called only after the repository accepted the note; a failed attempt leaves `_newNote`
        // unmarked.
        self->_newNote.stored();
        self->setState(AsyncStatus::done());
    }
    // Answered even when the notifier is gone, since the note is stored by then.
    co_return id;
}

QCoro::Task<bool> NoteNotifier::updateNote(QString content, std::optional<QString> folderId, QString noteId,
                                           QString title) {
    return runUpdate(this, std::move(content), std::move(folderId), std::move(noteId), std::move(title));
}

// Not a coroutine: it fetches the repository at once and hands statusWrite a way to set the state
// and the step to run. The step's lambda holds copies and passes them by value to writeNoteUpdate,
// whose own frame then keeps them, so the write does not depend on the lambda living on. The other
// writes below are built the same way.
QCoro::Task<bool> NoteNotifier::runUpdate(NoteNotifier *self, QString content, std::optional<QString> folderId,
                                          QString noteId, QString title) {
    auto repository = self->ref().read(noteRepositoryProvider);
    return statusWrite(self, [self](AsyncStatus s) { self->setState(std::move(s)); },
                       [repository, content, folderId, noteId, title] {
                           return writeNoteUpdate(repository, content, folderId, noteId, title);
                       });
}

QCoro::Task<bool> NoteNotifier::deleteNote(QString noteId) { return runDelete(this, std::move(noteId)); }

QCoro::Task<bool> NoteNotifier::runDelete(NoteNotifier *self, QString noteId) {
    auto repository = self->ref().read(noteRepositoryProvider);
    // The lambda holds a copy of the repository pointer, so the step does not have to go back to
    // the notifier for it.
    return statusWrite(self, [self](AsyncStatus s) { self->setState(std::move(s)); },
                       [repository, noteId] { return repository->deleteNote(noteId); });
}

QCoro::Task<bool> NoteNotifier::moveNoteToFolder(std::optional<QString> folderId, QString noteId) {
    return runMove(this, std::move(folderId), std::move(noteId));
}

// Sends only the folder and the note's id, so moving a note needs neither its title nor its
// content and skips the stored-note lookup of an update. An unset folder is passed on as it is.
QCoro::Task<bool> NoteNotifier::runMove(NoteNotifier *self, std::optional<QString> folderId, QString noteId) {
    auto repository = self->ref().read(noteRepositoryProvider);
    return statusWrite(self, [self](AsyncStatus s) { self->setState(std::move(s)); },
                       [repository, folderId, noteId] { return repository->updateNoteFolder(folderId, noteId); });
}

// --- folder writes ------------------------------------------------------------------------------

QCoro::Task<bool> NoteFolderNotifier::createFolder(QString emoji, QString name, QString id) {
    return runCreate(this, std::move(emoji), std::move(name), std::move(id));
}

QCoro::Task<bool> NoteFolderNotifier::runCreate(NoteFolderNotifier *self, QString emoji, QString name, QString id) {
    auto repository = self->ref().read(noteRepositoryProvider);
    return statusWrite(self, [self](AsyncStatus s) { self->setState(std::move(s)); },
                       [repository, emoji, name, id] { return writeNewFolder(repository, emoji, name, id); });
}

QCoro::Task<bool> NoteFolderNotifier::updateFolder(QString emoji, QString folderId, QString name) {
    return runUpdate(this, std::move(emoji), std::move(folderId), std::move(name));
}

// Goes through writeFolderUpdate and not straight to the repository, because the folder's order
// has to be looked up first.
QCoro::Task<bool> NoteFolderNotifier::runUpdate(NoteFolderNotifier *self, QString emoji, QString folderId,
                                                QString name) {
    auto repository = self->ref().read(noteRepositoryProvider);
    return statusWrite(self, [self](AsyncStatus s) { self->setState(std::move(s)); },
                       [repository, emoji, folderId, name] { return writeFolderUpdate(repository, emoji, folderId, name); });
}

QCoro::Task<bool> NoteFolderNotifier::deleteFolder(QString folderId) { return runDelete(this, std::move(folderId)); }

QCoro::Task<bool> NoteFolderNotifier::runDelete(NoteFolderNotifier *self, QString folderId) {
    auto repository = self->ref().read(noteRepositoryProvider);
    return statusWrite(self, [self](AsyncStatus s) { self->setState(std::move(s)); },
                       [repository, folderId] { return repository->deleteFolder(folderId); });
}

QCoro::Task<bool> NoteImageNotifier::insertNoteImages(QString noteId, QStringList imageIds) {
    return runInsert(this, std::move(noteId), std::move(imageIds));
}

// Links images by id and uploads nothing, so the caller must already have the ids. They are passed
// on in the order given.
QCoro::Task<bool> NoteImageNotifier::runInsert(NoteImageNotifier *self, QString noteId, QStringList imageIds) {
    auto repository = self->ref().read(noteRepositoryProvider);
    return statusWrite(self, [self](AsyncStatus s) { self->setState(std::move(s)); },
                       [repository, noteId, imageIds] { return repository->insertNoteImages(noteId, imageIds); });
}

} // namespace kivelo
