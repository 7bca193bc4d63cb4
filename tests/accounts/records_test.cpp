// Reading member and household rows: defaults, strict types, the error that names the key, and
// the round trip of a member through its writer.

#include "foundation/core/record_format_exception.h"
#include "model/core/account/group.h"
#include "model/core/account/user.h"
#include "model/core/account/user_summary.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace kivelo;

namespace {

// JSON written with single quotes, so the fixtures read without escapes.
QByteArray j(const char* text) { return QByteArray(text).replace('\'', '"'); }

// Input that is not a JSON object comes back as an empty object, since QJsonDocument gives a null
// document on bad text and object() then gives an empty one. A typo in a fixture therefore
// surfaces as a missing key in the reader, not as a parse error here.
QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// Nearly every flag here differs from the default that minimalUserTakesDefaults checks (admin on,
// calendar off, colour blue instead of theme), so a field the writer dropped would not come back
// unnoticed. created_at ends in Z and updated_at does not, which puts a UTC and a local time in
// one row.
const QByteArray kFullUser = j("{'id':'m1','user_id':'a1','group_id':'g1','email':'e@x.test','name':'Eve', 'created_at':'2024-01-10T09:00:00.123456Z','updated_at':'2024-01-11T09:00:00','deleted_at':null, 'avatar':{'id':'av','name':'cat','url':'http://x/cat.png','sort':1, 'created_at':'2024-01-01T00:00:00Z','updated_at':'2024-01-02T00:00:00Z'}, 'is_admin':true,'avatar_type':'custom','custom_avatar_image_id':'img','is_virtual':false, 'is_album_user':true,'profile_type':'album_only','show_in_calendar':false,'allow_todo_assign':false, 'show_in_chore':false,'point_card_color':'blue','avatar_id':'av'}");

}  // namespace

// Each test reads JSON literals and keeps no state, so the order of the tests does not matter. The
// tests for bad rows expect a RecordFormatException and compare the key it carries.
class RecordsTest : public QObject {
    Q_OBJECT

private slots:
    // An id and a created_at are enough for a user. The defaults go both ways: the admin, virtual
    // and album flags are off when absent, the calendar, to-do and chore flags are on.
    void minimalUserTakesDefaults() {
        const User user = User::fromJson(parse(j("{'id':'m1','created_at':'2024-01-10T09:00:00Z'}")));
        QVERIFY(!(user.name()).has_value());
        QCOMPARE(user.avatar().has_value(), false);
        QVERIFY(!user.isAdmin() && !user.isVirtual() && !user.isAlbumUser());
        QVERIFY(user.showInCalendar() && user.allowTodoAssign() && user.showInChore());
        // Compared as text, so that a failed comparison prints both names.
        QCOMPARE(toString(user.profileType()), toString(UserProfileType::human));
        QCOMPARE(user.pointCardColor(), QStringLiteral("theme"));
        QVERIFY(user.createdAt().isUtc());
    }

    // Each row spoils one key. `base` has no braces, so a row adds them and a fragment that starts
    // with a comma: "{" + base + ",'is_admin':1}" is a complete object.
    void badUserRowNamesTheKey_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("record");
        const QByteArray base = j("'id':'m1','created_at':'2024-01-10T09:00:00Z'");
        QTest::newRow("id missing") << QByteArray(j("{'created_at':'2024-01-10T09:00:00Z'}")) << "id" << "User";
        QTest::newRow("created_at not a date") << QByteArray(j("{'id':'m1','created_at':'soon'}")) << "created_at"
                                               << "User";
        // A number is refused for a flag, not converted to true.
        QTest::newRow("is_admin as number") << "{" + base + j(",'is_admin':1}") << "is_admin" << "User";
        // The value is matched with its case: 'Human' fails just as an unknown word does.
        QTest::newRow("profile_type in capitals") << "{" + base + j(",'profile_type':'Human'}") << "profile_type"
                                                  << "User";
        QTest::newRow("profile_type unknown") << "{" + base + j(",'profile_type':'robot'}") << "profile_type"
                                              << "User";
        QTest::newRow("name as number") << "{" + base + j(",'name':5}") << "name" << "User";
        QTest::newRow("avatar not an object") << "{" + base + j(",'avatar':'cat'}") << "avatar" << "User";
        // The error comes from the nested reader, so it names the avatar's own key and the Avatar
        // record, not the user's "avatar" key.
        QTest::newRow("avatar without url")
            << "{" + base
                   + j(",'avatar':{'id':'a','name':'n','created_at':'2024-01-01T00:00:00Z','updated_at':'2024-01-01T00:00:00Z'}}")
            << "url" << "Avatar";
        QTest::newRow("sort as text")
            << "{" + base
                   + j(",'avatar':{'id':'a','name':'n','url':'u','sort':'2','created_at':'2024-01-01T00:00:00Z','updated_at':'2024-01-01T00:00:00Z'}}")
            << "sort" << "Avatar";
    }
    void badUserRowNamesTheKey() {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        QFETCH(QString, record);
        try {
            // The result is dropped, as just the exception matters. QFAIL below records a failure
            // and returns, so the catch does not take it for the expected error.
            User::fromJson(QJsonDocument::fromJson(json).object());
            QFAIL("the read should fail");
        } catch (const RecordFormatException& e) {
            // The key has to match exactly, while the message need only mention the record, which
            // leaves its wording free to change.
            QCOMPARE(e.key(), key);
            QVERIFY2(e.message().contains(record), qPrintable(e.message()));
        }
    }

    // An explicit null counts as an absent key, even for is_admin, where a number is an error.
    void profileTypeNullReadsAsHuman() {
        const User user = User::fromJson(
            parse(j("{'id':'m1','created_at':'2024-01-10T09:00:00Z','profile_type':null,'is_admin':null}")));
        QCOMPARE(toString(user.profileType()), toString(UserProfileType::human));
        // This text has the enum's name in front and is not the row's spelling, which is
        // album_only.
        QCOMPARE(toString(UserProfileType::albumOnly), QStringLiteral("UserProfileType.albumOnly"));
    }

    // The sort text is pasted into the JSON as it stands, and an empty one leaves the key out.
    // -1.5 tells cutting from rounding down: cut it gives -1, rounded down it would give -2.
    // Absent and null both take the default 3.
    void avatarSortIsCutTowardZero_data() {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<int>("expected");
        QTest::newRow("2.9") << "2.9" << 2;
        QTest::newRow("-1.5") << "-1.5" << -1;
        QTest::newRow("absent") << "" << 3;
        QTest::newRow("null") << "null" << 3;
    }
    void avatarSortIsCutTowardZero() {
        QFETCH(QString, sort);
        QFETCH(int, expected);
        // The inserted piece brings its own trailing comma, so the object stays valid when the key
        // is left out. It is written with real double quotes because j() has already run on the
        // template.
        const QString json = QString::fromUtf8(j("{'id':'a','name':'n','url':'u',%1'created_at':'2024-01-01T00:00:00Z', 'updated_at':'2024-01-01T00:00:00Z'}"))
                                 .arg(sort.isEmpty() ? QString() : QStringLiteral("\"sort\":%1,").arg(sort));
        QCOMPARE(Avatar::fromJson(QJsonDocument::fromJson(json.toUtf8()).object()).sort(), expected);
    }

    void userRoundTripsThroughItsWriter() {
        const User user = User::fromJson(parse(kFullUser));
        const QJsonObject written = user.toJson().toJsonObject();
        // The writer leaves out user_id, yet the comparison below expects equal users, so equality
        // must not depend on that key.
        QVERIFY(!written.contains(QStringLiteral("user_id")));
        const User again = User::fromJson(written);
        QCOMPARE(again, user);
        // Equal users must hash alike, or a QSet or QHash would hold the same user twice.
        QCOMPARE(qHash(again), qHash(user));
        // The order is checked on what toJson() returns and not on `written`, because a
        // QJsonObject sorts its keys.
        QCOMPARE(user.toJson().keys().first(), QStringLiteral("id"));
        QCOMPARE(user.toJson().keys().last(), QStringLiteral("point_card_color"));
        QVERIFY(user.toString().startsWith(QStringLiteral("User(id: m1, groupId: g1, email: e@x.test")));
        QVERIFY(user.toString().contains(QStringLiteral("profileType: UserProfileType.albumOnly")));
        QVERIFY(user.toString().contains(QStringLiteral("avatar: Avatar(id: av, name: cat")));
        // A local time and the same wall clock in UTC are different values.
        QJsonObject utc = written;
        // On a machine whose zone is UTC both texts name the same instant, so the users differ
        // there only if their comparison also looks at the kind of time.
        utc.insert(QStringLiteral("updated_at"), QStringLiteral("2024-01-11T09:00:00Z"));
        QVERIFY(User::fromJson(utc) != user);
    }

    // A summary offers few fields, but a wrong type in the others still fails the read, so a bad
    // row is reported the same way whichever reader meets it first.
    void summaryChecksFieldsItDoesNotKeep_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("created_at not a date") << QByteArray(j("{'id':'m','created_at':'x'}")) << "created_at";
        QTest::newRow("email as number") << QByteArray(j("{'id':'m','email':1,'created_at':'2024-01-01T00:00:00Z'}"))
                                         << "email";
        QTest::newRow("is_admin as text")
            << QByteArray(j("{'id':'m','is_admin':'yes','created_at':'2024-01-01T00:00:00Z'}")) << "is_admin";
        QTest::newRow("user_id as number")
            << QByteArray(j("{'id':'m','user_id':7,'created_at':'2024-01-01T00:00:00Z'}")) << "user_id";
    }
    void summaryChecksFieldsItDoesNotKeep() {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        try {
            UserSummary::fromJson(QJsonDocument::fromJson(json).object());
            QFAIL("the read should fail");
        } catch (const RecordFormatException& e) {
            QCOMPARE(e.key(), key);
        }
    }

    void summaryKeepsIdAccountAndName() {
        // The second row has neither account nor name, and its time has no zone. It is still
        // accepted, in the order of the array, and its missing account is an empty optional.
        const auto list = UserSummary::fromList(QJsonDocument::fromJson(j("[{'id':'m1','user_id':'a1','name':'A', 'created_at':'2024-01-01T00:00:00Z'},{'id':'m2','created_at':'2024-01-01T00:00:00'}]")).array());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].userId(), std::optional<QString>(QStringLiteral("a1")));
        QVERIFY(!(list[1].userId()).has_value());
        QCOMPARE(list[1].id(), QStringLiteral("m2"));
    }

    // The JSON is a fragment without braces. "-" stands for no URL because the empty string is a
    // case of its own: it must fall back to the preset picture.
    void groupDefaultsAndAvatarUrl_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("customUrl"); // "-" for none
        QTest::addColumn<QString>("expected");  // "-" for none
        QTest::newRow("custom with URL") << QByteArray(j("'avatar_type':'custom','custom_avatar_image_id':'i', 'group_avatar':{'id':'p','url':'http://preset'}")) << "http://own" << "http://own";
        QTest::newRow("custom without URL takes preset") << QByteArray(j("'avatar_type':'custom', 'custom_avatar_image_id':'i','group_avatar':{'id':'p','url':'http://preset'}")) << "-" << "http://preset";
        QTest::newRow("custom with empty URL takes preset") << QByteArray(j("'avatar_type':'custom', 'group_avatar':{'id':'p','url':'http://preset'}")) << "" << "http://preset";
        QTest::newRow("preset with empty URL") << QByteArray(j("'group_avatar':{'id':'p','url':null,'type':'x'}"))
                                               << "-" << "-";
        // A custom URL counts only while avatar_type is custom. Here there is no preset either, so
        // no URL is left.
        QTest::newRow("URL without custom type is ignored") << QByteArray(j("'avatar_type':'preset', 'group_avatar':null")) << "http://own" << "-";
    }
    void groupDefaultsAndAvatarUrl() {
        QFETCH(QByteArray, json);
        QFETCH(QString, customUrl);
        QFETCH(QString, expected);
        // The id and created_at put in front make each fragment a readable row.
        Group group = Group::fromJson(
            QJsonDocument::fromJson("{\"id\":\"g\",\"created_at\":\"2024-01-01T00:00:00Z\"," + json + "}").object());
        QCOMPARE(group.name(), QString());
        QCOMPARE(group.languageCode(), QStringLiteral("ja"));
        QCOMPARE(group.currencyCode(), QStringLiteral("JPY"));
        if (customUrl != QStringLiteral("-")) {
            // The result is a group of its own, so it has to be assigned back for the check below
            // to see the URL.
            group = group.copyWithCustomAvatarUrl(customUrl);
        }
        QCOMPARE(group.avatarUrl(), expected == QStringLiteral("-") ? std::optional<QString>() : std::optional<QString>(expected));
    }

    void badGroupRowFails_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("id missing") << QByteArray(j("{'created_at':'2024-01-01T00:00:00Z'}")) << "id";
        QTest::newRow("name as number") << QByteArray(j("{'id':'g','name':1,'created_at':'2024-01-01T00:00:00Z'}"))
                                        << "name";
        // Here the ids are missing and the name is a number. The expected key shows that the read
        // stops at an id before it gets to the name.
        QTest::newRow("group avatar checked first")
            << QByteArray(j("{'name':1,'group_avatar':{'url':'u'},'created_at':'2024-01-01T00:00:00Z'}")) << "id";
        QTest::newRow("group avatar type as number")
            << QByteArray(j("{'id':'g','group_avatar':{'id':'p','type':3},'created_at':'2024-01-01T00:00:00Z'}"))
            << "type";
        QTest::newRow("created_at not a date") << QByteArray(j("{'id':'g','created_at':'yesterday'}"))
                                               << "created_at";
    }
    void badGroupRowFails() {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        try {
            Group::fromJson(QJsonDocument::fromJson(json).object());
            QFAIL("the read should fail");
        } catch (const RecordFormatException& e) {
            QCOMPARE(e.key(), key);
        }
    }
};

// No widget is used, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(RecordsTest)
#include "records_test.moc"
