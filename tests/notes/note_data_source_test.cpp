// The note data source against the stand-in: paging, search, folder counts, the private-note rule,
// safe updates, picture upload and the content's picture conversion.

#include "note_backend_fixture.h"
#include "request_log.h"
#include "repository/note_repository.h"
#include "supabase/supabase_client.h"

#include <QImage>
#include <QJsonDocument>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

class NoteDataSourceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<NoteBackendFixture> _fx;
    NoteDataSource _source;

    void signInAlice() { _fx->signIn(u"alice@kivelo.test"_s, kSatoFamily, kAlice); }

private slots:
    void init() {
        QString error;
        _fx = std::make_unique<NoteBackendFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        signInAlice();
    }
    void cleanup() {
        if (_fx && _fx->backend) _fx->restoreNotes();
        _fx.reset();
    }

    // The list is read through the backend's read function only, one call a page from the number
    // of notes received so far; the table itself is not read for it.
    void pagesOfTwentyUntilTheEnd() {
        _fx->fillSatoNotes(45);
        RequestLog log(*_fx->client);
        QList<int> sizes;
        QStringList titles;
        for (int offset = 0;;) {
            const auto page = awaitTask(_source.fetchNotesWithFolder(std::nullopt, offset));
            sizes.append(page.size());
            for (const Note &n : page) {
                titles.append(n.title());
                // The list shows no text: a note's content (up to megabytes) is not read for it.
                QVERIFY2(!n.content().has_value(), qPrintable(n.title()));
            }
            offset += page.size();
            if (page.size() < NoteDataSource::kPageSize) break;
        }
        QCOMPARE(sizes, (QList<int>{20, 20, 5}));
        QCOMPARE(titles.first(), u"Paged 1"_s);
        QCOMPARE(titles.last(), u"Paged 45"_s);
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), 45);
        const QList<QUrlQuery> calls = log.to(u"rpc/get_notes_with_folder_v2"_s);
        QCOMPARE(calls.size(), 3);
        QVERIFY(log.to(u"notes"_s).isEmpty());
        // One folder's list: every third note.
        const auto recipes = awaitTask(_source.fetchNotesWithFolder(kRecipesFolder, 0));
        QCOMPARE(recipes.size(), 15);
        QVERIFY(recipes.first().folder().has_value());
        QCOMPARE(recipes.first().folder()->name(), u"Recipes"_s);
    }

    // Page by page, the list holds every note the member may see once, in the order of one whole
    // read of the table, for all notes and for one folder: other members' private notes (between
    // and at the page boundaries, some sharing an instant) never come, the member's own do.
    void pagesGiveEveryVisibleNoteOnceInOrder_data() {
        QTest::addColumn<bool>("asBob");
        QTest::addColumn<bool>("inFolder");
        QTest::newRow("Alice, all notes") << false << false;
        QTest::newRow("Alice, one folder") << false << true;
        QTest::newRow("Bob, all notes") << true << false;
        QTest::newRow("Bob, one folder") << true << true;
    }

    void pagesGiveEveryVisibleNoteOnceInOrder() {
        QFETCH(bool, asBob);
        QFETCH(bool, inFolder);
        _fx->fillSatoNotes(90);
        // Every seventh note Bob's private one, every eleventh Alice's; 19 to 22 and 39 to 42 share
        // one instant across the first and second page boundaries.
        _fx->sql(u"update public.notes set is_private = true, created_user_id = '%1' "
                 "where group_id = '%2' and mod(substring(title from 7)::int, 7) = 0;"
                 "update public.notes set is_private = true where group_id = '%2' and mod(substring(title from 7)::int, 11) = 0;"
                 "update public.notes set updated_at = (select updated_at from public.notes where title = 'Paged 20') "
                 "where title in ('Paged 19', 'Paged 21', 'Paged 22');"
                 "update public.notes set updated_at = (select updated_at from public.notes where title = 'Paged 40') "
                 "where title in ('Paged 39', 'Paged 41', 'Paged 42');"_s.arg(kBob, kSatoFamily));
        if (asBob) _fx->signIn(u"bob@kivelo.test"_s, kSatoFamily, kBob);
        const std::optional<QString> folder = inFolder ? std::optional<QString>(kRecipesFolder) : std::nullopt;

        PostgrestQuery whole = _fx->client->from(u"notes"_s).select(u"id"_s).eq(u"group_id"_s, kSatoFamily);
        if (folder) whole.eq(u"folder_id"_s, *folder);
        QStringList expected;
        for (const QJsonValue &row : awaitTask(whole.order(u"updated_at"_s, SortOrder::descending, NullsOrder::last)
                                                   .order(u"id"_s, SortOrder::ascending)
                                                   .rows())) {
            expected.append(row.toObject().value(u"id"_s).toString());
        }
        // What the member may see, counted apart from the policies.
        const QString hiddenCreator = asBob ? kAlice : kBob;
        const int visible = _fx->sql(u"select count(*) from public.notes where group_id = '%1' %2 "
                                     "and not (is_private and created_user_id = '%3')"_s
                                         .arg(kSatoFamily, folder ? u"and folder_id = '%1'"_s.arg(*folder) : QString(),
                                              hiddenCreator))
                                .toInt();
        QCOMPARE(expected.size(), visible);

        QStringList paged;
        for (int offset = 0;;) {
            const QList<Note> page = awaitTask(_source.fetchNotesWithFolder(folder, offset));
            for (const Note &n : page) {
                paged.append(n.id());
                QVERIFY2(!n.isPrivate() || n.createdUserId() != hiddenCreator, qPrintable(n.title()));
            }
            offset += int(page.size());
            if (page.size() < NoteDataSource::kPageSize) break;
        }
        QCOMPARE(paged, expected);
    }

    void folderCountsAndPrivateNotes() {
        // Alice does not see Bob's private note, Bob does; Carol sees nothing of the Satos.
        auto folders = awaitTask(_source.fetchNoteFoldersWithTotalNote());
        QCOMPARE(folders.totalNote(), 45);
        QCOMPARE(folders.noteFolders().size(), 4);
        QCOMPARE(folders.noteFolders().at(0).name(), u"Recipes"_s);
        QCOMPARE(folders.noteFolders().at(0).noteCount(), 1 + 9);
        QCOMPARE(folders.noteFolders().at(3).emoji(), std::nullopt);
        QVERIFY(!awaitTask(_source.fetchNoteById(kBobsPrivateNote)).has_value());
        QVERIFY(!awaitTask(_source.fetchNoteById(kGreenNote)).has_value());
        const auto found = awaitTask(_source.searchNotes(u"present"_s));
        QVERIFY(found.isEmpty());

        _fx->signIn(u"bob@kivelo.test"_s, kSatoFamily, kBob);
        QCOMPARE(awaitTask(_source.fetchNoteFoldersWithTotalNote()).totalNote(), 46);
        QVERIFY(awaitTask(_source.fetchNoteById(kBobsPrivateNote)).has_value());

        // Asking for another household's folders gives nothing.
        _fx->signIn(u"carol@kivelo.test"_s, kSatoFamily, kCarol);
        folders = awaitTask(_source.fetchNoteFoldersWithTotalNote());
        QCOMPARE(folders.totalNote(), 0);
        QVERIFY(folders.noteFolders().isEmpty());
        QVERIFY(awaitTask(_source.fetchNotesWithFolder(std::nullopt, 0)).isEmpty());
    }

    void searchFindsByTextOnly_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("title, any case") << u"cURRY"_s << QStringList{u"Curry for eight"_s};
        QTest::newRow("content") << u"Passports"_s << QStringList{u"Kyoto trip"_s};
        QTest::newRow("filter characters") << u"a,b(c)\"d"_s << QStringList{u"Odd a,b(c)\"d"_s};
        QTest::newRow("percent wildcard") << u"Odd%d"_s << QStringList{u"Odd a,b(c)\"d"_s};
        QTest::newRow("query characters") << u"x&select=id#"_s << QStringList{};
        QTest::newRow("one blank") << u" "_s << QStringList{};
    }
    void searchFindsByTextOnly() {
        QFETCH(QString, term);
        QFETCH(QStringList, titles);
        _fx->sql(u"update public.notes set title = 'Odd a,b(c)\"d' where id = '82000000-0000-4000-8000-000000000004';"_s);
        if (term == u" "_s) {
            // Every titled note of several words matches a blank; only check that it is a search.
            QVERIFY(!awaitTask(_source.searchNotes(term)).isEmpty());
            return;
        }
        RequestLog log(*_fx->client);
        QStringList got;
        for (const Note &n : awaitTask(_source.searchNotes(term))) got.append(n.title());
        QCOMPARE(got, titles);
        // The match runs in the backend, on title and content, within the group: one request.
        const QList<QUrlQuery> reads = log.to(u"notes"_s);
        QCOMPARE(reads.size(), 1);
        QVERIFY(reads.first().queryItemValue(u"or"_s, QUrl::FullyDecoded).contains(u"content.ilike."_s));
        QCOMPARE(reads.first().queryItemValue(u"group_id"_s), u"eq."_s + kSatoFamily);
    }

    void updateWritesTextOnlyInsideTheGroup() {
        // Moved to another folder meanwhile: a save keeps the move and the creator.
        awaitTask(_source.updateNoteFolderIdForNote(kTravelFolder, kCurryNote));
        UpdateNote::Fields f;
        f.id = kCurryNote;
        f.title = u"Curry for ten"_s;
        f.content = uR"([{"insert":"Hello\n"}])"_s;
        f.folderId = kRecipesFolder;
        f.updatedAt = Timestamp::nowUtc();
        f.groupId = kSatoFamily;
        f.createdUserId = kBob; // not written: the stored creator stays
        f.updatedUserId = kAlice;
        awaitTask(_source.updateNote(UpdateNote(f)));
        const Note saved = *awaitTask(_source.fetchNoteById(kCurryNote));
        QCOMPARE(saved.title(), u"Curry for ten"_s);
        QCOMPARE(saved.folderId(), std::optional<QString>(kTravelFolder));
        QCOMPARE(saved.createdUserId(), kAlice);

        // Not in the current group (or deleted): refused, nothing written.
        f.groupId = kGreenHouse;
        f.title = u"Moved away"_s;
        QVERIFY_THROWS_EXCEPTION(Exception, awaitTask(_source.updateNote(UpdateNote(f))));
        f.groupId = kSatoFamily;
        f.id = u"82000000-0000-4000-8000-00000000ffff"_s;
        QVERIFY_THROWS_EXCEPTION(Exception, awaitTask(_source.updateNote(UpdateNote(f))));
        QCOMPARE(awaitTask(_source.fetchNoteById(kCurryNote))->title(), u"Curry for ten"_s);
    }

    void folderWritesAndDelete() {
        CreateNoteFolder::Fields c;
        c.id = u"81000000-0000-4000-8000-0000000000aa"_s;
        c.name = u"Work"_s;
        c.emoji = u"💼"_s;
        c.groupId = kSatoFamily;
        awaitTask(_source.createNoteFolder(CreateNoteFolder(c)));
        const auto created = awaitTask(_source.fetchNoteFolderById(c.id));
        QVERIFY(created.has_value());
        QCOMPARE(created->order(), 4); // after the four demo folders
        UpdateNoteFolder::Fields u;
        u.id = c.id;
        u.name = u"Office"_s;
        u.emoji = u"🗂"_s;
        u.groupId = kSatoFamily;
        u.order = created->order();
        u.updatedAt = Timestamp::nowUtc();
        awaitTask(_source.updateNoteFolder(UpdateNoteFolder(u)));
        const auto renamed = awaitTask(_source.fetchNoteFolderById(c.id));
        QCOMPARE(renamed->name(), u"Office"_s);
        QCOMPARE(renamed->emoji(), u"🗂"_s);
        QCOMPARE(renamed->order(), 4);
        awaitTask(_source.updateNoteFolderIdForNote(c.id, kCurryNote));
        awaitTask(_source.deleteNoteFolder(c.id));
        QVERIFY(!awaitTask(_source.fetchNoteFolderById(c.id)).has_value());
        QCOMPARE(awaitTask(_source.fetchNoteById(kCurryNote))->folderId(), std::nullopt);
        awaitTask(_source.deleteNoteById(kCurryNote));
        QVERIFY(!awaitTask(_source.fetchNoteById(kCurryNote)).has_value());
    }

    void pictureUploadAndContentConversion() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Photo.PNG"_s);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file, "PNG"));
        const AppImage uploaded = awaitTask(_source.uploadNoteImage(file));
        QCOMPARE(uploaded.filePath(), kSatoFamily + u"/notes/"_s + uploaded.id() + u".png"_s);
        QCOMPARE(uploaded.mimeType(), std::optional<QString>(u"image/png"_s));
        const QString url = awaitTask(_source.getSignedUrl(uploaded.filePath()));
        QCOMPARE(NoteDataSource::imageIdFromUrl(url), std::optional<QString>(uploaded.id()));
        awaitTask(_source.insertNoteImages(kCurryNote, {uploaded.id()}));

        // Stored with the id, opened with a signed address, saved back with the id. Another
        // site's picture is kept as its address.
        const QString stored = uR"([{"insert":"a"},{"insert":{"image":"%1"}},{"insert":{"image":"https://example.com/cat.png"}},{"insert":"\n"}])"_s.arg(uploaded.id());
        _fx->sql(u"update public.notes set content = $$%1$$ where id = '%2';"_s.arg(stored, kCurryNote));
        const Note opened = awaitTask(_source.fetchNoteWithImages(kCurryNote));
        QVERIFY(opened.content()->contains(u"/object/sign/app_images/"_s));
        QCOMPARE(opened.noteImages().size(), 2); // the seed's picture and the new one
        QVERIFY(opened.noteImages().last().appImage().url().has_value());
        QCOMPARE(NoteDataSource::replaceImageUrlsWithIds(*opened.content()), stored);

        // The stored row leaves the picture's size empty.
        QCOMPARE(uploaded.width(), std::nullopt);
        QCOMPARE(_fx->sql(u"select coalesce(width::text, 'none') || ' ' || coalesce(height::text, 'none') "
                          "from public.app_images where id = '%1'"_s.arg(uploaded.id())).trimmed(),
                 u"none none"_s);

        // No note, or another member's private note: not found either way.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(_source.fetchNoteWithImages(u"82000000-0000-4000-8000-0000000009ff"_s)));
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(_source.fetchNoteWithImages(kBobsPrivateNote)));

        // The list's thumbnail is the note's first picture that signs.
        const auto page = awaitTask(NoteRepository(std::make_shared<NoteDataSource>()).getNotesWithPaging(kRecipesFolder, 0));
        const auto curry = std::find_if(page.begin(), page.end(), [](const Note &n) { return n.id() == kCurryNote; });
        QVERIFY(curry != page.end());
        QCOMPARE(curry->noteImages().size(), 1);
    }

    // A listed note's thumbnail is its first picture that signs: one whose stored object is gone is
    // passed over for the next, and a note none of whose pictures signs is listed without one.
    void thumbnailIsTheFirstPictureThatSigns() {
        _fx->fillSatoNotes(3);
        const QString gone = u"86000000-0000-4000-8000-000000000901"_s;
        const QString kept = u"86000000-0000-4000-8000-000000000902"_s;
        const QString other = u"86000000-0000-4000-8000-000000000903"_s;
        _fx->sql(u"insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id) "
                 "select v.id, '%4', '%4/notes/' || v.id || '.png', 1, 'note', now(), '%5' "
                 "from (values ('%1'::uuid), ('%2'::uuid), ('%3'::uuid)) v(id);"
                 "insert into storage.objects (service, bucket_id, name, content_type, size) values "
                 "('storage', 'app_images', '%4/notes/%2.png', 'image/png', 1), "
                 "('storage', 'app_images', '%4/notes/%3.png', 'image/png', 1) on conflict do nothing;"
                 "insert into public.note_images (note_id, image_id, group_id, created_at) "
                 "select n.id, v.image, '%4', now() + v.at * interval '1 second' from public.notes n join (values "
                 "('Paged 1', '%1'::uuid, 0), ('Paged 1', '%2'::uuid, 1), ('Paged 2', '%3'::uuid, 0), "
                 "('Paged 3', '%1'::uuid, 0)) v(title, image, at) on v.title = n.title where n.group_id = '%4' order by v.at;"_s
                     .arg(gone, kept, other, kSatoFamily, kAlice));
        const QList<Note> page =
            awaitTask(NoteRepository(std::make_shared<NoteDataSource>()).getNotesWithPaging(std::nullopt, 0));
        QHash<QString, QStringList> shown;
        for (const Note &n : page) {
            for (const NoteImages &image : n.noteImages()) {
                QVERIFY2(image.appImage().url().has_value(), qPrintable(n.title()));
                shown[n.title()].append(image.appImage().id());
            }
        }
        QCOMPARE(shown.value(u"Paged 1"_s), QStringList{kept});
        QCOMPARE(shown.value(u"Paged 2"_s), QStringList{other});
        QCOMPARE(shown.value(u"Paged 3"_s), QStringList());
    }

    // A note opens with its whole content, however long it is.
    void aLongNoteOpensWhole_data() {
        QTest::addColumn<QString>("content");
        const QString text = QStringLiteral("[{\"insert\":\"café 日本 \\\"q\\\" \"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"bullet\"}}]").repeated(40);
        QTest::newRow("long") << text;
        QTest::newRow("no content") << QString();
    }
    void aLongNoteOpensWhole() {
        QFETCH(QString, content);
        _fx->sql(content.isNull() ? u"update public.notes set content = null where id = '%1';"_s.arg(kCurryNote)
                                  : u"update public.notes set content = $$%1$$ where id = '%2';"_s.arg(content, kCurryNote));
        const Note opened = awaitTask(_source.fetchNoteWithImages(kCurryNote));
        QCOMPARE(opened.content().has_value(), !content.isNull());
        if (!content.isNull()) {
            QCOMPARE(QJsonDocument::fromJson(opened.content()->toUtf8()), QJsonDocument::fromJson(content.toUtf8()));
        }
        QCOMPARE(opened.title(), u"Curry for eight"_s);
        QCOMPARE(opened.noteImages().size(), 1);
    }

    void conversionLeavesOtherContentAlone_data() {
        QTest::addColumn<QString>("content");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain words") << u"just text"_s;
        QTest::newRow("object") << uR"({"image":"https://h/storage/v1/object/sign/app_images/g/notes/x.png"})"_s;
        QTest::newRow("local path kept") << uR"([{"insert":{"image":"/home/me/secret.png"}}])"_s;
        QTest::newRow("foreign url kept") << uR"([{"insert":{"image":"http://10.0.0.1/a/b.png?x=1"}}])"_s;
    }
    void conversionLeavesOtherContentAlone() {
        QFETCH(QString, content);
        QCOMPARE(NoteDataSource::replaceImageUrlsWithIds(content), content);
        QCOMPARE(awaitTask(_source.replaceImageIdsWithUrls(content)).isEmpty(), content.isEmpty());
    }

    void extensionsAndTypes() {
        QCOMPARE(NoteDataSource::pictureExtension(u"Photo.JPG"_s), u".jpg"_s);
        QCOMPARE(NoteDataSource::pictureExtension(u"scan.TIFF"_s), u".tiff"_s);
        QCOMPARE(NoteDataSource::mimeType(NoteDataSource::pictureExtension(u"scan.TIFF"_s)), u"image/jpeg"_s);
        // Only the file's own name counts: a dot in a folder gives no extension.
        QCOMPARE(NoteDataSource::pictureExtension(u"/home/me/v1.2/noext"_s), QString());
        QCOMPARE(NoteDataSource::pictureExtension(u"noext"_s), QString());
        QCOMPARE(NoteDataSource::mimeType(u".webp"_s), u"image/webp"_s);
        QCOMPARE(NoteDataSource::mimeType(QString()), u"image/jpeg"_s);
    }
};

QTEST_MAIN(NoteDataSourceTest)
#include "note_data_source_test.moc"
