/*
 * Reads and writes a group's notes, folders and note pictures through the Supabase client, and
 * swaps the picture values inside a note's content between ids and signed addresses. The public
 * coroutine methods pass a copy of the data source to a static run… function, so a suspended
 * request holds its own preferences and client pointer and does not depend on the caller's object
 * staying alive. Lists, search, upload and picture links first load the group id from the
 * preferences. Opening a note chains several of these steps: the row is read, the ids in its
 * content are resolved, then its linked pictures are signed. Saving goes the other way, with
 * replaceImageUrlsWithIds giving the stored form.
 */
#include "data/note_data_source.h"
#include "data/create_once.h"
#include "data/listed_rows.h"

#include "data/json_values.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/record_format_exception.h"
#include "foundation/core/uuid.h"
#include "reactive/elsewhere.h"
#include "supabase/postgrest_filter.h"
#include "supabase/supabase_client.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <vector>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Receives the failures that are swallowed below, where a picture is left out or keeps its id
// instead of failing the whole call.
Q_LOGGING_CATEGORY(lcNotes, "kivelo.data.notes")

const QString kNotes = u"notes"_s;
const QString kFolders = u"note_folders"_s;
const QString kNoteImages = u"note_images"_s;
const QString kBucket = u"app_images"_s;
// A PostgREST select list: all columns of the note, plus the row of its folder nested under the
// key "folder", so one request brings both.
const QString kNoteWithFolder = u"*, folder:note_folders(id, name, emoji, group_id, created_at, updated_at)"_s;
// Nests the picture's row under the key "app_image", which runThumbnails checks for. Callers put
// their own columns and a comma in front, such as "note_id, " or "*, ".
const QString kPictureColumns =
    u"app_image:app_images(id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id, created_at, updated_at, mime_type)"_s;
// Holds the bucket name as well, so it has to change together with kBucket. The slash at the end
// makes the text after it begin with the group's segment.
const QString kSignPath = u"/storage/v1/object/sign/app_images/"_s;
// PostgREST matches these keys to the database function's parameter names, so they must stay the
// same on both sides. The folder key is sent even when no folder was given.
QJsonObject pageArguments(const std::optional<QString> &folderId, const QString &groupId, int offset) {
    QJsonObject o;
    o.insert(u"p_folder_id"_s, textOrNull(folderId));
    o.insert(u"p_group_id"_s, groupId);
    o.insert(u"p_offset"_s, offset);
    return o;
}

QJsonObject groupArguments(const QString &groupId) {
    QJsonObject o;
    o.insert(u"p_group_id"_s, groupId);
    return o;
}

// A column missing from an update's body keeps its stored value. Each key added here is therefore
// overwritten by every save of a note, also when someone else changed that column in the meantime.
QJsonObject notePatch(const UpdateNote &input) {
    QJsonObject o;
    o.insert(u"title"_s, input.title());
    o.insert(u"content"_s, input.content());
    o.insert(u"updated_at"_s, input.updatedAt().toIso8601());
    o.insert(u"updated_user_id"_s, input.updatedUserId());
    return o;
}

QJsonObject folderPatch(const UpdateNoteFolder &input) {
    QJsonObject o;
    o.insert(u"name"_s, input.name());
    o.insert(u"emoji"_s, input.emoji());
    o.insert(u"order"_s, input.order());
    o.insert(u"updated_at"_s, input.updatedAt().toIso8601());
    return o;
}

// Shared by moving a note and by emptying a folder before it is deleted. The key has to be present
// even without a folder: left out, the note would simply stay where it was.
QJsonObject folderIdPatch(const std::optional<QString> &folderId) {
    QJsonObject o;
    o.insert(u"folder_id"_s, textOrNull(folderId));
    return o;
}

QJsonArray oneRow(const OrderedJsonObject &row) { return QJsonArray{row.toJsonObject()}; }

// One row per picture, with a row id computed from the note id and the picture id together. Two
// pictures give two rows sent in one insert; an empty list gives no rows, a case runInsertImages
// stops before sending.
QJsonArray imageLinkRows(const QString &noteId, const QStringList &ids, const QString &groupId) {
    QJsonArray rows;
    for (const QString &id : ids) {
        QJsonObject o;
        o.insert(u"id"_s, linkRowId({noteId, id}));
        o.insert(u"note_id"_s, noteId);
        o.insert(u"image_id"_s, id);
        o.insert(u"group_id"_s, groupId);
        rows.append(o);
    }
    return rows;
}

// All three times are taken from uploadedAt. runUpload sets the three fields of the image to the
// same instant, so the stored row and the image it returns agree.
QJsonObject noteAppImageRow(const AppImage &image) {
    QJsonObject o;
    o.insert(u"id"_s, image.id());
    o.insert(u"group_id"_s, image.groupId());
    o.insert(u"file_path"_s, image.filePath());
    // A double holds whole numbers exactly up to 2^53, far above the byte count of a picture.
    o.insert(u"size"_s, double(image.size()));
    o.insert(u"type"_s, image.type());
    o.insert(u"uploaded_at"_s, image.uploadedAt().toIso8601());
    o.insert(u"uploaded_by_user_id"_s, image.uploadedByUserId());
    o.insert(u"created_at"_s, image.uploadedAt().toIso8601());
    o.insert(u"updated_at"_s, image.uploadedAt().toIso8601());
    o.insert(u"mime_type"_s, textOrNull(image.mimeType()));
    return o;
}

// The picture with its signed address.
AppImage signedImage(const AppImage &image, const QString &url) {
    AppImage::Changes changes;
    changes.url = std::optional<QString>(url);
    return image.copyWith(changes);
}

QList<Note> notesFrom(const QJsonArray &rows) { return listedRows(rows, &Note::fromJson, "Note"); }

// The notes of a list read, without their text even where the backend sent it (the read function
// does): the list never shows it, and a note may hold megabytes.
QList<Note> listedNotesFrom(const QJsonArray &rows) {
    return listedRows(
        rows,
        [](QJsonObject object) {
            // The object is the lambda's own copy, so the caller's rows keep their content.
            // Removing the key before the parse means no Note is built with the text at all.
            object.remove(u"content"_s);
            return Note::fromJson(object);
        },
        "Note");
}

// QJsonDocument writes only arrays and objects, so a single value is wrapped in a one-element
// array and the brackets are cut off again. The text a becomes ["a"], five characters, and the
// three from position 1 are "a" with its quotes.
QString compactValue(const QJsonValue &value) {
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

// The operations as compact JSON with "insert" first in each, as the editor writes them.
QString encodeOps(const QJsonArray &ops) {
    // QJsonObject keeps its keys sorted, so writing the array directly would put "attributes"
    // before "insert". An operation with the text Hi in bold comes out here as
    // {"insert":"Hi","attributes":{"bold":true}}.
    QString out = u"["_s;
    for (qsizetype i = 0; i < ops.size(); ++i) {
        if (i > 0) out += u',';
        const QJsonValue value = ops.at(i);
        // A value that is not an insert operation has no key to put first and is written as it
        // stands, so nothing is dropped from the content.
        if (!value.isObject() || !value.toObject().contains(u"insert"_s)) {
            out += compactValue(value);
            continue;
        }
        const QJsonObject op = value.toObject();
        out += u"{\"insert\":"_s + compactValue(op.value(u"insert"_s));
        for (auto it = op.begin(); it != op.end(); ++it) {
            // Already written at the front; a second time would give the object a duplicate key.
            if (it.key() == u"insert"_s) continue;
            out += u',' + compactValue(it.key()) + u':' + compactValue(it.value());
        }
        out += u'}';
    }
    return out + u']';
}

// Gives nothing for empty text, for text that does not parse and for JSON whose top level is an
// object. An empty array still counts as a list. Both conversions read "nothing" as content to
// hand back untouched.
std::optional<QJsonArray> opsOf(const QString &content) {
    if (content.isEmpty()) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    return doc.array();
}

// The picture value of an operation, when it is {"insert": {"image": "<text>"}}.
std::optional<QString> pictureOf(const QJsonValue &op) {
    if (!op.isObject()) return std::nullopt;
    const QJsonValue insert = op.toObject().value(u"insert"_s);
    if (!insert.isObject()) return std::nullopt;
    const QJsonValue image = insert.toObject().value(u"image"_s);
    if (!image.isString()) return std::nullopt;
    return image.toString();
}

// The operations of a stored content and where in them a picture embed holds an id (a value that
// does not begin with "http"), in document order; none for content that is empty or not a list.
struct StoredPictures {
    QJsonArray ops;
    QList<qsizetype> at;
};

StoredPictures storedPictures(const QString &content) {
    // Without the key "image" written plainly or with an escape, there is no picture embed: the
    // text is not parsed at all (a long note of plain text is megabytes of operations).
    if (!content.contains(u"\"image\""_s) && !content.contains(u"\\u"_s)) return {};
    StoredPictures found;
    auto ops = opsOf(content);
    if (!ops) return {};
    for (qsizetype i = 0; i < ops->size(); ++i) {
        const auto picture = pictureOf(ops->at(i));
        // The prefix also covers "https". Such a picture already has an address, so it is not
        // looked up.
        if (picture && !picture->startsWith(u"http"_s)) found.at.append(i);
    }
    // The positions in `at` are indexes into exactly these operations, so the two must stay
    // together and unedited. Without a position the operations are not needed, because
    // runIdsToUrls then returns the original text.
    if (!found.at.isEmpty()) found.ops = std::move(*ops);
    return found;
}

// QJsonObject hands out copies, so the changed inner object must be put back into the operation,
// or the new value would be lost. Other keys of the operation, such as "attributes", stay as they
// were.
QJsonValue withPicture(const QJsonValue &op, const QString &value) {
    QJsonObject o = op.toObject();
    QJsonObject insert = o.value(u"insert"_s).toObject();
    insert.insert(u"image"_s, value);
    o.insert(u"insert"_s, insert);
    return o;
}

} // namespace

NoteDataSource::NoteDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

// A client given to the constructor comes first; otherwise the shared instance is looked up on
// each call, so the data source can be built before the backend is initialised. In runThumbnails
// and runPicturePaths the call sits inside the try, so a missing client counts there as a failed
// lookup.
SupabaseClient *NoteDataSource::client() const {
    SupabaseClient *client = _client != nullptr ? _client : SupabaseClient::instance();
    if (client == nullptr) throw Exception(u"Backend is not initialised"_s);
    return client;
}

// --- content conversion ---------------------------------------------------------------------------

std::optional<QString> NoteDataSource::imageIdFromUrl(const QString &url) {
    // Anchored at both ends, so a file name that merely contains an id does not count. Being
    // static, the pattern is built once.
    static const QRegularExpression kId(u"^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"_s);
    // Strict parsing rejects a malformed address instead of repairing it. Only the path is
    // examined further, so the token in the query plays no part in the result.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != u"https"_s && parsed.scheme() != u"http"_s)) return std::nullopt;
    const QString path = parsed.path();
    const qsizetype at = path.indexOf(kSignPath);
    if (at < 0) return std::nullopt;
    // For a path that ends in app_images/G/notes/<id>.jpg the rest is G/notes/<id>.jpg, three
    // segments. A deeper path, or a second segment other than "notes", is not one of our note
    // pictures.
    const QStringList segments = path.mid(at + kSignPath.size()).split(u'/');
    // <group>/notes/<id>.<ext>
    if (segments.size() != 3 || segments.at(1) != u"notes"_s) return std::nullopt;
    QString name = segments.at(2);
    // Cut at the first dot, or kept whole without one. An id contains no dot, so whatever follows
    // the first is extension.
    name = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    if (!kId.match(name).hasMatch()) return std::nullopt;
    return name;
}

// Works at once on the calling thread, without any request, since the id is already part of the
// address. A picture value that does not begin with "http" is taken to be an id and passed over.
QString NoteDataSource::replaceImageUrlsWithIds(const QString &content) {
    auto ops = opsOf(content);
    if (!ops) return content;
    bool changed = false;
    for (qsizetype i = 0; i < ops->size(); ++i) {
        const auto picture = pictureOf(ops->at(i));
        if (!picture || !picture->startsWith(u"http"_s)) continue;
        if (const auto id = imageIdFromUrl(*picture)) {
            ops->replace(i, withPicture(ops->at(i), *id));
            changed = true;
        }
    }
    // With nothing swapped the caller's own text goes back, so its key order and spacing are not
    // rewritten and a comparison with the stored text shows no difference.
    return changed ? encodeOps(*ops) : content;
}

QCoro::Task<QString> NoteDataSource::replaceImageIdsWithUrls(QString content) {
    return runIdsToUrls(*this, std::move(content));
}

QCoro::Task<QString> NoteDataSource::runIdsToUrls(NoteDataSource self, QString content) {
    // The content is parsed, and written out again, on a worker: a note may hold megabytes (60,000
    // lines took the window for 700 ms), and most notes have no picture to swap at all.
    std::shared_ptr<const StoredPictures> found =
        co_await computeElsewhere([content] { return std::make_shared<const StoredPictures>(storedPictures(content)); });
    // Also the way out for content that is empty or not a list, which storedPictures reports as
    // having no positions.
    if (found->at.isEmpty()) co_return content;
    // One lookup per picture, all asked at once and taken in document order: one after another,
    // each waits for the one before (40 round trips for 20 pictures, a second and more against a
    // distant backend). A picture that cannot be looked up keeps its id; every lookup is collected,
    // also after one failed, so none is left running.
    std::vector<QCoro::Task<QString>> pending;
    // A QCoro task starts running when it is created, so the next loop already sets all the
    // lookups going and the one after it just collects them. The dereference of pictureOf holds
    // because `at` lists only operations for which it gave a value.
    pending.reserve(std::size_t(found->at.size()));
    for (const qsizetype at : found->at) pending.push_back(runImageUrl(self, *pictureOf(found->ops.at(at))));
    QList<std::optional<QString>> urls;
    urls.reserve(found->at.size());
    for (auto &lookup : pending) {
        try {
            urls.append(co_await std::move(lookup));
        } catch (const std::exception &e) {
            qCInfo(lcNotes) << "[NoteDataSource] picture stays unresolved:" << e.what();
            // The empty entry keeps `urls` in step with `at`. With pictures at operations 1 and 4
            // and the second lookup failing, the list is {address, none}: operation 1 is replaced
            // and operation 4 keeps its id.
            urls.append(std::nullopt);
        }
    }
    co_return co_await computeElsewhere([found = std::move(found), urls = std::move(urls)] {
        // The parsed result is shared as const, so the swaps are made on a copy. Each swap
        // replaces one element with one element, which keeps the remaining positions valid.
        QJsonArray ops = found->ops;
        for (qsizetype i = 0; i < urls.size(); ++i) {
            if (urls.at(i)) ops.replace(found->at.at(i), withPicture(ops.at(found->at.at(i)), *urls.at(i)));
        }
        return encodeOps(ops);
    });
}

QCoro::Task<QHash<QString, QString>> NoteDataSource::runPicturePaths(NoteDataSource self, QStringList ids) {
    // One request for all of them. Only ids that can name a row are asked for: one malformed id
    // must not make the whole lookup fail.
    QJsonArray wanted;
    for (const QString &id : ids) {
        if (!QUuid::fromString(id).isNull()) wanted.append(id);
    }
    QHash<QString, QString> paths;
    if (wanted.isEmpty()) co_return paths;
    QJsonArray rows;
    try {
        rows = co_await self.client()->from(kAppImagesTable).select(u"id, file_path"_s).inList(u"id"_s, wanted).rows();
    } catch (const std::exception &e) {
        qCInfo(lcNotes) << "[NoteDataSource] pictures not looked up:" << e.what();
        // An empty answer can therefore mean a failed request as well as ids without rows; the
        // difference shows only in the log.
        co_return paths;
    }
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        const QString path = object.value(u"file_path"_s).toString();
        // Keyed by the id as the backend writes it, not as the caller passed it in, so the two
        // spellings must match for a lookup in the result to succeed. A row without a path is left
        // out.
        if (!path.isEmpty()) paths.insert(object.value(u"id"_s).toString(), path);
    }
    co_return paths;
}

// The dot is part of the comparison: ".PNG" gives image/png, while "png" falls through to the
// image/jpeg at the end.
QString NoteDataSource::mimeType(const QString &extension) {
    const QString e = extension.toLower();
    if (e == u".jpg"_s || e == u".jpeg"_s) return u"image/jpeg"_s;
    if (e == u".png"_s) return u"image/png"_s;
    if (e == u".gif"_s) return u"image/gif"_s;
    if (e == u".webp"_s) return u"image/webp"_s;
    if (e == u".heic"_s) return u"image/heic"_s;
    return u"image/jpeg"_s;
}

// The folder part is dropped before the dot is searched, so a dot in a folder's name does not
// count. "a.b/photo.final.PNG" gives ".png" and "a.b/photo" gives an empty text.
QString NoteDataSource::pictureExtension(const QString &fileName) {
    // From the name's last dot, in lower case; none without a dot. The storage key is encoded where
    // it is sent, so the extension cannot reach beyond the object's own name.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// --- notes ----------------------------------------------------------------------------------------

QCoro::Task<QList<Note>> NoteDataSource::fetchNotesWithFolder(std::optional<QString> folderId, int offset) {
    return runFetchNotes(*this, std::move(folderId), offset);
}

// The offset goes to the database function unchanged, and a missing group is an empty page, not an
// error.
QCoro::Task<QList<Note>> NoteDataSource::runFetchNotes(NoteDataSource self, std::optional<QString> folderId, int offset) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<Note>{};
    // The backend's read function decides the order, the filtering and the page size; the text it
    // sends is dropped at once (the list never shows it).
    const QJsonArray rows = co_await self.client()
                                ->rpc(u"get_notes_with_folder_v2"_s, pageArguments(folderId, *groupId, offset))
                                .rows();
    co_return listedNotesFrom(rows);
}

QCoro::Task<QList<Note>> NoteDataSource::addThumbnailsToNotes(QList<Note> notes) {
    return runThumbnails(*this, std::move(notes));
}

QCoro::Task<QList<Note>> NoteDataSource::runThumbnails(NoteDataSource self, QList<Note> notes) {
    if (notes.isEmpty()) co_return notes;
    QStringList ids;
    for (const Note &note : notes) ids.append(note.id());
    QJsonArray rows;
    try {
        rows = co_await self.client()->from(kNoteImages).select(u"note_id, "_s + kPictureColumns).inList(u"note_id"_s, ids).rows();
    } catch (const std::exception &e) {
        qCInfo(lcNotes) << "[NoteDataSource] thumbnails not loaded:" << e.what();
        // Thumbnails are an addition to a list that is already complete, so a failed query must
        // not cost the caller the notes.
        co_return notes;
    }
    // A note's thumbnail is its first row, in the backend's order, that reads and signs; a row that
    // fails is passed over for the note's next one.
    QHash<QString, NoteImages> thumbnails;
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        const QString noteId = object.value(u"note_id"_s).toString();
        // A note that has its thumbnail needs no further signing. A link whose picture row is
        // absent carries no object under "app_image" and is passed over.
        if (thumbnails.contains(noteId) || !object.value(u"app_image"_s).isObject()) continue;
        try {
            const NoteImages image = NoteImages::fromJson(object);
            // Awaited one at a time, because whether the note's next row is needed depends on this
            // one failing. The entry is inserted after the signing, so a failure leaves the note
            // open for its next row.
            const QString url = co_await runSign(self, image.appImage().filePath());
            thumbnails.insert(noteId, image.copyWith(signedImage(image.appImage(), url)));
        } catch (const std::exception &e) {
            qCInfo(lcNotes) << "[NoteDataSource] thumbnail skipped:" << e.what();
        }
    }
    for (Note &note : notes) {
        const auto it = thumbnails.constFind(note.id());
        // The note gets a list of exactly this one picture; notes without an entry stay as they
        // came in.
        if (it != thumbnails.constEnd()) note = note.copyWithNoteImages({*it});
    }
    co_return notes;
}

QCoro::Task<std::optional<Note>> NoteDataSource::fetchNoteById(QString id) { return runFetchNote(*this, std::move(id)); }

QCoro::Task<std::optional<Note>> NoteDataSource::runFetchNote(NoteDataSource self, QString id) {
    // Read into the note where the answer is parsed (a reader thread for a long note): its text is
    // megabytes at most, too much to turn into the note's text on the window's thread.
    co_return co_await self.client()->from(kNotes).select(kNoteWithFolder).eq(u"id"_s, id).rowsAs([](const QJsonArray &rows) {
        // No row is an ordinary result at this level. runFetchNoteWithImages is the one that turns
        // it into an exception.
        const auto row = PostgrestQuery::atMostOne(rows);
        return row ? std::optional<Note>(Note::fromJson(*row)) : std::nullopt;
    });
}

QCoro::Task<Note> NoteDataSource::fetchNoteWithImages(QString id) {
    return runFetchNoteWithImages(*this, std::move(id));
}

// Pictures are treated in two ways here. One embedded in the content that cannot be resolved keeps
// its id and the note still opens, while a linked picture that cannot be read or signed makes the
// whole call throw.
QCoro::Task<Note> NoteDataSource::runFetchNoteWithImages(NoteDataSource self, QString id) {
    const auto found = co_await runFetchNote(self, id);
    if (!found) throw Exception(u"Note not found"_s);
    Note note = *found;
    // The text may be absent as well as empty; in both cases there is nothing to convert.
    if (note.content() && !note.content()->isEmpty()) {
        note = note.copyWithContent(co_await runIdsToUrls(self, *note.content()));
    }
    const QJsonArray rows =
        co_await self.client()->from(kNoteImages).select(u"*, "_s + kPictureColumns).eq(u"note_id"_s, id).rows();
    if (rows.isEmpty()) co_return note;
    // Every row must read and sign: the note's pictures come whole or the opening fails.
    QList<NoteImages> images;
    // All rows are parsed before the first signing starts, so a row that cannot be read throws
    // while no task is pending yet.
    for (const QJsonValue &row : rows) images.append(NoteImages::fromJson(row.toObject()));
    std::vector<QCoro::Task<QString>> pending;
    pending.reserve(images.size());
    for (const NoteImages &image : images) pending.push_back(runSign(self, image.appImage().filePath()));
    // Each signing is collected, also after one failed, so none is left running.
    std::optional<QString> failure;
    // `pending` was filled in the order of `images`, so one index serves both lists.
    for (qsizetype i = 0; i < images.size(); ++i) {
        try {
            const QString url = co_await std::move(pending[std::size_t(i)]);
            images[i] = images[i].copyWith(signedImage(images[i].appImage(), url));
        } catch (const std::exception &e) {
            // The first failure is kept and thrown after the loop. If the second and third of
            // three pictures fail, the caller sees the message of the second.
            if (!failure) failure = QString::fromUtf8(e.what());
        }
    }
    if (failure) throw Exception(*failure);
    co_return note.copyWithNoteImages(images);
}

QCoro::Task<QHash<QString, QString>> NoteDataSource::fetchPicturePaths(QStringList ids) {
    return runPicturePaths(*this, std::move(ids));
}

QCoro::Task<QList<Note>> NoteDataSource::searchNotes(QString term) { return runSearch(*this, std::move(term)); }

QCoro::Task<QList<Note>> NoteDataSource::runSearch(NoteDataSource self, QString term) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return QList<Note>{};
    // The percent signs on both sides make it a "contains" search: milk becomes %milk% and finds a
    // title such as Buy milk today.
    const QString pattern = u"%"_s + term + u"%"_s;
    // Each value is quoted inside or=(…) and the whole parameter percent-encoded, so commas,
    // parentheses, quotes, & and # in the term stay text.
    const QList<PostgrestFilter> either{PostgrestFilter::ilike(u"title"_s, pattern),
                                        PostgrestFilter::ilike(u"content"_s, pattern)};
    // The group condition applies together with the or-part, so a match in either title or content
    // counts only inside the group. PostgreSQL sorts nulls first in descending order, hence the
    // explicit request to put notes without a change time last.
    const QJsonArray rows = co_await self.client()
                                ->from(kNotes)
                                .select(kNoteWithFolder)
                                .eq(u"group_id"_s, *groupId)
                                .or_(either)
                                .order(u"updated_at"_s, SortOrder::descending, NullsOrder::last)
                                .rows();
    co_return notesFrom(rows);
}

QCoro::Task<void> NoteDataSource::createNote(CreateNote input) { return runCreateNote(*this, std::move(input)); }

QCoro::Task<void> NoteDataSource::runCreateNote(NoteDataSource self, CreateNote input) {
    co_await insertOnce(self.client(), kNotes, oneRow(input.toJson()));
}

QCoro::Task<void> NoteDataSource::updateNote(UpdateNote input) { return runUpdateNote(*this, std::move(input)); }

QCoro::Task<void> NoteDataSource::runUpdateNote(NoteDataSource self, UpdateNote input) {
    // An update, never an upsert: a note deleted meanwhile is not written back, and a note is
    // only changed inside the group it belongs to.
    const QJsonArray rows = co_await self.client()
                                ->from(kNotes)
                                .update(notePatch(input))
                                .eq(u"id"_s, input.id())
                                .eq(u"group_id"_s, input.groupId())
                                .select(u"id"_s)
                                .rows();
    // An update that matches no row is a success for the backend. Asking for the id of each
    // changed row makes that case visible as an empty answer.
    if (rows.isEmpty()) throw Exception(u"Note not found"_s);
}

QCoro::Task<void> NoteDataSource::updateNoteFolderIdForNote(std::optional<QString> folderId, QString noteId) {
    return runMoveNote(*this, std::move(folderId), std::move(noteId));
}

// The patch carries the folder alone, without a new change time. The changed rows are not asked
// for, so a note id that matches nothing is not reported to the caller.
QCoro::Task<void> NoteDataSource::runMoveNote(NoteDataSource self, std::optional<QString> folderId, QString noteId) {
    co_await self.client()->from(kNotes).update(folderIdPatch(folderId)).eq(u"id"_s, noteId).execute();
}

QCoro::Task<void> NoteDataSource::deleteNoteById(QString id) { return runDeleteNote(*this, std::move(id)); }

// Rows that point to the note go first and the note last. The requests are not one transaction: if
// one throws, the later ones are not sent, the note is still there, and the call can be repeated,
// since deleting rows already gone matches nothing. The picture links go, but the pictures' own
// rows and files are not touched.
QCoro::Task<void> NoteDataSource::runDeleteNote(NoteDataSource self, QString id) {
    SupabaseClient *client = self.client();
    co_await client->from(u"message_note_links"_s).delete_().eq(u"note_id"_s, id).execute();
    co_await client->from(u"event_note_links"_s).delete_().eq(u"note_id"_s, id).execute();
    co_await client->from(u"todo_note_links"_s).delete_().eq(u"note_id"_s, id).execute();
    co_await client->from(kNoteImages).delete_().eq(u"note_id"_s, id).execute();
    co_await client->from(kNotes).delete_().eq(u"id"_s, id).execute();
}

// --- folders --------------------------------------------------------------------------------------

QCoro::Task<NoteFolderWithTotalNote> NoteDataSource::fetchNoteFoldersWithTotalNote() { return runFetchFolders(*this); }

QCoro::Task<NoteFolderWithTotalNote> NoteDataSource::runFetchFolders(NoteDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    // Without a group the caller gets an empty overview and no request is made.
    if (!groupId) co_return NoteFolderWithTotalNote();
    const QJsonObject answer = co_await self.client()
                                   ->rpc(u"get_note_folders_with_total_note"_s, groupArguments(*groupId))
                                   .single();
    co_return NoteFolderWithTotalNote::fromJson(answer);
}

QCoro::Task<std::optional<NoteFolder>> NoteDataSource::fetchNoteFolderById(QString id) {
    return runFetchFolder(*this, std::move(id));
}

QCoro::Task<std::optional<NoteFolder>> NoteDataSource::runFetchFolder(NoteDataSource self, QString id) {
    const auto row = co_await self.client()->from(kFolders).select(u"*"_s).eq(u"id"_s, id).maybeSingle();
    // A missing folder is a result without a value, not an exception.
    if (!row) co_return std::nullopt;
    co_return NoteFolder::fromJson(*row);
}

QCoro::Task<void> NoteDataSource::createNoteFolder(CreateNoteFolder input) {
    return runCreateFolder(*this, std::move(input));
}

QCoro::Task<void> NoteDataSource::runCreateFolder(NoteDataSource self, CreateNoteFolder input) {
    co_await insertOnce(self.client(), kFolders, oneRow(input.toJson()));
}

QCoro::Task<void> NoteDataSource::updateNoteFolder(UpdateNoteFolder input) {
    return runUpdateFolder(*this, std::move(input));
}

QCoro::Task<void> NoteDataSource::runUpdateFolder(NoteDataSource self, UpdateNoteFolder input) {
    const QJsonArray rows = co_await self.client()
                                ->from(kFolders)
                                .update(folderPatch(input))
                                .eq(u"id"_s, input.id())
                                .eq(u"group_id"_s, input.groupId())
                                .select(u"id"_s)
                                .rows();
    // As in runUpdateNote, the returned ids are the proof that a folder of this group was changed.
    if (rows.isEmpty()) throw Exception(u"Folder not found"_s);
}

QCoro::Task<void> NoteDataSource::deleteNoteFolder(QString id) { return runDeleteFolder(*this, std::move(id)); }

// Two separate requests, so the order decides what a failure between them leaves behind: a folder
// without notes, which can be deleted again. The other way round, notes could be left pointing to
// a folder that is gone.
QCoro::Task<void> NoteDataSource::runDeleteFolder(NoteDataSource self, QString id) {
    SupabaseClient *client = self.client();
    co_await client->from(kNotes).update(folderIdPatch(std::nullopt)).eq(u"folder_id"_s, id).execute();
    co_await client->from(kFolders).delete_().eq(u"id"_s, id).execute();
}

// --- pictures -------------------------------------------------------------------------------------

QCoro::Task<AppImage> NoteDataSource::uploadNoteImage(QString filePath) { return runUpload(*this, std::move(filePath)); }

QCoro::Task<AppImage> NoteDataSource::runUpload(NoteDataSource self, QString filePath) {
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto userId = co_await self._preferences.loadUserId();
    // Both ids are needed later, the group for the path and the user for the row, so this is
    // settled before the file is read or anything is sent.
    if (!groupId || !userId) throw Exception(u"Group or User not found"_s);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) throw Exception(u"File not found: "_s + filePath);
    const QByteArray bytes = file.readAll();
    // The same id names the stored file and the database row. imageIdFromUrl depends on that when
    // it reads a picture's id back out of its address.
    const QString id = Uuid::v4();
    // Only the picture types give an extension: the file name cannot add anything else to the path.
    const QString extension = pictureExtension(filePath);
    const QString path = *groupId + u"/notes/"_s + id + extension;
    const QString type = mimeType(extension);
    // The file goes up before its row is written. If the upload throws, no row is left naming a
    // file that does not exist; if the insert below throws, the file remains in the bucket without
    // a row.
    co_await self.client()->storage().from(kBucket).upload(path, bytes, type, u"3600"_s, false);
    AppImage::Fields f;
    f.id = id;
    f.groupId = *groupId;
    f.filePath = path;
    f.size = bytes.size();
    f.type = u"note"_s;
    f.uploadedAt = Timestamp::nowUtc();
    f.uploadedByUserId = *userId;
    f.createdAt = f.uploadedAt;
    f.updatedAt = f.uploadedAt;
    f.mimeType = type;
    const AppImage image(std::move(f));
    co_await insertOnce(self.client(), kAppImagesTable, noteAppImageRow(image));
    co_return image;
}

QCoro::Task<QString> NoteDataSource::getSignedUrl(QString path) { return runSign(*this, std::move(path)); }

QCoro::Task<QString> NoteDataSource::runSign(NoteDataSource self, QString path) {
    const QUrl url = co_await self.client()->storage().from(kBucket).createSignedUrl(path, kSignedUrlSeconds);
    // Fully encoded, so the address contains no raw spaces or similar characters and still passes
    // the strict parsing in imageIdFromUrl when the note is saved.
    co_return url.toString(QUrl::FullyEncoded);
}

QCoro::Task<QString> NoteDataSource::getImageUrlFromId(QString id) { return runImageUrl(*this, std::move(id)); }

// Takes two requests one after the other, since signing needs the stored path. The exception for
// an unknown id reaches the callers of getImageUrlFromId, while runIdsToUrls catches it and leaves
// the id in the content.
QCoro::Task<QString> NoteDataSource::runImageUrl(NoteDataSource self, QString id) {
    const auto row = co_await self.client()->from(kAppImagesTable).select(u"file_path"_s).eq(u"id"_s, id).maybeSingle();
    if (!row) throw Exception(u"Image not found: "_s + id);
    co_return co_await runSign(self, JsonReader(*row).string(u"file_path"_s));
}

QCoro::Task<void> NoteDataSource::insertNoteImages(QString noteId, QStringList imageIds) {
    return runInsertImages(*this, std::move(noteId), std::move(imageIds));
}

// A missing group ends the call quietly here, whereas runUpload throws. The ids should be those of
// pictures already uploaded: a link is read back together with its picture's row, and runUpload is
// what writes that row.
QCoro::Task<void> NoteDataSource::runInsertImages(NoteDataSource self, QString noteId, QStringList imageIds) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId || imageIds.isEmpty()) co_return;
    co_await insertOnce(self.client(), kNoteImages, imageLinkRows(noteId, imageIds, *groupId));
}

// Makes the conversion used by runFetchNotes available for rows that are already at hand; no
// request is involved.
QList<Note> NoteDataSource::listedNotesFromRows(const QJsonArray &rows) { return listedNotesFrom(rows); }

} // namespace kivelo
