// The note records: what their readers accept and refuse, and the exact key sets the writers send.

#include "foundation/core/record_format_exception.h"
#include "model/core/note/create_note.h"
#include "model/core/note/create_note_folder.h"
#include "model/core/note/note.h"
#include "model/core/note/note_folder_with_total_note.h"
#include "model/core/note/update_note.h"
#include "model/core/note/update_note_folder.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

// A literal that fails to parse gives a null document, whose object() is empty, so a typo in test
// JSON shows up as missing keys and not as a parse error.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

// One row that fills the optional parts of a note. The embedded folder has neither note_count nor
// order, the nested times are null, and updated_at carries a half second, so reading it also
// covers fractions.
const char *kNoteRow = R"({"id":"n1","title":"Shopping","content":"[]","folder_id":"f1","group_id":"g1",
  "created_at":"2024-06-01T09:00:00Z","updated_at":"2024-06-02T10:30:00.5Z","created_user_id":"m1","is_private":true,
  "folder":{"id":"f1","name":"Home","emoji":null,"group_id":"g1","created_at":null,"updated_at":null},
  "note_images":[{"note_id":"n1","app_image":{"id":"i1","group_id":"g1","file_path":"g1/notes/i1.png","size":10,
  "type":"note","uploaded_at":"2024-06-01T09:00:00Z","uploaded_by_user_id":"m1","created_at":null,"updated_at":null,
  "mime_type":"image/png"}}]})";

// Gives the whole object as compact text, values included. QJsonObject sorts its keys, so this
// text shows which keys and values are sent but not their order; the order has to be checked on
// OrderedJsonObject::keys().
QString keys(const OrderedJsonObject &o) {
    return QString::fromUtf8(QJsonDocument(o.toJsonObject()).toJson(QJsonDocument::Compact));
}

} // namespace

class NoteRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void readsAFullNoteRow() {
        const Note note = Note::fromJson(json(kNoteRow));
        QCOMPARE(note.id(), u"n1"_s);
        QCOMPARE(note.folderId(), std::optional<QString>(u"f1"_s));
        QVERIFY(note.isPrivate());
        QVERIFY(note.folder().has_value());
        // An embedded folder carries no count or order.
        QCOMPARE(note.folder()->noteCount(), 0);
        QCOMPARE(note.folder()->order(), 0);
        QCOMPARE(note.noteImages().size(), 1);
        QCOMPARE(note.noteImages().first().appImage().filePath(), u"g1/notes/i1.png"_s);
        // Written out and read back, the note must equal itself, so a field that the writer drops
        // or the reader changes fails here.
        QCOMPARE(Note::fromJson(note.toJson().toJsonObject()), note);
        // The row is parsed a second time so that two separate but equal notes are hashed; equal
        // values must hash alike to work as keys in QHash or QSet.
        QCOMPARE(qHash(Note::fromJson(json(kNoteRow))), qHash(note));
        QVERIFY(note.toString().startsWith(u"Note(id: n1, title: Shopping, "_s));
        // A copy with no change is equal; any field can be replaced, an optional one cleared.
        QCOMPARE(note.copyWith([](Note::Fields &) {}), note);
        // The id and the embedded folder are separate fields, so moving a note out of its folder
        // means clearing both. The pictures, untouched by the callback, must carry over.
        const Note loose = note.copyWith([](Note::Fields &f) {
            f.folderId.reset();
            f.folder.reset();
        });
        QVERIFY(!loose.folderId() && !loose.folder());
        QCOMPARE(loose.noteImages(), note.noteImages());
    }

    void minimalRowTakesDefaults() {
        // An empty title is accepted because the key is there; a row without the key is refused,
        // as the "no title" row below shows. A folder that is null counts as no folder.
        const Note note = Note::fromJson(json(R"({"id":"n","title":"","group_id":"g","created_user_id":"m","folder":null})"));
        QCOMPARE(note.title(), QString());
        QVERIFY(!note.isPrivate());
        QVERIFY(note.noteImages().isEmpty());
        QVERIFY(!note.folder().has_value());
        QVERIFY(!note.content().has_value());
        QVERIFY(!note.updatedAt().has_value());
    }

    // Each row breaks one thing and names the key the exception must report. Nested faults are
    // given as a path from the note: a dot for a field inside an object, an index in brackets for
    // a list entry.
    void refusesBrokenRows_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("key");
        QTest::newRow("no creator") << uR"({"id":"n","title":"t","group_id":"g"})"_s << u"created_user_id"_s;
        QTest::newRow("no title") << uR"({"id":"n","group_id":"g","created_user_id":"m"})"_s << u"title"_s;
        // The folder is optional, but once it is an object its own required keys apply, so the
        // missing name is reported as folder.name.
        QTest::newRow("folder without name")
            << uR"({"id":"n","title":"t","group_id":"g","created_user_id":"m","folder":{"id":"f","group_id":"g"}})"_s
            << u"folder.name"_s;
        QTest::newRow("picture not an object")
            << uR"({"id":"n","title":"t","group_id":"g","created_user_id":"m","note_images":[3]})"_s
            << u"note_images[0]"_s;
        QTest::newRow("bad time")
            << uR"({"id":"n","title":"t","group_id":"g","created_user_id":"m","updated_at":"yesterday"})"_s
            << u"updated_at"_s;
        QTest::newRow("privacy as text")
            << uR"({"id":"n","title":"t","group_id":"g","created_user_id":"m","is_private":"yes"})"_s
            << u"is_private"_s;
    }
    // QFAIL leaves the function when the reader accepts the row. Only RecordFormatException is
    // caught, so a refusal by another exception type does not pass.
    void refusesBrokenRows() {
        QFETCH(QString, row);
        QFETCH(QString, key);
        try {
            Note::fromJson(QJsonDocument::fromJson(row.toUtf8()).object());
            QFAIL("read a broken row");
        } catch (const RecordFormatException &e) {
            QCOMPARE(e.key(), key);
            // The search is case-sensitive, so the lower-case note_images in a key cannot satisfy
            // it.
            QVERIFY(e.toString().contains(u"Note"_s));
        }
    }

    // The count arrives as 3.0 and must read as the integer 3. Unlike a note, this answer has no
    // required keys: an empty object gives no folders and a total of 0.
    void readsTheFolderAnswer() {
        const auto value = NoteFolderWithTotalNote::fromJson(json(
            R"({"note_folders":[{"id":"f","name":"Work","emoji":"💼","group_id":"g","note_count":3.0,"order":2}],"total_note":7})"));
        QCOMPARE(value.totalNote(), 7);
        QCOMPARE(value.noteFolders().size(), 1);
        QCOMPARE(value.noteFolders().first().noteCount(), 3);
        QCOMPARE(value.noteFolders().first().emoji(), std::optional<QString>(u"💼"_s));
        const auto empty = NoteFolderWithTotalNote::fromJson(QJsonObject());
        QVERIFY(empty.noteFolders().isEmpty());
        QCOMPARE(empty.totalNote(), 0);
    }

    // Fields left unset are still sent, as null, false or an empty string, so a key never
    // disappears because it has no value. The text comparison fixes the values, the key lists fix
    // the order.
    void writersSendEveryKeyInOrder() {
        CreateNote::Fields c;
        c.id = u"n"_s;
        c.groupId = u"g"_s;
        c.createdUserId = u"m"_s;
        QCOMPARE(keys(CreateNote(c).toJson()),
                 uR"({"content":null,"created_user_id":"m","folder_id":null,"group_id":"g","id":"n","is_private":false,"title":""})"_s);
        QCOMPARE(CreateNote(c).toJson().keys(),
                 (QStringList{u"id"_s, u"title"_s, u"content"_s, u"folder_id"_s, u"group_id"_s, u"created_user_id"_s,
                              u"is_private"_s}));
        UpdateNote::Fields u;
        u.updatedAt = Timestamp::utc(2024, 6, 2, 10, 30);
        // The same seven keys as for a new note, plus updated_at after folder_id and
        // updated_user_id after created_user_id.
        QCOMPARE(UpdateNote(u).toJson().keys(),
                 (QStringList{u"id"_s, u"title"_s, u"content"_s, u"folder_id"_s, u"updated_at"_s, u"group_id"_s,
                              u"created_user_id"_s, u"updated_user_id"_s, u"is_private"_s}));
        QCOMPARE(CreateNoteFolder(CreateNoteFolder::Fields{}).toJson().keys(),
                 (QStringList{u"id"_s, u"name"_s, u"emoji"_s, u"group_id"_s}));
        // The four keys of a new folder come first, followed by order and updated_at.
        QCOMPARE(UpdateNoteFolder(UpdateNoteFolder::Fields{}).toJson().keys(),
                 (QStringList{u"id"_s, u"name"_s, u"emoji"_s, u"group_id"_s, u"order"_s, u"updated_at"_s}));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that the meta-object is undefined and the test slots cannot be found.
QTEST_MAIN(NoteRecordsTest)
#include "note_records_test.moc"
