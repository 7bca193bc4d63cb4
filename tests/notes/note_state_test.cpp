// The note state against the stand-in: the paged list, the save that keeps privacy and creator,
// writes that report their failure, and a refresh that drops a page still on its way.

#include "note_backend_fixture.h"
#include "repository/note_repository.h"
#include "state/note/note_state.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

// Each test signs in through the fixture, builds its own ProviderContainer and drives the
// notifiers in it, then checks the state they publish or the rows in the database. Because the
// container is local to the test, no loaded list or error text carries over to the next one.
class NoteStateTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<NoteBackendFixture> _fx;

    // Runs the event loop until the list stops loading, for at most ten seconds. On a timeout the
    // macro marks the test as failed but returns only from this helper.
    static void waitIdle(ProviderContainer &c, const std::optional<QString> &folder) {
        QTRY_VERIFY_WITH_TIMEOUT(!c.read(paginatedNotesProvider(folder)).isLoading, 10000);
    }

private slots:
    // Qt Test calls this before each test function. A fixture that reports an error skips the test
    // instead of failing it; otherwise Alice is signed in, and tests that need someone else sign
    // in again.
    void init() {
        QString error;
        _fx = std::make_unique<NoteBackendFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _fx->signIn(u"alice@kivelo.test"_s, kSatoFamily, kAlice);
    }
    // The tests change notes in the database, so these are restored while the fixture still
    // exists, and only then is it dropped. The check covers a fixture that has no backend.
    void cleanup() {
        if (_fx && _fx->backend) _fx->restoreNotes();
        _fx.reset();
    }

    void pagesTwentyTwentyFive() {
        _fx->fillSatoNotes(45);
        ProviderContainer c;
        const std::optional<QString> all;
        // The result is ignored: this first read is there to start the provider loading.
        c.read(paginatedNotesProvider(all));
        waitIdle(c, all);
        QCOMPARE(c.read(paginatedNotesProvider(all)).notes.size(), 20);
        QVERIFY(c.read(paginatedNotesProvider(all)).hasMore);
        auto &list = c.notifier(paginatedNotesProvider(all));
        // Kept from before loadMore, to show that the longer list extends this one and that the
        // held value still counts 20 notes afterwards.
        const ListedNotes firstPage = c.read(paginatedNotesProvider(all)).notes;
        awaitTask(list.loadMore());
        QCOMPARE(c.read(paginatedNotesProvider(all)).notes.size(), 40);
        // The page was added after the notes listed, which were neither copied nor read again.
        QVERIFY(c.read(paginatedNotesProvider(all)).notes.extends(firstPage));
        QCOMPARE(firstPage.size(), 20);
        awaitTask(list.loadMore());
        const auto &state = c.read(paginatedNotesProvider(all));
        QCOMPARE(state.notes.size(), 45);
        // The third page brings 5 notes, 45 less the 40 already listed. Being shorter than 20, it
        // ends the list without a further request.
        QVERIFY(!state.hasMore);
        QCOMPARE(list.offset(), 45);
        awaitTask(list.loadMore()); // nothing more to load
        QCOMPARE(c.read(paginatedNotesProvider(all)).notes.size(), 45);
    }

    // A full page of 20 cannot show whether more follow, so hasMore stays true. The next load
    // brings nothing, and that is what turns it false.
    void exactlyTwentyEndsWithAnEmptyPage() {
        _fx->fillSatoNotes(20);
        ProviderContainer c;
        const std::optional<QString> all;
        c.read(paginatedNotesProvider(all));
        waitIdle(c, all);
        QVERIFY(c.read(paginatedNotesProvider(all)).hasMore);
        awaitTask(c.notifier(paginatedNotesProvider(all)).loadMore());
        QCOMPARE(c.read(paginatedNotesProvider(all)).notes.size(), 20);
        QVERIFY(!c.read(paginatedNotesProvider(all)).hasMore);
    }

    void refreshDropsAPageOnItsWay() {
        _fx->fillSatoNotes(45);
        ProviderContainer c;
        const std::optional<QString> all;
        c.read(paginatedNotesProvider(all));
        waitIdle(c, all);
        auto &list = c.notifier(paginatedNotesProvider(all));
        auto more = list.loadMore(); // on its way
        awaitTask(list.refresh());
        // The older load is awaited after the refresh so that its late result has had its chance
        // to arrive. Had it been added, the list and the offset would stand at 40 instead of 20.
        awaitTask(std::move(more));
        QCOMPARE(c.read(paginatedNotesProvider(all)).notes.size(), 20);
        QCOMPARE(list.offset(), 20);
    }

    // The update call is given neither privacy nor creator, so both must survive from the stored
    // note. Bob signs in because the private note is his.
    void saveKeepsPrivacyAndCreatorAndReportsFailure() {
        _fx->signIn(u"bob@kivelo.test"_s, kSatoFamily, kBob);
        ProviderContainer c;
        auto &notes = c.notifier(noteNotifierProvider);
        QVERIFY(awaitTask(notes.updateNote(uR"([{"insert":"Kite\n"}])"_s, std::nullopt, kBobsPrivateNote, u"Gift"_s)));
        // In SQL, joining text with a null gives null, so a missing updated_user_id would empty
        // the whole result and fail the check below.
        const QString row = _fx->sql(
            u"select is_private || ',' || created_user_id || ',' || updated_user_id from public.notes where id = '%1'"_s
                .arg(kBobsPrivateNote));
        // Both %1 places take Bob's id: he is still the creator and is now also the last to
        // update.
        QVERIFY2(row.contains(u"true,%1,%1"_s.arg(kBob)), qPrintable(row));

        // Deleted meanwhile: the save says so instead of reporting success.
        _fx->sql(u"delete from public.notes where id = '%1'"_s.arg(kBobsPrivateNote));
        QVERIFY(!awaitTask(notes.updateNote(u"x"_s, std::nullopt, kBobsPrivateNote, u"Gift"_s)));
        QCOMPARE(c.read(noteNotifierProvider).errorText(), u"Exception: Note not found"_s);
    }

    // The sign-in has an email but an empty group and member. That is enough for createNote to
    // give no id and to leave an error in the state.
    void createWithoutGroupGivesNothing() {
        _fx->signIn(u"alice@kivelo.test"_s, QString(), QString());
        ProviderContainer c;
        QCOMPARE(awaitTask(c.notifier(noteNotifierProvider).createNote(std::nullopt)), std::nullopt);
        QCOMPARE(c.read(noteNotifierProvider).errorText(), u"Exception: User not authenticated"_s);
    }

    // The open note comes in working form: its picture embeds hold signed addresses and its
    // pictures are signed; a note that is not there gives nothing, without an error.
    void theSelectedNoteOpensWithSignedPictures() {
        const QString picture =
            _fx->sql(u"select image_id from public.note_images where note_id = '%1' limit 1"_s.arg(kCurryNote)).trimmed();
        QVERIFY(!picture.isEmpty());
        // Stored content names the picture by its bare id; the signed address appears only in the
        // note as opened.
        const QString stored = uR"([{"insert":"Spices"},{"insert":{"image":"%1"}},{"insert":"\n"}])"_s.arg(picture);
        // Dollar quoting lets the JSON go into the statement without escaping. Both values are
        // passed to one arg() call, so a percent sign in the content is not taken for a
        // placeholder.
        _fx->sql(u"update public.notes set content = $$%1$$ where id = '%2';"_s.arg(stored, kCurryNote));
        ProviderContainer c;
        // The callback does nothing; the subscription is held so that the provider stays listened
        // to while the selected id changes.
        auto keep = c.listen(selectedNoteProvider, [](const AsyncValue<std::optional<Note>> &) {});
        // A value alone is not enough, since an earlier one may still be there during a reload.
        const auto settled = [&] { return c.read(selectedNoteProvider).hasValue() && !c.read(selectedNoteProvider).isLoading(); };
        c.set(selectedNoteIdProvider, std::optional<QString>(kCurryNote));
        // Also waits for a note to be present, because a settled answer may still be the empty one
        // from before the selection.
        QTRY_VERIFY_WITH_TIMEOUT(settled() && c.read(selectedNoteProvider).valueOrNull()->has_value(), 10000);
        const Note note = **c.read(selectedNoteProvider).valueOrNull();
        QVERIFY2(note.content()->contains(u"/object/sign/app_images/"_s), qPrintable(*note.content()));
        QVERIFY(!note.content()->contains(u"\"image\":\""_s + picture));
        // Turning the addresses back into ids must give the stored text exactly, so opening and
        // saving a note leaves its content unchanged.
        QCOMPARE(NoteRepository::replaceImageUrlsWithIds(*note.content()), stored);
        QVERIFY(!note.noteImages().isEmpty());
        for (const NoteImages &image : note.noteImages()) QVERIFY(image.appImage().url().has_value());

        c.set(selectedNoteIdProvider, std::optional<QString>(u"82000000-0000-4000-8000-0000000009ff"_s));
        // Waiting for the empty value keeps the previously opened note from being taken as the
        // answer for the unknown id.
        QTRY_VERIFY_WITH_TIMEOUT(settled() && !c.read(selectedNoteProvider).valueOrNull()->has_value(), 10000);
        QVERIFY(!c.read(selectedNoteProvider).hasError());
    }

    void folderWritesAndCounts() {
        ProviderContainer c;
        auto &folders = c.notifier(noteFolderNotifierProvider);
        QVERIFY(awaitTask(folders.createFolder(u"📁"_s, u"Work"_s)));
        auto keep = c.listen(noteFoldersProvider, [](const AsyncValue<NoteFolderWithTotalNote> &) {});
        QTRY_VERIFY_WITH_TIMEOUT(c.read(noteFoldersProvider).hasValue() && !c.read(noteFoldersProvider).isLoading(), 10000);
        const auto value = *c.read(noteFoldersProvider).valueOrNull();
        // Four folders from the fixture plus the new one, which is listed last; its id, needed for
        // the update, is taken from there.
        QCOMPARE(value.noteFolders().size(), 5);
        QCOMPARE(value.noteFolders().last().name(), u"Work"_s);
        QVERIFY(awaitTask(folders.updateFolder(u"💼"_s, value.noteFolders().last().id(), u"Office"_s)));
        // An update that matches no folder must return false and leave its reason in the
        // notifier's state.
        QVERIFY(!awaitTask(folders.updateFolder(u"💼"_s, u"81000000-0000-4000-8000-00000000ffff"_s, u"Gone"_s)));
        QCOMPARE(c.read(noteFolderNotifierProvider).errorText(), u"Exception: Folder not found"_s);
    }
};

QTEST_MAIN(NoteStateTest)
#include "note_state_test.moc"
