// Row-level security of the accounts schema: each account reaches only the groups it has a live
// member row in, and a member id it writes must be its own; the recipe library's search functions,
// which read with the owner's rights, answer members of the household only. Uses the demo seed.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QtTest>

#include "common/backend_test_client.h"
#include "common/backend_test_env.h"

namespace kivelo {

namespace {

// Sends REST requests under the tokens of four seeded accounts and compares the rows and status
// codes with what each may reach. Alice and Bob live in Sato, Bob and Carol in Green, Dave
// nowhere; Alice also belongs to the closed Old club. initTestCase() fetches the tokens first, and
// direct SQL prepares rows and works out expected counts. The database is shared by all tests, so
// a test that changes a seeded member row puts it back, and rows added here carry ids or subjects
// that cleanupTestCase() can find.
const QString kSato = "10000000-0000-4000-8000-000000000001";
const QString kGreen = "10000000-0000-4000-8000-000000000002";
const QString kOldClub = "10000000-0000-4000-8000-000000000003";
const QString kAliceSato = "20000000-0000-4000-8000-000000000001";
// Member ids belong to rows of public.users, one for each household, and are not account ids: Bob
// has this one in Sato and kBobGreen in Green.
const QString kBobSato = "20000000-0000-4000-8000-000000000002";
const QString kBobGreen = "20000000-0000-4000-8000-000000000012";
// Not inserted by any test here; writesStayInOwnGroups() relies on its size being 4096.
const QString kGreenImage = "40000000-0000-4000-8000-000000000002";
// Image ids made by the tests have a last group starting with 0000000001, which is the pattern
// cleanupTestCase() deletes. kGreenImage falls outside it.
const QString kBobsImage = "40000000-0000-4000-8000-000000000110";
const QString kAlicesImage = "40000000-0000-4000-8000-000000000111";
// Shared by updatesKeepMemberIds() and movedTodoKeepsAssigneesInItsGroup(), each of which inserts
// it or resets the columns it depends on.
const QString kAlicesTodo = "6f000000-0000-4000-8000-000000000001";

// Collects one field from each row and sorts it, so the order of the answer does not matter but
// expected lists must be written in ascending order. A body that is not a JSON array gives an
// empty list, so a test that expects no rows has to check the status as well.
QStringList values(const QByteArray& body, const QString& key) {
  QStringList out;
  for (const auto& row : QJsonDocument::fromJson(body).array()) out << row.toObject().value(key).toString();
  out.sort();
  return out;
}

}  // namespace

class RowSecurityTest : public QObject {
  Q_OBJECT

 private:
  BackendTestClient* _client = nullptr;
  // Fetched once in initTestCase() and reused by all tests; sessionEndpoint() shows that a session
  // lasts 3600 seconds.
  QString _alice;
  QString _bob;
  QString _carol;
  QString _dave;

 private slots:
  void initTestCase() {
    QString error;
    auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _client = new BackendTestClient(env);
    _alice = _client->accessToken("alice@kivelo.test");
    _bob = _client->accessToken("bob@kivelo.test");
    _carol = _client->accessToken("carol@kivelo.test");
    _dave = _client->accessToken("dave@kivelo.test");
    // An empty token means an anonymous request, as in supportMessages(), so a failed sign-in has
    // to stop the run here.
    QVERIFY(!_alice.isEmpty() && !_bob.isEmpty() && !_carol.isEmpty() && !_dave.isEmpty());
  }

  void cleanupTestCase() {
    if (_client != nullptr) {
      // LIKE works on text, hence the cast of the uuid. Seeded rows match none of the three
      // conditions as long as new test rows keep to the same ids and the "rls " subject prefix.
      _client->sql(
          "delete from public.app_images where id::text like '40000000-0000-4000-8000-0000000001%';"
          "delete from public.todos where id = '" + kAlicesTodo + "';"
          "delete from public.support_messages where subject like 'rls %';");
    }
    delete _client;
  }

  void sessionEndpoint() {
    // The address is sent with capitals and comes back in lower case below, so the lookup ignores
    // case.
    const auto session = _client->session("ALICE@kivelo.test");
    QCOMPARE(session.value("token_type").toString(), QString("bearer"));
    QCOMPARE(session.value("expires_in").toInt(), 3600);
    // An absolute time in seconds, read as 64 bits because such times outgrow an int in 2038.
    QVERIFY(session.value("expires_at").toInteger() > QDateTime::currentSecsSinceEpoch());
    QVERIFY(!session.value("refresh_token").toString().isEmpty());
    const auto user = session.value("user").toObject();
    QCOMPARE(user.value("id").toString(), QString("00000000-0000-4000-8000-000000000001"));
    QCOMPARE(user.value("email").toString(), QString("alice@kivelo.test"));
    // A well-formed request for an unknown account is 404; a body that cannot be parsed is 400.
    QCOMPARE(_client->send("POST", "/test/v1/session", R"({"email":"nobody@kivelo.test"})").status, 404);
    QCOMPARE(_client->send("POST", "/test/v1/session", "not json").status, 400);
  }

  void configurationIsPublic() {
    const auto reply = _client->rest("GET", "/rest/v1/app_config?select=value&key=eq.maintenance_mode");
    QCOMPARE(reply.status, 200);
    // The default of true makes a missing row or field fail the comparison: "enabled" has to be
    // present and false.
    QCOMPARE(reply.json().array().first().toObject().value("value").toObject().value("enabled").toBool(true),
             false);
    // Anonymous callers reach nothing else.
    QCOMPARE(_client->rest("GET", "/rest/v1/users?select=id").status, 401);
    // Without a token the table is refused with 401, whereas a signed-in account outside a group
    // gets 200 and no rows, as membersAcrossGroups() shows.
    QCOMPARE(_client->rest("GET", "/rest/v1/groups?select=id").status, 401);
  }

  void groupsOfEachAccount_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QStringList>("groups");
    // Alice still reads the row of her closed Old club (only that row: see closedHouseholdShowsOnlyItsRow).
    QTest::newRow("alice") << "alice" << QStringList{kSato, kOldClub};
    // Ids are listed in ascending order because values() sorts what it returns.
    QTest::newRow("bob, in two groups") << "bob" << QStringList{kSato, kGreen};
    QTest::newRow("carol") << "carol" << QStringList{kGreen};
    QTest::newRow("dave, in none") << "dave" << QStringList{};
  }

  void groupsOfEachAccount() {
    QFETCH(QString, who);
    QFETCH(QStringList, groups);
    // Any name other than the first three ends up with Dave's token, so a data row for a new
    // account needs its own branch here.
    const QString token = who == "alice" ? _alice : who == "bob" ? _bob : who == "carol" ? _carol : _dave;
    const auto reply = _client->rest("GET", "/rest/v1/groups?select=id", token);
    // Needed for Dave: an error body would also give values() an empty list and look like the
    // expected answer.
    QCOMPARE(reply.status, 200);
    QCOMPARE(values(reply.body, "id"), groups);
  }

  // A closed household's own row stays readable by its members, so the client can tell that it
  // was closed; another account does not see it, and writing to it is refused.
  void closedHouseholdShowsOnlyItsRow() {
    auto reply = _client->rest("GET", "/rest/v1/groups?select=id,deleted_at&id=eq." + kOldClub, _alice);
    QCOMPARE(reply.status, 200);
    QCOMPARE(values(reply.body, "id"), QStringList{kOldClub});
    QVERIFY(!reply.json().array().first().toObject().value("deleted_at").isNull());
    reply = _client->rest("GET", "/rest/v1/groups?select=id&id=eq." + kOldClub, _bob);
    QCOMPARE(reply.json().array().size(), 0);
    // With return=representation the answer lists the changed rows, so an empty list means that
    // the update reached none. The refusal shows up as no match and not as an error status.
    reply = _client->rest("PATCH", "/rest/v1/groups?id=eq." + kOldClub, _alice, R"({"closing_date": 5})",
                          {{"Prefer", "return=representation"}});
    QCOMPARE(reply.json().array().size(), 0);
  }

  void membersAcrossGroups() {
    // Carol asks for the Sato family's members and images by id: nothing comes back.
    auto reply = _client->rest("GET", "/rest/v1/users?select=id&group_id=eq." + kSato, _carol);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().array().size(), 0);
    reply = _client->rest("GET", "/rest/v1/app_images?select=id&group_id=eq." + kSato, _carol);
    QCOMPARE(reply.json().array().size(), 0);
    // Embedding does not leak either: the group of an image Carol cannot see stays hidden.
    reply = _client->rest("GET", "/rest/v1/users?select=id,groups(name)&id=eq." + kBobSato, _carol);
    QCOMPARE(reply.json().array().size(), 0);
    // Alice sees her household, virtual members included.
    reply = _client->rest("GET", "/rest/v1/users?select=id&deleted_at=is.null&group_id=eq." + kSato, _alice);
    // The count comes from the demo seed and has to follow it when members are added to or removed
    // from the Sato family.
    QCOMPARE(reply.json().array().size(), 5);
  }

  void leftMemberLosesAccess() {
    QString error;
    // Leaving a household is a soft delete: the member row stays and only deleted_at is set, so it
    // can be undone below.
    _client->sql("update public.users set deleted_at = now() where id = '" + kBobGreen + "'", &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto reply = _client->rest("GET", "/rest/v1/groups?select=id", _bob);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // Bob outside Green for the tests that follow.
    _client->sql("update public.users set deleted_at = null where id = '" + kBobGreen + "'");
    QCOMPARE(values(reply.body, "id"), QStringList{kSato});
  }

  // Every read of a household's rows answers exactly the rows of the caller's live households
  // (and, for members, the caller's own member rows anywhere): counted against the same rule
  // worked out here from the data, for accounts in one, two and no households, and for a member
  // who has left one of them.
  void readsFollowTheCallersHouseholds_data() {
    QTest::addColumn<QString>("table");
    // An SQL expression that yields the household of a row; it is pasted into the count query,
    // where the table has the alias r.
    QTest::addColumn<QString>("household");
    // Assignee tables are tied to a household only through their chore or schedule, so the group
    // is looked up in the parent row.
    const QString chore = "(select c.group_id from public.chores c where c.id = r.chore_id)";
    const QString schedule = "(select s.group_id from public.chore_schedules s where s.id = r.schedule_id)";
    QTest::newRow("members") << "users" << "r.group_id";
    QTest::newRow("todos") << "todos" << "r.group_id";
    QTest::newRow("todo categories") << "todo_categories" << "r.group_id";
    QTest::newRow("shopping items") << "shopping_list_todo_items" << "r.group_id";
    QTest::newRow("shopping categories") << "shopping_list_todo_categories" << "r.group_id";
    QTest::newRow("stock") << "inventory_items" << "r.group_id";
    QTest::newRow("albums") << "albums" << "r.group_id";
    QTest::newRow("album pictures") << "album_images" << "r.group_id";
    QTest::newRow("chores") << "chores" << "r.group_id";
    QTest::newRow("chore categories") << "chore_categories" << "r.group_id";
    QTest::newRow("chore schedules") << "chore_schedules" << "r.group_id";
    QTest::newRow("chore assignees") << "chore_assignees" << chore;
    QTest::newRow("chore schedule assignees") << "chore_schedule_assignees" << schedule;
    QTest::newRow("chore credits") << "chore_completion_logs" << "r.group_id";
  }

  void readsFollowTheCallersHouseholds() {
    QFETCH(QString, table);
    QFETCH(QString, household);
    struct Caller {
      QString name;
      QString token;
      // The account id, which is compared with users.user_id; it is not one of the member ids
      // declared at the top.
      QString account;
      QStringList households;
    };
    // The order matters: callers.first() must be an account with rows in each table, and
    // callers.at(1) must be Bob.
    const QList<Caller> callers{
        {"alice", _alice, "00000000-0000-4000-8000-000000000001", {kSato}},
        {"bob", _bob, "00000000-0000-4000-8000-000000000002", {kSato, kGreen}},
        {"carol", _carol, "00000000-0000-4000-8000-000000000003", {kGreen}},
        {"dave", _dave, "00000000-0000-4000-8000-000000000004", {}},
    };
    const auto expected = [&](const Caller& caller) {
      QString rule = household + " in ('" + (caller.households.isEmpty() ? QString() : caller.households.join("', '")) +
                     "')";
      if (table == "users") rule += " or r.user_id = '" + caller.account + "'";
      return _client->sql("select count(*) from public." + table + " r where " + rule).toInt();
    };
    // A failed request comes back as its negated status, for example -401, which can never equal a
    // row count and shows the cause in the failure message.
    const auto answered = [&](const QString& token) {
      const auto reply = _client->rest("GET", "/rest/v1/" + table + "?select=*", token);
      return reply.status == 200 ? int(reply.json().array().size()) : -reply.status;
    };
    // Without rows to find, a table that answers nothing to anyone would pass as 0 = 0.
    QVERIFY2(expected(callers.first()) > 0, "the demo seed has rows of the Sato family");
    for (const Caller& caller : callers) QCOMPARE(answered(caller.token), expected(caller));

    // Bob leaves the Green house: its rows go, the Sato family's stay.
    QString error;
    _client->sql("update public.users set deleted_at = now() where id = '" + kBobGreen + "'", &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Taken while Bob is out, then compared only after his row is restored, so that a mismatch
    // cannot leave the seed changed.
    const int afterLeaving = answered(_bob);
    _client->sql("update public.users set deleted_at = null where id = '" + kBobGreen + "'");
    // A copy of Bob's entry with Sato alone. The account id stays, so for users his own Green row
    // still counts: the rule does not look at deleted_at.
    Caller left = callers.at(1);
    left.households = {kSato};
    QCOMPARE(afterLeaving, expected(left));
  }

  void writesStayInOwnGroups() {
    // Leaves the member id out when none is given, so the refusal for another group below can only
    // come from the group.
    auto image = [](const QString& id, const QString& group, const QString& member) {
      QJsonObject o{{"id", id}, {"group_id", group}, {"file_path", group + "/" + id}};
      if (!member.isEmpty()) o.insert("uploaded_by_user_id", member);
      return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    // Own group, own member id.
    QCOMPARE(_client
                 ->rest("POST", "/rest/v1/app_images", _alice,
                        image("40000000-0000-4000-8000-000000000101", kSato, kAliceSato))
                 .status,
             201);
    // Another group.
    QCOMPARE(_client
                 ->rest("POST", "/rest/v1/app_images", _alice,
                        image("40000000-0000-4000-8000-000000000102", kGreen, {}))
                 .status,
             403);
    // Own group, but Bob's member id.
    QCOMPARE(_client
                 ->rest("POST", "/rest/v1/app_images", _alice,
                        image("40000000-0000-4000-8000-000000000103", kSato, kBobSato))
                 .status,
             403);
    // Updating and deleting another group's image touch nothing.
    auto reply = _client->rest("PATCH", "/rest/v1/app_images?id=eq." + kGreenImage, _alice, R"({"size":1})",
                               {{"Prefer", "return=representation"}});
    // Rows the caller cannot see are skipped, not refused, so the update succeeds with an empty
    // list.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().array().size(), 0);
    // A delete that matches nothing is 204 too, so the status alone proves little; the read with
    // the service key below shows that the image is still there.
    QCOMPARE(_client->rest("DELETE", "/rest/v1/app_images?id=eq." + kGreenImage, _alice).status, 204);
    reply = _client->service("GET", "/rest/v1/app_images?select=size&id=eq." + kGreenImage);
    // The PATCH would have left 1 here, and a deleted row would read as 0.
    QCOMPARE(reply.json().array().first().toObject().value("size").toInt(), 4096);
    // Moving an own image into another group is refused.
    QCOMPARE(_client
                 ->rest("PATCH", "/rest/v1/app_images?id=eq.40000000-0000-4000-8000-000000000101", _alice,
                        QByteArray(R"({"group_id":")") + kGreen.toUtf8() + "\"}")
                 .status,
             403);
  }

  // A member id on an updated row stays as it was, is cleared, or becomes the caller's own: never
  // another member's.
  void updatesKeepMemberIds_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<int>("status");
    // Builds a patch of a single column; a default QJsonValue is written as JSON null, which
    // clears the column.
    const auto set = [](const char* column, const QJsonValue& value) {
      return QJsonDocument(QJsonObject{{column, value}}).toJson(QJsonDocument::Compact);
    };
    const QString bobs = "/rest/v1/app_images?id=eq." + kBobsImage;
    const QString alices = "/rest/v1/app_images?id=eq." + kAlicesImage;
    const QString todo = "/rest/v1/todos?id=eq." + kAlicesTodo;
    QTest::newRow("another member's image, id kept") << bobs << set("size", 7) << 204;
    // Allowed because the new id is Alice's own, even though the image was Bob's.
    QTest::newRow("another member's image, taken over") << bobs << set("uploaded_by_user_id", kAliceSato) << 204;
    QTest::newRow("own image, given to another member") << alices << set("uploaded_by_user_id", kBobSato) << 403;
    QTest::newRow("own image, id cleared") << alices << set("uploaded_by_user_id", QJsonValue()) << 204;
    QTest::newRow("own todo, credited to another member") << todo << set("created_user_id", kBobSato) << 403;
    QTest::newRow("own todo, credited to a member elsewhere") << todo << set("created_user_id", kBobGreen) << 403;
    QTest::newRow("own todo, renamed") << todo << set("title", "renamed") << 204;
  }

  void updatesKeepMemberIds() {
    QFETCH(QString, path);
    QFETCH(QByteArray, patch);
    QFETCH(int, status);
    QString error;
    _client->sql(
        "insert into public.app_images (id, group_id, file_path, uploaded_by_user_id) values"
        " ('" + kBobsImage + "', '" + kSato + "', 'x/b', '" + kBobSato + "'),"
        " ('" + kAlicesImage + "', '" + kSato + "', 'x/a', '" + kAliceSato + "')"
        " on conflict (id) do update set uploaded_by_user_id = excluded.uploaded_by_user_id;"
        "insert into public.todos (id, title, group_id, created_user_id) values"
        " ('" + kAlicesTodo + "', 't', '" + kSato + "', '" + kAliceSato + "')"
        " on conflict (id) do update set created_user_id = excluded.created_user_id;",
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto reply = _client->rest("PATCH", path, _alice, patch, {{"Prefer", "return=minimal"}});
    QCOMPARE(reply.status, status);
  }

  // A todo moved to another of the caller's households drops the assignees who do not live there.
  void movedTodoKeepsAssigneesInItsGroup() {
    QString error;
    _client->sql(
        "insert into public.todos (id, title, group_id, created_user_id) values"
        " ('" + kAlicesTodo + "', 't', '" + kSato + "', '" + kBobSato + "')"
        " on conflict (id) do update set group_id = excluded.group_id, created_user_id = excluded.created_user_id;"
        "insert into public.todo_assignees (todo_id, user_id) values ('" + kAlicesTodo + "', '" + kAliceSato + "')"
        " on conflict do nothing;",
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Bob lives in both households; Alice, the assignee, only in Sato.
    const auto reply = _client->rest("PATCH", "/rest/v1/todos?id=eq." + kAlicesTodo, _bob,
                                     QJsonDocument(QJsonObject{{"group_id", kGreen}}).toJson(QJsonDocument::Compact),
                                     {{"Prefer", "return=minimal"}});
    QCOMPARE(reply.status, 204);
    // Compared as text, because toInt() would turn anything that is not a number into 0 and pass.
    QCOMPARE(_client->sql("select count(*) from public.todo_assignees where todo_id = '" + kAlicesTodo + "'"),
             QString("0"));
  }

  void supportMessages() {
    // Unlike image() in writesStayInOwnGroups(), this always sends the member column, as null when
    // there is no member.
    auto message = [](const QString& subject, const QString& member) {
      QJsonObject o{
          {"subject", subject}, {"body", "b"}, {"client_type", 2}, {"status", 0}, {"version", "1.0.0"}};
      o.insert("user_id", member.isEmpty() ? QJsonValue() : QJsonValue(member));
      return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    // Asks for no row in return. PostgreSQL applies the read policies to rows an insert returns,
    // and these messages cannot be read back.
    const BackendTestClient::Headers minimal{{"Prefer", "return=minimal"}};
    QCOMPARE(_client->rest("POST", "/rest/v1/support_messages", {}, message("rls anon", {}), minimal).status,
             201);
    QCOMPARE(
        _client->rest("POST", "/rest/v1/support_messages", _alice, message("rls own", kAliceSato), minimal)
            .status,
        201);
    QCOMPARE(
        _client->rest("POST", "/rest/v1/support_messages", _alice, message("rls other", kBobSato), minimal)
            .status,
        403);
    // The same kind of violation as the one above, but a caller without a token is answered 401
    // and a signed-in one 403.
    QCOMPARE(_client
                 ->rest("POST", "/rest/v1/support_messages", {}, message("rls anon as member", kAliceSato),
                        minimal)
                 .status,
             401);
    // Written, never read back.
    QCOMPARE(_client->rest("GET", "/rest/v1/support_messages?select=id", _alice).json().array().size(), 0);
    // Oversized messages are refused by the table itself.
    QCOMPARE(_client
                 ->rest("POST", "/rest/v1/support_messages", _alice,
                        message("rls " + QString(300, 'x'), kAliceSato), minimal)
                 .status,
             400);
  }

  void tokens() {
    // The service key bypasses the policies (set-up only).
    QCOMPARE(_client->service("GET", "/rest/v1/groups?select=id").json().array().size(), 3);
    // A session token whose signature is not the stand-in's.
    QByteArray forged = _alice.toUtf8();
    forged.chop(2);
    forged += forged.endsWith('A') ? "BB" : "AA";
    QCOMPARE(_client->rest("GET", "/rest/v1/groups?select=id", QString::fromUtf8(forged)).status, 401);
    // Header and payload of a token re-signed with "none" are refused.
    const QByteArray payload = _alice.toUtf8().split('.').at(1);
    const QByteArray none = QByteArray(R"({"alg":"none","typ":"JWT"})")
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The token ends in a dot with nothing after it, the form of an unsigned JWT.
    QCOMPARE(_client->rest("GET", "/rest/v1/groups?select=id", QString::fromUtf8(none + "." + payload + "."))
                 .status,
             401);
    // Correctly signed but expired.
    const auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    const QByteArray head = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(b64);
    // The claims name Alice's account and a valid role, with an expiry one minute in the past.
    const QByteArray body = QJsonDocument(QJsonObject{{"sub", "00000000-0000-4000-8000-000000000001"},
                                                      {"role", "authenticated"},
                                                      {"exp", QDateTime::currentSecsSinceEpoch() - 60}})
                                .toJson(QJsonDocument::Compact)
                                .toBase64(b64);
    // HS256 is HMAC-SHA256 over "head.body" with the shared secret. Using the environment's own
    // secret makes the signature valid, which leaves the expiry as the only ground for refusal.
    const QByteArray signature =
        QMessageAuthenticationCode::hash(head + "." + body, _client->env().jwtSecret.toUtf8(),
                                         QCryptographicHash::Sha256)
            .toBase64(b64);
    const auto expired = _client->rest("GET", "/rest/v1/groups?select=id",
                                       QString::fromUtf8(head + "." + body + "." + signature));
    QCOMPARE(expired.status, 401);
    // A bad signature is 401 as well; the message is what shows that the expiry was the reason.
    QCOMPARE(expired.json().object().value("message").toString(), QString("JWT expired"));
  }
};

}  // namespace kivelo

// Runs the test under a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(kivelo::RowSecurityTest)
#include "tst_row_security.moc"
