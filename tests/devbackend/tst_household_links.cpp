// Row security of the rows that join two other rows, of what the read functions embed, and of
// what a row may hold: a link never joins two households nor reaches a row the caller may not
// read, a row stays in its household, pictures follow the privacy of the row they belong to, and
// amounts, dates and points stay within what every member's reads can handle. Bob is a member of
// both demo households, so he can see both ends of a cross-household link: the strongest case.
#include <QJsonArray>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>
#include <QtTest>
#include <memory>
#include <vector>

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"

namespace kivelo {

namespace {

const QString kSatoHome = "10000000-0000-4000-8000-000000000001";
const QString kGreenHome = "10000000-0000-4000-8000-000000000002";
const QString kAliceHere = "20000000-0000-4000-8000-000000000001";
const QString kBobHere = "20000000-0000-4000-8000-000000000002";
const QString kHanaHere = "20000000-0000-4000-8000-000000000003";  // a child without an account
const QString kCarolThere = "20000000-0000-4000-8000-000000000011";
const QString kBobThere = "20000000-0000-4000-8000-000000000012";

// The fixture's rows; every id starts with 7d so clean-up finds them.
QString id(int n) { return QStringLiteral("7d000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }
const QString kNoteSato = id(1);         // Alice's, public
const QString kNoteBobPrivate = id(2);   // Bob's private note in Sato
const QString kNoteGreen = id(3);        // Carol's
const QString kEventSato = id(10);
const QString kEventGreen = id(11);
const QString kTodoSato = id(20);
const QString kImageSato = id(30);
const QString kImageGreen = id(31);
const QString kImagePrivateNote = id(32);  // shown in Bob's private note
const QString kImageReceipt = id(33);      // receipt of Bob's personal-book expense
const QString kImagePrivateMood = id(37);  // shown in Bob's private mood
const QString kItemSato = id(40);
const QString kCategorySato = id(50);
const QString kCategoryGreen = id(51);
const QString kCategoryBobOwn = id(52);  // Bob's personal book in Sato
const QString kExpenseSato = id(60);
const QString kExpenseBobOwn = id(61);
const QString kAlbumSato = id(70);
const QString kAlbumSatoChild = id(71);
const QString kAlbumGreen = id(72);
const QString kMoodBobPrivate = id(80);
const QString kMoodBobPublic = id(81);
const QString kRewardSato = id(90);
const QString kRecipeSato = id(95);

QString fixtureSql() {
  return QStringLiteral(R"SQL(
insert into public.notes (id, title, content, group_id, created_user_id, is_private) values
  ('%1', 'shared', 'shared text', '%S', '%aS', false),
  ('%2', 'bob private', 'bob secret', '%S', '%bS', true),
  ('%3', 'green', 'green text', '%G', '%cG', false);
insert into public.events (id, title, start_datetime, end_datetime, color, group_id, created_user_id) values
  ('%10', 'sato event', '2030-05-10T01:00:00Z', '2030-05-10T02:00:00Z', '8BC34A', '%S', '%aS'),
  ('%11', 'green event', '2030-05-10T01:00:00Z', '2030-05-10T02:00:00Z', '8BC34A', '%G', '%cG');
insert into public.todos (id, title, group_id, created_user_id) values ('%20', 'sato todo', '%S', '%aS');
insert into public.app_images (id, group_id, file_path, uploaded_by_user_id) values
  ('%30', '%S', '%S/%30', '%aS'),
  ('%31', '%G', '%G/%31', '%cG'),
  ('%32', '%S', '%S/notes/%32.png', '%bS'),
  ('%33', '%S', '%S/receipts/%33.png', '%bS');
insert into storage.objects (service, bucket_id, name, content_type, size) values
  ('storage', 'app_images', '%S/notes/%32.png', 'image/png', 1),
  ('storage', 'app_images', '%S/receipts/%33.png', 'image/png', 1);
insert into public.note_images (note_id, image_id, group_id) values ('%2', '%32', '%S');
insert into public.shopping_list_todo_items (id, group_id, content) values ('%40', '%S', 'milk');
insert into public.expense_categories (id, group_id, user_id, name) values
  ('%50', '%S', null, 'sato food'), ('%51', '%G', null, 'green food'), ('%52', '%S', '%bS', 'bob hobby');
insert into public.income_categories (id, group_id, user_id, name) values ('%53', '%S', null, 'sato salary');
insert into public.expenses (id, expense_category_id, recorded_by_user_id, group_id, name, date, amount) values
  ('%60', '%50', '%aS', '%S', 'rice', '2030-05-01T10:00:00', 10),
  ('%61', '%52', '%bS', '%S', 'model kit', '2030-05-01T10:00:00', 20);
insert into public.expense_images (expense_id, image_id) values ('%61', '%33');
insert into public.albums (id, group_id, parent_album_id, title, created_by_user_id) values
  ('%70', '%S', null, 'sato album', '%aS'), ('%71', '%S', '%70', 'child', '%aS'),
  ('%72', '%G', null, 'green album', '%cG');
insert into public.daily_moods (id, user_id, group_id, mood_type, is_private, recorded_at) values
  ('%80', '%bS', '%S', 1, true, '2030-05-01T10:00:00Z'), ('%81', '%bS', '%S', 1, false, '2030-05-02T10:00:00Z');
insert into public.chore_rewards (id, group_id, title, points) values ('%90', '%S', 'ice cream', 50);
insert into public.app_images (id, group_id, file_path, uploaded_by_user_id) values
  ('%37', '%S', '%S/moods/%37.png', '%bS');
insert into storage.objects (service, bucket_id, name, content_type, size) values
  ('storage', 'app_images', '%S/moods/%37.png', 'image/png', 1);
insert into public.daily_mood_images (daily_mood_id, image_id) values ('%80', '%37');
insert into public.recipes (id, group_id, title) values ('%95', '%S', 'links curry');
insert into public.mood_bookmarks (id, daily_mood_id, user_id, group_id) values ('%82', '%81', '%bS', '%S');
insert into public.shopping_list_notifications (id, group_id, created_by_id) values ('%41', '%S', '%bS');
)SQL")
      .replace("%S", kSatoHome)
      .replace("%G", kGreenHome)
      .replace("%aS", kAliceHere)
      .replace("%bS", kBobHere)
      .replace("%cG", kCarolThere);
}

// Puts the fixture's ids in for "%<n>".
QString withIds(QString text) {
  static const QRegularExpression placeholder("%(\\d+)");
  for (auto match = placeholder.match(text); match.hasMatch(); match = placeholder.match(text)) {
    text.replace(match.capturedStart(), match.capturedLength(), id(match.captured(1).toInt()));
  }
  return text;
}

QString cleanupSql() {
  return QStringLiteral(
      "delete from public.event_notes where event_id::text like '7d%' or note_id::text like '7d%';"
      "delete from public.event_note_links where note_id::text like '7d%';"
      "delete from public.todo_note_links where note_id::text like '7d%';"
      "delete from public.chore_rewards where id::text like '7d%' or title like 'links %';"
      "delete from public.daily_moods where id::text like '7d%';"
      "delete from public.recipes where id::text like '7d%';"
      "delete from public.album_images where album_id::text like '7d%';"
      "delete from public.albums where id::text like '7d%' or title like 'links %';"
      "delete from public.expenses where id::text like '7d%' or name like 'links %';"
      "delete from public.fixed_expenses where name like 'links %';"
      "delete from public.expense_categories where id::text like '7d%' or name like 'links %';"
      "delete from public.incomes where name like 'links %';"
      "delete from public.income_categories where id::text like '7d%';"
      "delete from public.shopping_list_todo_items where id::text like '7d%';"
      "delete from public.shopping_list_notifications where id::text like '7d%';"
      "delete from public.note_images where note_id::text like '7d%';"
      "delete from storage.objects where name like '%/7d000000-%' or name like '%/7d000000-%.png';"
      "delete from public.app_images where id::text like '7d%' or file_path like '%links-%';"
      "delete from public.todos where id::text like '7d%';"
      "delete from public.events where id::text like '7d%' or title like 'links %';"
      "delete from public.chores where title like 'links %';"
      "delete from public.notes where id::text like '7d%';");
}

QByteArray linkJson(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

QStringList linkIds(const QByteArray& body, const QString& key = "id") {
  QStringList out;
  for (const auto& row : QJsonDocument::fromJson(body).array()) out << row.toObject().value(key).toString();
  out.sort();
  return out;
}

}  // namespace

class HouseholdLinksTest : public QObject {
  Q_OBJECT

 private:
  BackendTestClient* _client = nullptr;
  QMap<QString, QString> _tokens;

  QString token(const QString& who) const { return _tokens.value(who); }

  static inline const QByteArray kHiddenBytes = "bob's picture";
  static QStringList hiddenPaths() {
    return {kSatoHome + "/notes/" + kImagePrivateNote + ".png", kSatoHome + "/moods/" + kImagePrivateMood + ".png",
            kSatoHome + "/receipts/" + kImageReceipt + ".png"};
  }

  void sqlOrFail(const QString& statements) {
    QString error;
    _client->sql(statements, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }

 private slots:
  void initTestCase() {
    QString error;
    auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client = new BackendTestClient(env);
    for (const char* who : {"alice", "bob", "carol"}) {
      _tokens.insert(who, _client->accessToken(QString(who) + "@kivelo.test"));
      QVERIFY(!_tokens.value(who).isEmpty());
    }
    _client->sql(cleanupSql());
    sqlOrFail(withIds(fixtureSql()));
    // Bob's hidden pictures get bytes, so that a read shows whether they went out.
    for (const QString& path : hiddenPaths()) {
      const auto stored = _client->service("POST", "/storage/v1/object/app_images/" + path, kHiddenBytes,
                                           {{"Content-Type", "image/png"}, {"x-upsert", "true"}});
      QVERIFY2(stored.status == 200, stored.body.constData());
    }
  }

  void cleanupTestCase() {
    if (_client != nullptr) _client->sql(cleanupSql());
    delete _client;
  }

  // Each row would join two rows: across households (Bob sees both ends), or to a row the caller
  // may not read (Bob's private note, his personal book, his private mood). A link within the
  // household is accepted, so a refusal below is the rule, not a broken request.
  void linksStayWithinWhatTheCallerSees_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");

    auto row = [](const char* name, const char* who, const QString& path, const QJsonObject& body, bool ok) {
      QTest::newRow(name) << QString(who) << path << linkJson(body) << ok;
    };
    const QString en = "/rest/v1/event_notes";
    row("event note, same household", "alice", en, {{"event_id", kEventSato}, {"note_id", kNoteSato}}, true);
    row("event note, other household", "bob", en, {{"event_id", kEventSato}, {"note_id", kNoteGreen}}, false);
    row("event note, another's private note", "alice", en,
        {{"event_id", kEventSato}, {"note_id", kNoteBobPrivate}}, false);
    row("event note link, other household", "bob", "/rest/v1/event_note_links",
        {{"event_id", kEventSato}, {"note_id", kNoteGreen}}, false);
    row("event note link, another's private note", "alice", "/rest/v1/event_note_links",
        {{"event_id", kEventSato}, {"note_id", kNoteBobPrivate}}, false);
    row("todo note link, other household", "bob", "/rest/v1/todo_note_links",
        {{"todo_id", kTodoSato}, {"note_id", kNoteGreen}}, false);
    row("todo note link, another's private note", "alice", "/rest/v1/todo_note_links",
        {{"todo_id", kTodoSato}, {"note_id", kNoteBobPrivate}}, false);
    row("note picture, other household", "bob", "/rest/v1/note_images",
        {{"note_id", kNoteSato}, {"image_id", kImageGreen}, {"group_id", kSatoHome}}, false);
    row("note picture, another's private note", "alice", "/rest/v1/note_images",
        {{"note_id", kNoteBobPrivate}, {"image_id", kImageSato}, {"group_id", kSatoHome}}, false);
    row("event member, other household", "bob", "/rest/v1/event_users",
        {{"event_id", kEventSato}, {"user_id", kBobThere}}, false);
    row("todo assignee, other household", "bob", "/rest/v1/todo_assignees",
        {{"todo_id", kTodoSato}, {"user_id", kBobThere}}, false);
    row("shopping item picture, same household", "alice", "/rest/v1/shopping_list_todo_item_images",
        {{"shopping_list_todo_item_id", kItemSato}, {"image_id", kImageSato}}, true);
    row("shopping item picture, other household", "bob", "/rest/v1/shopping_list_todo_item_images",
        {{"shopping_list_todo_item_id", kItemSato}, {"image_id", kImageGreen}}, false);
    row("receipt, other household", "bob", "/rest/v1/expense_images",
        {{"expense_id", kExpenseSato}, {"image_id", kImageGreen}}, false);
    row("receipt, another's personal book", "alice", "/rest/v1/expense_images",
        {{"expense_id", kExpenseBobOwn}, {"image_id", kImageSato}}, false);
    row("album picture, other household", "bob", "/rest/v1/album_images",
        {{"album_id", kAlbumSato}, {"image_id", kImageGreen}, {"group_id", kSatoHome}}, false);
    row("mood picture, another's private mood", "alice", "/rest/v1/daily_mood_images",
        {{"daily_mood_id", kMoodBobPrivate}, {"image_id", kImageSato}}, false);
    row("mood comment, another's private mood", "alice", "/rest/v1/mood_comments",
        {{"id", id(100)}, {"daily_mood_id", kMoodBobPrivate}, {"user_id", kAliceHere}, {"group_id", kSatoHome},
         {"content", "hi"}}, false);
    row("sub-album, same household", "alice", "/rest/v1/albums",
        {{"group_id", kSatoHome}, {"parent_album_id", kAlbumSato}, {"title", "links child"},
         {"created_by_user_id", kAliceHere}}, true);
    row("sub-album, other household", "bob", "/rest/v1/albums",
        {{"group_id", kSatoHome}, {"parent_album_id", kAlbumGreen}, {"title", "links stray"},
         {"created_by_user_id", kBobHere}}, false);
    row("sub-category, other household", "bob", "/rest/v1/expense_categories",
        {{"group_id", kSatoHome}, {"parent_category_id", kCategoryGreen}, {"name", "links sub"}}, false);
    row("sub-category, another's personal book", "alice", "/rest/v1/expense_categories",
        {{"group_id", kSatoHome}, {"parent_category_id", kCategoryBobOwn}, {"name", "links sub"}}, false);
    row("reward picture, other household", "bob", "/rest/v1/chore_rewards",
        {{"id", id(91)}, {"group_id", kSatoHome}, {"title", "links reward"}, {"points", 5}, {"image_id", kImageGreen}},
        false);
    row("reward picture, same household", "alice", "/rest/v1/chore_rewards",
        {{"id", id(92)}, {"group_id", kSatoHome}, {"title", "links reward"}, {"points", 5}, {"image_id", kImageSato}},
        true);
    // A picture hidden from the caller (another member's private note or mood, a personal book's
    // receipt) is not a picture the caller can put anywhere either.
    row("reward picture, another's private note picture", "alice", "/rest/v1/chore_rewards",
        {{"id", id(93)}, {"group_id", kSatoHome}, {"title", "links reward"}, {"points", 5},
         {"image_id", kImagePrivateNote}}, false);
    row("album cover, another's private mood picture", "alice", "/rest/v1/albums",
        {{"group_id", kSatoHome}, {"title", "links cover"}, {"created_by_user_id", kAliceHere},
         {"cover_image_id", kImagePrivateMood}}, false);
    row("album picture, same household", "alice", "/rest/v1/album_images",
        {{"album_id", kAlbumSato}, {"image_id", kImageSato}, {"group_id", kSatoHome}}, true);
    row("album picture, another's receipt", "alice", "/rest/v1/album_images",
        {{"album_id", kAlbumSato}, {"image_id", kImageReceipt}, {"group_id", kSatoHome}}, false);
    row("recipe picture, same household", "alice", "/rest/v1/recipe_images",
        {{"id", id(96)}, {"recipe_id", kRecipeSato}, {"image_id", kImageSato}}, true);
    row("recipe picture, another's private note picture", "alice", "/rest/v1/recipe_images",
        {{"id", id(97)}, {"recipe_id", kRecipeSato}, {"image_id", kImagePrivateNote}}, false);
    row("stored image naming another household's object", "bob", "/rest/v1/app_images",
        {{"group_id", kSatoHome}, {"file_path", kGreenHome + "/links-" + id(34)}}, false);
    row("stored image leaving the bucket", "alice", "/rest/v1/app_images",
        {{"group_id", kSatoHome}, {"file_path", kSatoHome + "/../../links-etc/passwd"}}, false);
    row("stored image of its own household", "alice", "/rest/v1/app_images",
        {{"group_id", kSatoHome}, {"file_path", kSatoHome + "/links-" + id(35)}}, true);
  }

  void linksStayWithinWhatTheCallerSees() {
    QFETCH(QString, who);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    const auto reply = _client->rest("POST", path, token(who), body, {{"Prefer", "return=minimal"}});
    if (accepted) {
      QVERIFY2(reply.status == 201, reply.body.constData());
    } else {
      // Refused by a policy (403) or a rule on the row (400), never stored and never a server error.
      QVERIFY2(reply.status == 403 || reply.status == 400, qPrintable(QString::number(reply.status) + reply.body));
    }
  }

  void albumMediaKeyStaysInItsAlbum_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("status");
    QTest::newRow("outside the bucket") << "../../etc/passwd" << 400;
    QTest::newRow("another household's album") << kGreenHome + "/" + kAlbumGreen + "/a.jpg" << 400;
    QTest::newRow("a dot-dot file name") << kSatoHome + "/" + kAlbumSato + "/.." << 400;
    QTest::newRow("its own album") << kSatoHome + "/" + kAlbumSato + "/links-photo.jpg" << 200;
  }

  void albumMediaKeyStaysInItsAlbum() {
    QFETCH(QString, key);
    QFETCH(int, status);
    const QJsonObject args{{"_image_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {"_group_id", kSatoHome}, {"_album_id", kAlbumSato}, {"_member_id", kAliceHere},
                           {"_object_key", key}, {"_size", 10}, {"_mime_type", "image/jpeg"},
                           {"_at", "2030-05-01T10:00:00Z"}};
    const auto reply = _client->rest("POST", "/rest/v1/rpc/add_album_media", token("alice"), linkJson(args));
    QVERIFY2(reply.status == status, qPrintable(QString::number(reply.status) + reply.body));
  }

  // Links stored before the rules (or by the service role) are still only shown to those who may
  // read the note, in both calendar reads and in a REST embed through the link table.
  void embeddedNotesFollowTheNoteRules() {
    sqlOrFail(QStringLiteral("insert into public.event_notes (event_id, note_id) values ('%1', '%2'), ('%1', '%3'), "
                             "('%1', '%4') on conflict do nothing")
                  .arg(kEventSato, kNoteSato, kNoteBobPrivate, kNoteGreen));
    auto notesOf = [](const QJsonObject& event) { return linkIds(QJsonDocument(event.value("notes").toArray()).toJson()); };
    const QJsonObject range{{"input_group_id", kSatoHome}, {"input_start_date", "2030-05-09T00:00:00Z"},
                            {"input_end_date", "2030-05-11T00:00:00Z"}, {"input_user_id", QJsonValue()},
                            {"input_timezone_offset", 0}};
    const QJsonObject one{{"input_event_id", kEventSato}, {"input_selected_date", "2030-05-10T01:00:00Z"},
                          {"input_utc_offset", "00:00:00"}};
    struct Case {
      const char* who;
      QStringList notes;
    };
    for (const Case& c : {Case{"alice", {kNoteSato}}, Case{"bob", {kNoteSato, kNoteBobPrivate}}}) {
      const auto month = _client->rest("POST", "/rest/v1/rpc/get_recurring_events_v5", token(c.who), linkJson(range));
      QCOMPARE(month.status, 200);
      QJsonObject event;
      for (const auto& v : month.json().array()) {
        if (v.toObject().value("id").toString() == kEventSato) event = v.toObject();
      }
      QCOMPARE(notesOf(event), c.notes);
      const auto single = _client->rest("POST", "/rest/v1/rpc/get_event_by_id_v6", token(c.who), linkJson(one));
      QCOMPARE(single.status, 200);
      QCOMPARE(notesOf(single.json().object()), c.notes);
      const auto embedded = _client->rest(
          "GET", "/rest/v1/events?select=id,notes!event_notes(id)&id=eq." + kEventSato, token(c.who));
      QCOMPARE(embedded.status, 200);
      QCOMPARE(notesOf(embedded.json().array().at(0).toObject()), c.notes);
    }
  }

  // Bob belongs to both households and may write in both, but a row does not change household:
  // every table with a household column, as the catalog lists them (so a table added later is
  // tried too), but todos, which move on purpose. Bob tries to move a row of the Sato family he can
  // read (the seed's or the fixture's) to the Green house.
  void rowsKeepTheirHousehold_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("keys");
    const QString tables = _client->sql(
        "select c.relname || ':' || string_agg(a.attname, ',' order by a.attnum) "
        "from pg_index i join pg_class c on c.oid = i.indrelid "
        "join pg_attribute a on a.attrelid = c.oid and a.attnum = any (i.indkey) "
        "where i.indisprimary and c.relnamespace = 'public'::regnamespace and c.relname <> 'todos' "
        "and exists (select 1 from pg_attribute g where g.attrelid = c.oid and g.attname = 'group_id' "
        "and not g.attisdropped) "
        "group by c.relname order by c.relname");
    QVERIFY2(tables.count('\n') >= 20, qPrintable(tables));
    for (const QString& line : tables.split('\n')) {
      const QString table = line.section(':', 0, 0);
      QTest::newRow(qPrintable(table)) << table << line.section(':', 1).split(',');
    }
  }

  void rowsKeepTheirHousehold() {
    QFETCH(QString, table);
    QFETCH(QStringList, keys);
    const QString base = "/rest/v1/" + table;
    const auto seen = _client->rest("GET", base + "?select=" + keys.join(',') + "&group_id=eq." + kSatoHome +
                                               "&limit=1", token("bob"));
    QCOMPARE(seen.status, 200);
    const QJsonObject row = seen.json().array().at(0).toObject();
    QVERIFY2(!row.isEmpty(), qPrintable("no row of " + table + " Bob can read in the Sato family: add one to the fixture"));
    QString filter;
    for (const QString& key : keys) filter += "&" + key + "=eq." + row.value(key).toVariant().toString();
    const auto reply = _client->rest("PATCH", base + "?" + filter.mid(1), token("bob"),
                                     linkJson({{"group_id", kGreenHome}}));
    // Refused, or (where Bob may not change that row at all: no update policy, another author's row)
    // nothing updated.
    QVERIFY2(reply.status == 403 || reply.status == 400 || reply.status == 204,
             qPrintable(QString::number(reply.status) + reply.body));
    const auto stored = _client->service("GET", base + "?select=group_id&" + filter.mid(1));
    QCOMPARE(stored.json().array().at(0).toObject().value("group_id").toString(), kSatoHome);
  }

  // A row without a household of its own (an alert, a rule, a sub-task, a recipe's ingredient or
  // step) follows the row it hangs from: Bob, who may write in both households, cannot re-point it
  // at a parent in the Green house; within its household it still moves.
  void childRowsKeepTheirParentsHousehold_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("parentColumn");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    const QString todoGreen = id(120);
    const QString recipeGreen = id(121);
    const QString todoSatoOther = id(122);
    QTest::newRow("event alert") << "event_alerts" << "event_id" << id(200) << kEventGreen << false;
    QTest::newRow("event rule") << "event_recurrences" << "event_id" << id(201) << kEventGreen << false;
    QTest::newRow("recipe ingredient") << "recipe_ingredients" << "recipe_id" << id(202) << recipeGreen << false;
    QTest::newRow("recipe step") << "recipe_steps" << "recipe_id" << id(203) << recipeGreen << false;
    QTest::newRow("todo sub-task") << "todo_subtasks" << "todo_id" << id(204) << todoGreen << false;
    QTest::newRow("todo sub-task, same household") << "todo_subtasks" << "todo_id" << id(205) << todoSatoOther << true;
  }

  void childRowsKeepTheirParentsHousehold() {
    QFETCH(QString, table);
    QFETCH(QString, parentColumn);
    QFETCH(QString, child);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    sqlOrFail(withIds(QStringLiteral(R"SQL(
insert into public.todos (id, title, group_id, created_user_id) values
  ('%120', 'green todo', '%G', '%cG'), ('%122', 'other sato todo', '%S', '%aS') on conflict do nothing;
insert into public.recipes (id, group_id, title) values ('%121', '%G', 'links green curry') on conflict do nothing;
insert into public.event_alerts (id, event_id, alert_time) values ('%200', '%10', 10) on conflict do nothing;
insert into public.event_recurrences (id, event_id, recurrence_type) values ('%201', '%10', 'weekly')
  on conflict do nothing;
insert into public.recipe_ingredients (id, recipe_id, name) values ('%202', '%95', 'rice') on conflict do nothing;
insert into public.recipe_steps (id, recipe_id, step_number, instruction) values ('%203', '%95', 1, 'cook')
  on conflict do nothing;
insert into public.todo_subtasks (id, todo_id, title) values ('%204', '%20', 'step'), ('%205', '%20', 'step')
  on conflict do nothing;
)SQL")
                       .replace("%S", kSatoHome)
                       .replace("%G", kGreenHome)
                       .replace("%aS", kAliceHere)
                       .replace("%cG", kCarolThere)));
    const QString row = "/rest/v1/" + table + "?id=eq." + child;
    const auto reply = _client->rest("PATCH", row, token("bob"), linkJson({{parentColumn, target}}));
    const QString parent =
        _client->service("GET", row + "&select=" + parentColumn).json().array().at(0).toObject().value(parentColumn).toString();
    if (accepted) {
      QVERIFY2(reply.status == 204, qPrintable(QString::number(reply.status) + reply.body));
      QCOMPARE(parent, target);
    } else {
      QVERIFY2(reply.status == 403, qPrintable(QString::number(reply.status) + reply.body));
      QVERIFY(parent != target);
    }
  }

  // A todo moved to another household carries only members of that household: its creator becomes
  // the same account's member there (or nobody), and its assignees who do not live there go. Bob
  // moves two todos of the Satos to the Green house: his own and Alice's, each assigned to Alice,
  // Hana and himself.
  void movedTodoCarriesOnlyItsNewHouseholdsMembers() {
    sqlOrFail(withIds(QStringLiteral(R"SQL(
insert into public.todos (id, title, group_id, created_user_id) values
  ('%130', 'bob moves his', '%S', '%bS'), ('%131', 'bob moves alice''s', '%S', '%aS');
insert into public.todo_assignees (todo_id, user_id)
select t, m from unnest(array['%130', '%131']::uuid[]) t, unnest(array['%aS', '%hS', '%bS']::uuid[]) m;
)SQL")
                          .replace("%S", kSatoHome)
                          .replace("%aS", kAliceHere)
                          .replace("%bS", kBobHere)
                          .replace("%hS", kHanaHere)));
    for (const QString& todo : {id(130), id(131)}) {
      const auto reply = _client->rest("PATCH", "/rest/v1/todos?id=eq." + todo, token("bob"),
                                       linkJson({{"group_id", kGreenHome}}));
      QVERIFY2(reply.status == 204, qPrintable(QString::number(reply.status) + reply.body));
    }
    const QString moved = _client->sql(withIds(
        "select string_agg(t.title || ':' || coalesce(t.created_user_id::text, 'none') || ':' || t.group_id || ':' || "
        "(select count(*) from public.todo_assignees a where a.todo_id = t.id), ',' order by t.title) "
        "from public.todos t where t.id in ('%130', '%131')"));
    QCOMPARE(moved, QStringLiteral("bob moves alice's:none:%1:0,bob moves his:%2:%1:0").arg(kGreenHome, kBobThere));
    _client->sql(withIds("delete from public.todos where id in ('%130', '%131');"));
  }

  // Moves of todos raced against members being assigned to them, each in a transaction of its own,
  // all at once: whichever comes first, no moved todo keeps an assignee of the household it left.
  void racedTodoMovesLeaveNoForeignAssignee() {
    QString setup;
    QStringList transactions;
    for (int k = 0; k < 20; ++k) {
      const QString todo = id(300 + k);
      setup += QStringLiteral("insert into public.todos (id, title, group_id, created_user_id) values "
                              "('%1', 'links race', '%2', '%3');")
                   .arg(todo, kSatoHome, kAliceHere);
      transactions << QStringLiteral("begin; update public.todos set group_id = '%1' where id = '%2'; "
                                     "select pg_sleep(0.02); commit;")
                          .arg(kGreenHome, todo)
                   << QStringLiteral("begin; insert into public.todo_assignees (todo_id, user_id) values ('%1', '%2'); "
                                     "select pg_sleep(0.02); commit;")
                          .arg(todo, k % 2 == 0 ? kHanaHere : kAliceHere);
    }
    sqlOrFail(setup);
    std::vector<std::unique_ptr<QProcess>> sessions;
    for (const QString& transaction : transactions) {
      sessions.push_back(std::make_unique<QProcess>());
      sessions.back()->start("psql", {_client->env().pgUri, "-X", "-q", "-At", "-c", transaction});
    }
    int refusedAssignees = 0;
    for (auto& session : sessions) {
      QVERIFY(session->waitForFinished(30000));
      const QByteArray error = session->readAllStandardError();
      if (error.contains("ERROR")) {
        // Only an assignee that came after the move may be refused, and only by the household rule.
        QVERIFY2(error.contains("an assignee lives in the todo's household"), error.constData());
        ++refusedAssignees;
      }
    }
    const QString foreign = _client->sql(
        "select count(*) from public.todo_assignees a join public.todos t on t.id = a.todo_id "
        "join public.users u on u.id = a.user_id "
        "where t.id::text like '7d000000-%-0000000003__' and u.group_id <> t.group_id");
    const QString moved = _client->sql(QStringLiteral("select count(*) from public.todos where id::text like "
                                                      "'7d000000-%-0000000003__' and group_id = '%1'")
                                           .arg(kGreenHome));
    _client->sql("delete from public.todos where id::text like '7d000000-%-0000000003__';");
    QCOMPARE(moved, QString("20"));
    QCOMPARE(foreign, QString("0"));
    qInfo("assignees refused after the move: %d of 20", refusedAssignees);
  }

  void entriesStayInTheWritersName_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    auto recorder = [](const QString& member) { return linkJson({{"recorded_by_user_id", member}}); };
    QTest::newRow("expense moved to a member of another household")
        << QByteArray("PATCH") << "/rest/v1/expenses?id=eq." + kExpenseSato << recorder(kCarolThere);
    QTest::newRow("expense moved to another member") << QByteArray("PATCH") << "/rest/v1/expenses?id=eq." + kExpenseSato
                                                     << recorder(kHanaHere);
    QTest::newRow("fixed expense in another's name")
        << QByteArray("POST") << "/rest/v1/fixed_expenses"
        << linkJson({{"group_id", kSatoHome}, {"expense_category_id", kCategorySato}, {"recorded_by_user_id", kAliceHere},
                 {"name", "links rent"}, {"amount", 5}, {"day_of_month", 1}});
    QTest::newRow("fixed expense in the name of another household's member")
        << QByteArray("POST") << "/rest/v1/fixed_expenses"
        << linkJson({{"group_id", kSatoHome}, {"expense_category_id", kCategorySato}, {"recorded_by_user_id", kCarolThere},
                 {"name", "links rent"}, {"amount", 5}, {"day_of_month", 1}});
  }

  void entriesStayInTheWritersName() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    const auto reply = _client->rest(method, path, token("bob"), body);
    QVERIFY2(reply.status == 403, qPrintable(QString::number(reply.status) + reply.body));
  }

  // A private note's pictures and a personal book's receipts are neither listed nor signed for the
  // rest of the household; their owner still gets both.
  void picturesFollowTheirRow() {
    const QString list = "/rest/v1/app_images?select=id&id=in.(" + kImagePrivateNote + "," + kImageReceipt + ")";
    QCOMPARE(linkIds(_client->rest("GET", list, token("alice")).body), QStringList());
    QCOMPARE(linkIds(_client->rest("GET", list, token("bob")).body), (QStringList{kImagePrivateNote, kImageReceipt}));
    for (const QString& path : {kSatoHome + "/notes/" + kImagePrivateNote + ".png",
                                kSatoHome + "/receipts/" + kImageReceipt + ".png"}) {
      const QByteArray expires = linkJson({{"expiresIn", 60}});
      const auto hidden = _client->rest("POST", "/storage/v1/object/sign/app_images/" + path, token("alice"), expires);
      QCOMPARE(hidden.json().object().value("statusCode").toString(), QString("404"));
      const auto bytes = _client->rest("GET", "/storage/v1/object/authenticated/app_images/" + path, token("alice"));
      QCOMPARE(bytes.json().object().value("statusCode").toString(), QString("404"));
      const auto own = _client->rest("POST", "/storage/v1/object/sign/app_images/" + path, token("bob"), expires);
      QVERIFY2(own.json().object().contains("signedURL"), own.body.constData());
    }
  }

  // Alice stores a row of her own naming the path of one of Bob's hidden pictures: the object
  // still follows the row that stored it first, so she can neither sign, read, replace nor remove
  // it, while Bob still signs it.
  void decoyRowsUnlockNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("action");
    const char* names[] = {"private note picture", "private mood picture", "personal receipt"};
    for (int i = 0; i < 3; ++i) {
      for (const char* action : {"sign", "read", "overwrite", "delete"}) {
        QTest::addRow("%s, %s", names[i], action) << hiddenPaths().at(i) << QString(action);
      }
    }
  }

  void decoyRowsUnlockNothing() {
    QFETCH(QString, path);
    QFETCH(QString, action);
    const QString decoy = id(110);
    _client->sql(withIds("delete from public.app_images where id = '%110';"));
    const auto stored = _client->rest("POST", "/rest/v1/app_images", token("alice"),
                                      linkJson({{"id", decoy}, {"group_id", kSatoHome}, {"file_path", path},
                                                {"uploaded_by_user_id", kAliceHere}}),
                                      {{"Prefer", "return=minimal"}});
    QVERIFY2(stored.status == 201, stored.body.constData());
    const QByteArray expires = linkJson({{"expiresIn", 60}});
    const QString objectRow = "select size from storage.objects where service = 'storage' and name = '" + path + "'";

    if (action == "sign") {
      const auto reply = _client->rest("POST", "/storage/v1/object/sign/app_images/" + path, token("alice"), expires);
      QCOMPARE(reply.json().object().value("statusCode").toString(), QString("404"));
      const auto own = _client->rest("POST", "/storage/v1/object/sign/app_images/" + path, token("bob"), expires);
      QVERIFY2(own.json().object().contains("signedURL"), own.body.constData());
    } else if (action == "read") {
      const auto reply = _client->rest("GET", "/storage/v1/object/authenticated/app_images/" + path, token("alice"));
      QCOMPARE(reply.json().object().value("statusCode").toString(), QString("404"));
      QVERIFY(!reply.body.contains(kHiddenBytes));
      const auto own = _client->rest("GET", "/storage/v1/object/authenticated/app_images/" + path, token("bob"));
      QCOMPARE(own.body, kHiddenBytes);
    } else if (action == "overwrite") {
      const auto reply = _client->send("POST", "/storage/v1/object/app_images/" + path, "replaced by alice",
                                       {{"apikey", _client->env().anonKey.toUtf8()},
                                        {"Authorization", "Bearer " + token("alice").toUtf8()},
                                        {"Content-Type", "text/plain"},
                                        {"x-upsert", "true"}});
      QCOMPARE(reply.json().object().value("statusCode").toString(), QString("403"));
      QCOMPARE(_client->sql(objectRow), QString::number(kHiddenBytes.size()));
    } else {
      const auto reply = _client->rest("DELETE", "/storage/v1/object/app_images", token("alice"),
                                       linkJson({{"prefixes", QJsonArray{path}}}));
      QCOMPARE(reply.json().array().size(), 0);
      QCOMPARE(_client->sql(objectRow), QString::number(kHiddenBytes.size()));
    }
    _client->sql(withIds("delete from public.app_images where id = '%110';"));
  }

  // Moves of notes and of their pictures between households, raced in many transactions at once:
  // the list of links across households ends equal to what the rows say, and a picture is hidden
  // from Alice exactly when its note lies outside her household.
  void racedNotePictureMovesLeaveNothingStale() {
    // Pair k: Alice's note and picture in the Satos' household, linked; each is then moved back and
    // forth as often as the table says (60 moves in all), each move a transaction of its own.
    const QList<QPair<int, int>> moves{{3, 2}, {2, 3}, {2, 4}, {4, 2}, {3, 3}, {3, 4}, {4, 3}, {2, 2}, {3, 4}, {3, 4}};
    QString setup;
    for (int k = 0; k < moves.size(); ++k) {
      setup += QStringLiteral(
                   "insert into public.notes (id, title, content, group_id, created_user_id) values "
                   "('%1', 'links race', '', '%S', '%aS');"
                   "insert into public.app_images (id, group_id, file_path, uploaded_by_user_id) values "
                   "('%2', '%S', '%S/links-race-%2', '%aS');"
                   "insert into public.note_images (id, note_id, image_id, group_id) values ('%3', '%1', '%2', '%S');")
                   .arg(id(400 + k), id(420 + k), id(440 + k));
    }
    sqlOrFail(setup.replace("%S", kSatoHome).replace("%aS", kAliceHere));

    QStringList transactions;
    QStringList expectedSeen;
    for (int k = 0; k < moves.size(); ++k) {
      const QString toggle = QStringLiteral("group_id = case when group_id = '%1' then '%2'::uuid else '%1'::uuid end")
                                 .arg(kSatoHome, kGreenHome);
      for (int i = 0; i < moves[k].first; ++i) {
        transactions << "begin; update public.notes set " + toggle + " where id = '" + id(400 + k) +
                            "'; select pg_sleep(0.02); commit;";
      }
      for (int i = 0; i < moves[k].second; ++i) {
        transactions << "begin; update public.app_images set " + toggle + " where id = '" + id(420 + k) +
                            "'; select pg_sleep(0.02); commit;";
      }
      if (moves[k].first % 2 == 0 && moves[k].second % 2 == 0) expectedSeen << id(420 + k);
    }
    QCOMPARE(transactions.size(), 60);
    // Interleaved, two moves per session, all sessions at once.
    std::vector<std::unique_ptr<QProcess>> sessions;
    for (int i = 0; i < transactions.size() / 2; ++i) {
      sessions.push_back(std::make_unique<QProcess>());
      sessions.back()->start("psql", {_client->env().pgUri, "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-c",
                                      transactions[i] + transactions[transactions.size() - 1 - i]});
    }
    for (auto& session : sessions) {
      QVERIFY(session->waitForFinished(30000));
      QVERIFY2(session->exitCode() == 0, session->readAllStandardError().constData());
    }

    const QString listed = _client->sql(
        "select count(*) from private.note_picture_strays where link_id::text like '7d000000-%-0000000004__'");
    const QString truth = _client->sql(
        "select count(*) from public.note_images l join public.notes n on n.id = l.note_id"
        " join public.app_images i on i.id = l.image_id"
        " where l.id::text like '7d000000-%-0000000004__' and n.group_id <> i.group_id");
    const QString stale = _client->sql(
        "select count(*) from private.note_picture_strays s join public.note_images l on l.id = s.link_id"
        " join public.notes n on n.id = l.note_id join public.app_images i on i.id = l.image_id"
        " where s.link_id::text like '7d000000-%-0000000004__' and (n.group_id = i.group_id or s.image_id <> l.image_id)");
    QCOMPARE(stale, QString("0"));
    QCOMPARE(listed, truth);
    QStringList images;
    for (int k = 0; k < moves.size(); ++k) images << id(420 + k);
    const auto seen = _client->rest("GET", "/rest/v1/app_images?select=id&id=in.(" + images.join(',') + ")", token("alice"));
    QCOMPARE(linkIds(seen.body), expectedSeen);
    _client->sql("delete from public.note_images where id::text like '7d000000-%-0000000004__';"
                 "delete from public.app_images where id::text like '7d000000-%-0000000004__';"
                 "delete from public.notes where id::text like '7d000000-%-0000000004__';");
  }

  // A picture linked to a note of another household is hidden from whoever may not see that note,
  // however the link came about (only the service role links across households or moves a note or
  // a picture away from its links), and shown again once note and picture lie in one household.
  void notePicturesFollowTheirNoteAcrossHouseholds() {
    const QString list = "/rest/v1/app_images?select=id&id=eq." + kImageSato;
    auto seen = [&](const QString& who) { return !linkIds(_client->rest("GET", list, token(who)).body).isEmpty(); };
    auto run = [&](const QString& sql) { sqlOrFail(withIds(sql).replace("%G", kGreenHome).replace("%S", kSatoHome)); };

    // Alice's picture in her own public note, then the note moved to the Green house and back.
    run("insert into public.note_images (id, note_id, image_id, group_id) values ('%100', '%1', '%30', '%S');");
    QVERIFY(seen("alice"));
    run("update public.notes set group_id = '%G' where id = '%1';");
    QVERIFY(!seen("alice"));
    QVERIFY(seen("bob"));  // a member of both households sees the note
    run("update public.notes set group_id = '%S' where id = '%1';");
    QVERIFY(seen("alice"));

    // The picture moved to the Green house: Carol may read pictures there, but not the Satos' note.
    run("update public.app_images set group_id = '%G', file_path = '%G/%30' where id = '%30';");
    QVERIFY(seen("bob"));
    QVERIFY(!seen("carol"));
    run("update public.app_images set group_id = '%S', file_path = '%S/%30' where id = '%30';");

    // The link pointed at Carol's note, then at Bob's private note in the Satos' household.
    run("update public.note_images set note_id = '%3' where id = '%100';");
    QVERIFY(!seen("alice"));
    QVERIFY(seen("bob"));
    run("update public.note_images set note_id = '%2' where id = '%100';");
    QVERIFY(!seen("alice"));
    QVERIFY(seen("bob"));

    run("delete from public.note_images where id = '%100';");
    QVERIFY(seen("alice"));
  }

  // Values one member stores are summed or expanded in everyone's reads: the stand-in keeps them
  // within what those reads handle and answers a plain client error.
  void storedValuesAreBounded_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    auto expense = [](const QJsonValue& amount, const QString& date) {
      return linkJson({{"expense_category_id", kCategorySato}, {"recorded_by_user_id", kAliceHere}, {"group_id", kSatoHome},
                   {"name", "links bad"}, {"date", date}, {"amount", amount}});
    };
    const QString ok = "2030-05-01T10:00:00";
    QTest::newRow("NaN amount") << "/rest/v1/expenses" << expense("NaN", ok);
    QTest::newRow("infinite amount") << "/rest/v1/expenses" << expense("Infinity", ok);
    QTest::newRow("1e308 amount") << "/rest/v1/expenses" << expense(1e308, ok);
    QTest::newRow("4713 BC") << "/rest/v1/expenses" << expense(1, "4713-01-01T00:00:00 BC");
    QTest::newRow("year 294276") << "/rest/v1/expenses" << expense(1, "294276-01-01T00:00:00");
    QTest::newRow("income NaN") << "/rest/v1/incomes"
                                << linkJson({{"income_category_id", id(53)}, {"recorded_by_user_id", kAliceHere},
                                         {"group_id", kSatoHome}, {"name", "links bad"}, {"date", ok}, {"amount", "NaN"}});
    auto event = [](const QString& start, const QJsonValue& end) {
      return linkJson({{"title", "links bad"}, {"start_datetime", start}, {"end_datetime", end}, {"color", "8BC34A"},
                   {"group_id", kSatoHome}, {"created_user_id", kAliceHere}});
    };
    QTest::newRow("event in year 1") << "/rest/v1/events" << event("0001-01-01T00:00:00Z", QJsonValue());
    QTest::newRow("event ending before it starts")
        << "/rest/v1/events" << event("2030-05-10T10:00:00Z", "2030-05-10T09:00:00Z");
    QTest::newRow("event lasting a millennium")
        << "/rest/v1/events" << event("2030-05-10T10:00:00Z", "2199-05-10T09:00:00Z");
    QTest::newRow("chore points over 2^31 in a few rows")
        << "/rest/v1/chores"
        << linkJson({{"id", id(200)}, {"group_id", kSatoHome}, {"title", "links bad"}, {"points", 2147483647},
                 {"due_date", "2030-05-01"}});
    QTest::newRow("reward priced beyond any balance")
        << "/rest/v1/chore_rewards"
        << linkJson({{"id", id(201)}, {"group_id", kSatoHome}, {"title", "links bad"}, {"points", 2000000000}});
  }

  void storedValuesAreBounded() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // Every row is valid in its other columns, so the answer is the bound's own: a client error.
    const auto reply = _client->rest("POST", path, token("alice"), body);
    QVERIFY2(reply.status == 400, qPrintable(QString::number(reply.status) + reply.body));
  }

  void albumIsNeverItsOwnAncestor_data() {
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("parent");
    QTest::newRow("itself") << kAlbumSato << kAlbumSato;
    QTest::newRow("its own child") << kAlbumSato << kAlbumSatoChild;
  }

  void albumIsNeverItsOwnAncestor() {
    QFETCH(QString, album);
    QFETCH(QString, parent);
    const auto reply =
        _client->rest("PATCH", "/rest/v1/albums?id=eq." + album, token("alice"), linkJson({{"parent_album_id", parent}}));
    QCOMPARE(reply.status, 400);
    const auto stored = _client->service("GET", "/rest/v1/albums?select=parent_album_id&id=eq." + kAlbumSato);
    QVERIFY(stored.json().array().at(0).toObject().value("parent_album_id").isNull());
  }

  // Refusals a function raises on purpose are client errors, as on the hosted backend, where only
  // the database's own failures answer 5xx.
  void deliberateRefusalsAreClientErrors() {
    auto rpc = [&](const QString& fn, const QJsonObject& args) {
      return _client->rest("POST", "/rest/v1/rpc/" + fn, token("alice"), linkJson(args));
    };
    auto reply = rpc("redeem_chore_reward", {{"_id", id(300)}, {"_reward_id", kRewardSato}, {"_user_id", kAliceHere},
                                             {"_requested_at", "2030-05-01T10:00:00"}});
    QVERIFY2(reply.status == 400 && reply.body.contains("Not enough points"), reply.body.constData());
    reply = rpc("complete_chore", {{"_chore_id", id(301)}, {"_member_ids", QJsonArray{kAliceHere}},
                                   {"_collaborative", false}, {"_completed_at", "2030-05-01T10:00:00"}});
    QVERIFY2(reply.status == 400 && reply.body.contains("Chore not found"), reply.body.constData());
  }

  // Saving a mood under another member's id answers alike whether that mood is private or not:
  // the answer does not tell that a hidden mood exists.
  void savingUnderAnotherMoodIdConfirmsNothing() {
    for (const QString& mood : {kMoodBobPublic, kMoodBobPrivate}) {
      const QJsonObject args{{"_id", mood}, {"_group_id", kSatoHome}, {"_user_id", kAliceHere}, {"_mood_type", 2},
                             {"_diary_text", "mine"}, {"_is_private", false},
                             {"_recorded_at", "2030-05-03T10:00:00Z"}};
      const auto reply = _client->rest("POST", "/rest/v1/rpc/save_daily_mood", token("alice"), linkJson(args));
      QVERIFY2(reply.status == 403, qPrintable(mood + ": " + QString::number(reply.status) + reply.body));
    }
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::HouseholdLinksTest)
#include "tst_household_links.moc"
