// The sign-in data source, the start-up check, the group data source and the group choice,
// against the local backend stand-in and its demo households.

#include "accounts/extra_households.h"
#include "accounts/signed_in_client.h"
#include "common/backend_test_env.h"
#include "data/auth_data_source.h"
#include "data/group_data_source.h"
#include "data/preferences_service.h"
#include "foundation/core/exception.h"
#include "foundation/preference_store.h"
#include "ui/auth/desktop_auth_manager.h"
#include "ui/auth/group_selection.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "common/demo_ids.h"

using namespace kivelo;
using kivelo::test::awaitTask;
using kivelo::test::SignedInClient;
using namespace kivelo::test::demo;

namespace {


// Keeps the order the data source gave. A test that does not care about the order sorts the result
// before comparing.
QStringList idsOf(const QList<Group>& groups) {
    QStringList ids;
    for (const Group& g : groups) ids.append(g.id());
    return ids;
}

// The lines the group data source writes, while a test listens.
QStringList* gGroupLog = nullptr;
// The handler that was in place before captureGroupLog. It is set only by GroupLog's constructor,
// and captureGroupLog calls it without a check, so captureGroupLog must not be installed in any
// other way.
QtMessageHandler gPreviousHandler = nullptr;

// A plain function, because Qt takes no closure as message handler; that is why the list and the
// previous handler are globals. Only the category decides what is collected, so lines of other
// categories never disturb the exact comparisons in the tests.
void captureGroupLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (gGroupLog != nullptr && context.category != nullptr &&
        QLatin1String(context.category) == QLatin1String("kivelo.data.groups")) {
        // Qt hands over the bare message, before any message pattern is applied, so the
        // "[GroupDataSource]" prefix the tests compare is part of the logged text itself.
        gGroupLog->append(message);
    }
    // Every message goes on, collected or not, so the test run's own output stays complete.
    gPreviousHandler(type, context, message);
}

// Collects the group data source's lines for as long as it lives.
struct GroupLog {
    // Only one GroupLog may live at a time. A second one would get captureGroupLog back as the
    // previous handler, which would then call itself without end. The tests keep each log in a
    // block of its own for this reason.
    QStringList lines;
    GroupLog() {
        // Set before the handler is installed, so no line is missed once messages arrive there.
        gGroupLog = &lines;
        gPreviousHandler = qInstallMessageHandler(captureGroupLog);
    }
    ~GroupLog() {
        // The old handler comes back first and the pointer is cleared after it. `lines` is still
        // alive during both steps, since members are destroyed only after the destructor's body.
        qInstallMessageHandler(gPreviousHandler);
        gGroupLog = nullptr;
    }
};

// Runs the action and returns the text of what it threw, or an empty string when it threw nothing.
// A test that expects a failure must therefore compare the text or check that it is not empty.
// Some callers drop the result and use this only to keep an exception from ending the test.
// Anything not derived from std::exception passes through.
QString failureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return Exception::textOf(e);
    }
    return {};
}

}  // namespace

// Each test signs in a demo account with SignedInClient, builds a data source over _prefs and that
// client, and waits for the task with awaitTask. The accounts differ in their member rows, and the
// expected values depend on those. QObject has to stay the first base, as moc requires.
class DataSourcesTest : public QObject, kivelo::test::ExtraHouseholdsFixture {
    Q_OBJECT

private:
    // One service for all tests. What a test saves through it must not reach the next one, which
    // init() sees to.
    PreferencesService _prefs;

    // QVERIFY leaves only this helper when a save fails: the test is marked as failed, but the
    // caller runs on. An empty id is written as an empty text here, which differs from saving
    // nothing.
    void savePair(const QString& groupId, const QString& memberId) {
        QVERIFY(awaitTask(_prefs.saveGroupId(groupId)));
        QVERIFY(awaitTask(_prefs.saveUserId(memberId)));
    }
    // Group first, then member, the same order as savePair(). An id that was never saved comes
    // back as nullopt, so a test can tell it from a saved empty text.
    std::pair<std::optional<QString>, std::optional<QString>> savedPair() {
        return {awaitTask(_prefs.loadGroupId()), awaitTask(_prefs.loadUserId())};
    }

private slots:
    void initTestCase() { addExtraHouseholds(); }

    void cleanupTestCase() { removeExtraHouseholds(); }

    // QtTest calls this before every test function and again before every row of a data-driven
    // one, so each row starts with nothing saved.
    void init() { _standIn->freshPreferences(); }

    // --- groups of the account -------------------------------------------------------------

    void myGroupsSkipDeletedAndRepeatedGroups() {
        SignedInClient alice(*_backend, QStringLiteral("alice@kivelo.test"));
        // One id remains although Alice has two member rows, because her other group is closed.
        QCOMPARE(idsOf(awaitTask(GroupDataSource(_prefs, alice.get()).getMyGroups())), QStringList{kSato});

        SignedInClient erin(*_backend, QStringLiteral("erin@kivelo.test"));
        QStringList ids = idsOf(awaitTask(GroupDataSource(_prefs, erin.get()).getMyGroups()));
        // The order is not part of what is tested, so the ids are sorted to match the expected
        // list. Comparing whole lists also catches a repeated group, which would make the list
        // longer.
        ids.sort();
        QCOMPARE(ids, (QStringList{kTwinRooms, kPuppetTheatre, kPaintedHouse, kBorrowedPicture}));

        SignedInClient dave(*_backend, QStringLiteral("dave@kivelo.test"));
        // An account without groups gets an empty list, not a failure; only a missing session
        // fails, as the next test shows.
        QVERIFY(awaitTask(GroupDataSource(_prefs, dave.get()).getMyGroups()).isEmpty());
    }

    void myGroupsWithoutSessionFail() {
        // An empty address gives a client without a session.
        SignedInClient nobody(*_backend, QString());
        const QString text = failureText([&] { awaitTask(GroupDataSource(_prefs, nobody.get()).getMyGroups()); });
        QCOMPARE(text, QStringLiteral("Exception: Not authenticated"));
    }

    void groupReadsWriteTheirConsoleLines() {
        SignedInClient alice(*_backend, QStringLiteral("alice@kivelo.test"));
        const QString accountId = GroupDataSource(_prefs, alice.get()).currentAccountId().value_or(QString());
        QVERIFY(!accountId.isEmpty());
        {
            // Opened after the sign-in and closed with the block, so it holds the lines of this
            // one read.
            GroupLog log;
            // Alice's rows: the Sato family and the closed club, which the groups query leaves out.
            QCOMPARE(awaitTask(GroupDataSource(_prefs, alice.get()).getMyGroups()).size(), 1);
            // The counts follow the query steps: two member rows give two distinct group ids, and
            // the groups query returns one of them. The whole list is compared, so an extra line
            // fails too.
            QCOMPARE(log.lines, (QStringList{QStringLiteral("[GroupDataSource] getMyGroups called"),
                                             QStringLiteral("[GroupDataSource] member rows: 2"),
                                             QStringLiteral("[GroupDataSource] group ids: 2"),
                                             QStringLiteral("[GroupDataSource] group rows: 1")}));
        }
        {
            // A failure: the error, then where it was handled.
            GroupLog log;
            SignedInClient nobody(*_backend, QString());
            // The text is dropped because myGroupsWithoutSessionFail checks it; here only the
            // logged lines matter.
            failureText([&] { awaitTask(GroupDataSource(_prefs, nobody.get()).getMyGroups()); });
            QCOMPARE(log.lines.size(), 3);
            QCOMPARE(log.lines.at(0), QStringLiteral("[GroupDataSource] getMyGroups called"));
            QCOMPARE(log.lines.at(1), QStringLiteral("[GroupDataSource] getMyGroups error: Exception: Not authenticated"));
            // Only the start is fixed, as the trace after it depends on the build.
            QVERIFY2(log.lines.at(2).startsWith(QStringLiteral("[GroupDataSource] stackTrace: ")), qPrintable(log.lines.at(2)));
        }
        {
            // A saved id the backend refuses fails the read of the current group.
            QVERIFY(awaitTask(_prefs.saveGroupId(QStringLiteral("not-a-group-id"))));
            GroupLog log;
            // The wording comes from the backend's refusal, so the test asks only that there is
            // some text, and below that the error line starts as expected.
            QVERIFY(!failureText([&] { awaitTask(GroupDataSource(_prefs, alice.get()).getGroup()); }).isEmpty());
            QCOMPARE(log.lines.size(), 3);
            QCOMPARE(log.lines.at(0), QStringLiteral("[GroupDataSource] getGroup called"));
            QVERIFY2(log.lines.at(1).startsWith(QStringLiteral("[GroupDataSource] getGroup error: ")), qPrintable(log.lines.at(1)));
            QVERIFY2(log.lines.at(2).startsWith(QStringLiteral("[GroupDataSource] stackTrace: ")), qPrintable(log.lines.at(2)));
        }
        {
            // Replaces the refused id from the block above, which would otherwise still be saved
            // and fail this read as well.
            QVERIFY(awaitTask(_prefs.saveGroupId(kSato)));
            GroupLog log;
            QVERIFY(awaitTask(GroupDataSource(_prefs, alice.get()).getGroup()).has_value());
            QCOMPARE(log.lines, (QStringList{QStringLiteral("[GroupDataSource] getGroup called"),
                                             QStringLiteral("[GroupDataSource] getGroup found: true")}));
        }
    }

    void ownPictureOnlyFromTheGroupFolder() {
        SignedInClient erin(*_backend, QStringLiteral("erin@kivelo.test"));
        // Store the household's own picture so that a URL can be signed for it.
        const QString token = erin->auth().currentSession()->accessToken();
        // The path is the bucket, the group's id, then "avatars/group", the folder a group's own
        // picture must lie in. With x-upsert a picture left by an earlier run is overwritten
        // instead of causing a conflict.
        const auto upload = _backend->send(
            "POST", QStringLiteral("/storage/v1/object/app_images/%1/avatars/group/house.png").arg(kPaintedHouse),
            QByteArray("png-bytes"),
            {{"apikey", _backend->env().anonKey.toUtf8()},
             {"Authorization", "Bearer " + token.toUtf8()},
             {"Content-Type", "image/png"},
             {"x-upsert", "true"}});
        QVERIFY2(upload.status == 200, upload.body.constData());

        const auto groups = awaitTask(GroupDataSource(_prefs, erin.get()).getMyGroups());
        for (const Group& group : groups) {
            if (group.id() == kPaintedHouse) {
                QVERIFY(group.customAvatarUrl().has_value());
                // The token in the query shows that the URL was signed, not just put together from
                // the path.
                QVERIFY(group.customAvatarUrl()->contains(QStringLiteral("token=")));
                // An own picture takes the place of the preset one.
                QCOMPARE(group.avatarUrl(), group.customAvatarUrl());
            } else if (group.id() == kBorrowedPicture) {
                // Its image lies outside "avatars/group": no own URL, the preset picture shows.
                QVERIFY(!(group.customAvatarUrl()).has_value());
                QVERIFY(group.avatarUrl().has_value());
                QVERIFY(group.avatarUrl()->contains(QStringLiteral("presets")));
            }
        }
        // A member's own picture may lie anywhere within the group.
        const auto anywhere = awaitTask(GroupDataSource(_prefs, erin.get())
                                            .getUserCustomAvatarUrl(QStringLiteral("40000000-0000-4000-8000-000000000103"),
                                                                    kPaintedHouse));
        // The same member id is asked for twice, and only the group differs: with the picture's
        // own group there is a URL, with the other group there is none.
        QVERIFY(anywhere.has_value());
        // ... but never in another household.
        QVERIFY(!awaitTask(GroupDataSource(_prefs, erin.get())
                                .getUserCustomAvatarUrl(QStringLiteral("40000000-0000-4000-8000-000000000103"),
                                                        kBorrowedPicture))
                     .has_value());
    }

    // The saved household, also when it was closed since (it is missing from getMyGroups); never
    // a household the account has no member row in.
    void currentGroupIsTheSavedOne_data() {
        // An empty groupId means nothing is saved before the read, and an empty name means no
        // group is expected. The last row has an id but no name: the id is saved, yet the read
        // gives no group and does not fail.
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("name");
        QTest::newRow("nothing saved") << QString() << QString();
        QTest::newRow("live household") << kSato << QStringLiteral("Sato family");
        QTest::newRow("closed household") << kOldClub << QStringLiteral("Old club");
        QTest::newRow("another account's household") << kGreen << QString();
    }
    void currentGroupIsTheSavedOne() {
        QFETCH(QString, groupId);
        QFETCH(QString, name);
        SignedInClient alice(*_backend, QStringLiteral("alice@kivelo.test"));
        // Skipped for an empty id, so that the row really has nothing saved and not an empty text.
        if (!groupId.isEmpty()) QVERIFY(awaitTask(_prefs.saveGroupId(groupId)));
        const auto group = awaitTask(GroupDataSource(_prefs, alice.get()).getGroup());
        QCOMPARE(group.has_value(), !name.isEmpty());
        if (group) {
            QCOMPARE(group->id(), groupId);
            QCOMPARE(group->name(), name);
        }
    }

    // --- members -------------------------------------------------------------------------------

    void allMembersOldestFirstWithVirtualOnes() {
        SignedInClient alice(*_backend, QStringLiteral("alice@kivelo.test"));
        const auto members = awaitTask(GroupDataSource(_prefs, alice.get()).fetchAllGroupMembers(kSato));
        QVERIFY(members.has_value());
        QStringList names;
        for (const User& m : *members) names.append(m.name().value_or(QString()));
        QCOMPARE(names, (QStringList{"Alice", "Bob", "Hana", "Pochi", "Grandma"}));
        QVERIFY(members->at(0).avatar().has_value());
        // Compared as text so that a failure prints the names of the types. Index 4 is Grandma,
        // the last of the five names above.
        QCOMPARE(toString(members->at(4).profileType()), toString(UserProfileType::albumOnly));
        QVERIFY(members->at(4).isVirtual() && members->at(4).isAlbumUser());
    }

    void accountHoldingMembersLeaveOutVirtualOnes() {
        SignedInClient erin(*_backend, QStringLiteral("erin@kivelo.test"));
        const auto members = awaitTask(GroupDataSource(_prefs, erin.get()).fetchGroupMembers(kPuppetTheatre));
        QVERIFY(members.has_value());
        // Erin's own row in this group is a virtual profile, so one member is left, Frank, whose
        // row belongs to an account.
        QCOMPARE(members->size(), 1);
        QCOMPARE(members->at(0).name(), std::optional<QString>(QStringLiteral("Frank")));
    }

    // --- the group choice ----------------------------------------------------------------------

    void choiceSavesTheAccountsOwnRow() {
        SignedInClient bob(*_backend, QStringLiteral("bob@kivelo.test"));
        const GroupDataSource groups(_prefs, bob.get());
        // The first group is only a starting value, and the loop replaces it with Green house. Bob
        // must have at least one group for constFirst().
        Group green = awaitTask(GroupDataSource(groups).getMyGroups()).constFirst();
        for (const Group& g : awaitTask(GroupDataSource(groups).getMyGroups())) {
            if (g.id() == kGreen) green = g;
        }
        // Carol's row comes first in Green house; Bob's own row must be the one saved.
        QCOMPARE(awaitTask(GroupSelection::choose(groups, _prefs, green)), kBobInGreen);
        QCOMPARE(savedPair(), std::make_pair(std::optional(kGreen), std::optional(kBobInGreen)));
    }

    void choiceWithoutOwnRowFailsAndSavesNothing() {
        SignedInClient erin(*_backend, QStringLiteral("erin@kivelo.test"));
        const GroupDataSource groups(_prefs, erin.get());
        // A pair from another group is saved beforehand, so the last check can show that a failed
        // choice leaves both ids as they were and does not write just the group.
        savePair(kTwinRooms, QStringLiteral("20000000-0000-4000-8000-000000000102"));
        std::optional<Group> puppet;
        for (const Group& g : awaitTask(GroupDataSource(groups).getMyGroups())) {
            if (g.id() == kPuppetTheatre) puppet = g;
        }
        QVERIFY(puppet.has_value());
        // Erin's only row there is a virtual profile; Frank's row must not be taken instead.
        const QString text = failureText([&] { awaitTask(GroupSelection::choose(groups, _prefs, *puppet)); });
        QCOMPARE(text, QStringLiteral("Exception: No members found in group"));
        QCOMPARE(savedPair(), std::make_pair(std::optional(kTwinRooms),
                                             std::optional(QStringLiteral("20000000-0000-4000-8000-000000000102"))));
    }

    void choiceWhoseSaveFailsIsReportedAndNotTakenAsDone() {
        SignedInClient bob(*_backend, QStringLiteral("bob@kivelo.test"));
        const GroupDataSource groups(_prefs, bob.get());
        std::optional<Group> green;
        for (const Group& g : awaitTask(GroupDataSource(groups).getMyGroups())) {
            if (g.id() == kGreen) green = g;
        }
        QVERIFY(green.has_value());
        // A store that cannot be written: the save reports failure instead of passing as done.
        PreferenceStore::setFilePath(QStringLiteral("/proc/kivelo-accounts-test/prefs.json"));
        const QString text = failureText([&] { awaitTask(GroupSelection::choose(groups, _prefs, *green)); });
        // Put back before any comparison, because a failing QCOMPARE returns at once and would
        // leave the unwritable path to later tests. savedPair() below also has to read the real
        // file, which is empty since init().
        PreferenceStore::setFilePath(_standIn->preferenceFile());
        QCOMPARE(text, QStringLiteral("Exception: Could not save the chosen group"));
        QCOMPARE(savedPair(), std::make_pair(std::optional<QString>(), std::optional<QString>()));
    }

    // --- sign-in and session -------------------------------------------------------------------

    // The check answers from the session and the two saved ids alone: it asks the backend
    // nothing, so a stale, foreign or unreachable pair still opens the desktop, and it never
    // removes what is saved. `session`: "live", "unreachable" (the backend cannot be reached) or
    // "token refused" (the backend would reject its access token).
    void startUpCheck_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<int>("expected");
        // The states travel through the table as int and are cast back in the test, where
        // toString() makes a failure readable.
        const int notLoggedIn = int(DesktopAuthState::notLoggedIn);
        const int loggedIn = int(DesktopAuthState::loggedIn);
        const int authenticated = int(DesktopAuthState::authenticated);
        const QString alice = QStringLiteral("alice@kivelo.test");
        // Without a session the saved pair does not count. With one, both ids must be present for
        // "authenticated"; either alone gives "loggedIn", as the next rows show.
        QTest::newRow("no session, saved pair") << "" << "live" << kSato << kAliceInSato << notLoggedIn;
        QTest::newRow("nothing saved") << alice << "live" << "" << "" << loggedIn;
        QTest::newRow("group only") << alice << "live" << kSato << "" << loggedIn;
        QTest::newRow("member only") << alice << "live" << "" << kAliceInSato << loggedIn;
        QTest::newRow("own pair") << alice << "live" << kSato << kAliceInSato << authenticated;
        QTest::newRow("another account's pair") << alice << "live" << kSato << kBobInSato << authenticated;
        QTest::newRow("pair of a deleted group") << alice << "live" << kOldClub << kAliceInOldClub << authenticated;
        QTest::newRow("offline with own pair") << alice << "unreachable" << kSato << kAliceInSato << authenticated;
        QTest::newRow("token refused") << alice << "token refused" << kSato << kAliceInSato << authenticated;
    }
    void startUpCheck() {
        QFETCH(QString, email);
        QFETCH(QString, session);
        QFETCH(QString, groupId);
        QFETCH(QString, memberId);
        QFETCH(int, expected);
        // An empty column leaves the id unsaved. A saved empty text is a different case with its
        // own test below.
        if (!groupId.isEmpty()) QVERIFY(awaitTask(_prefs.saveGroupId(groupId)));
        if (!memberId.isEmpty()) QVERIFY(awaitTask(_prefs.saveUserId(memberId)));
        std::function<void(QJsonObject&)> tamper;
        if (session == QStringLiteral("token refused")) {
            // Replaces just the access token in the session's JSON; an empty `tamper` leaves the
            // session as it is.
            tamper = [](QJsonObject& s) { s.insert(QStringLiteral("access_token"), QStringLiteral("not.a.token")); };
        }
        // Port 9 (discard) has no listener on the test machines: the connection is refused at once.
        const QString url = session == QStringLiteral("unreachable") ? QStringLiteral("http://127.0.0.1:9") : QString();
        SignedInClient account(*_backend, email, url, tamper);
        DesktopAuthManager manager(_prefs, account.get());
        QCOMPARE(toString(DesktopAuthState(awaitTask(manager.checkAuthState()))),
                 toString(DesktopAuthState(expected)));
        // The check must not have changed what is saved. value_or() turns an id that was not saved
        // into the empty text the table uses for it.
        const auto [savedGroup, savedMember] = savedPair();
        QCOMPARE(savedGroup.value_or(QString()), groupId);
        QCOMPARE(savedMember.value_or(QString()), memberId);
    }

    // An empty saved text counts as no id.
    void startUpCheckTakesAnEmptyIdAsNone() {
        // The group id is valid and only the member id is an empty text, so "loggedIn" shows that
        // the empty text was not taken as an id.
        savePair(kSato, QString());
        SignedInClient alice(*_backend, QStringLiteral("alice@kivelo.test"));
        QCOMPARE(toString(awaitTask(DesktopAuthManager(_prefs, alice.get()).checkAuthState())),
                 toString(DesktopAuthState::loggedIn));
    }

    // The data source's sign-out ends the session, also when the revoke cannot be sent, and
    // leaves the saved ids to the root's logout.
    void logoutEndsTheSessionAndLeavesTheSavedIds() {
        savePair(kSato, kAliceInSato);
        SignedInClient offline(*_backend, QStringLiteral("alice@kivelo.test"), QStringLiteral("http://127.0.0.1:9"));
        // Whether logout() throws here is not tested, so its failure is swallowed; what counts is
        // the state left behind, checked below.
        failureText([&] { awaitTask(AuthDataSource(_prefs, offline.get()).logout()); });
        QVERIFY(!offline->auth().currentSession().has_value());
        QCOMPARE(savedPair(), std::make_pair(std::optional<QString>(kSato), std::optional<QString>(kAliceInSato)));
    }

    // A session that ends without the root's logout (signed out here, or its refresh refused by
    // the auth service) gives a signed-out event; the saved ids stay.
    void sessionEndingByItselfKeepsTheSavedIds_data() {
        QTest::addColumn<bool>("refreshRefused");
        QTest::newRow("signed out") << false;
        QTest::newRow("refresh refused") << true;
    }
    void sessionEndingByItselfKeepsTheSavedIds() {
        QFETCH(bool, refreshRefused);
        savePair(kSato, kAliceInSato);
        std::function<void(QJsonObject&)> tamper;
        if (refreshRefused) {
            tamper = [](QJsonObject& s) {
                // An expiry 60 seconds in the past makes the client refresh the session, and the
                // unknown refresh token makes the auth service refuse that. Both changes are
                // needed: with a valid refresh token the session would simply be renewed.
                s.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 60);
                s.insert(QStringLiteral("refresh_token"), QStringLiteral("no-such-refresh-token"));
            };
        }
        SignedInClient alice(*_backend, QStringLiteral("alice@kivelo.test"), QString(), tamper);
        DesktopAuthManager manager(_prefs, alice.get());
        bool signedOut = false;
        QObject context;
        manager.authStateChanges(&context, [&](const AuthEvent& event) {
            if (event.event == AuthChangeEvent::signedOut) signedOut = true;
        });
        // Only the first row signs out. In the other nothing is called, and the refused refresh
        // alone has to bring the event.
        if (!refreshRefused) awaitTask(alice->auth().signOut());
        // The event may arrive later through the event loop, so this keeps processing events until
        // the flag is set or the macro's time limit is reached.
        QTRY_VERIFY(signedOut);
        QVERIFY(!alice->auth().currentSession().has_value());
        QCOMPARE(savedPair(), std::make_pair(std::optional<QString>(kSato), std::optional<QString>(kAliceInSato)));
        // The pair is still saved at this point, so the answer comes from the missing session
        // alone.
        QCOMPARE(toString(awaitTask(manager.checkAuthState())), toString(DesktopAuthState::notLoggedIn));
    }

    void userDetailsOfTheAccount() {
        SignedInClient bob(*_backend, QStringLiteral("bob@kivelo.test"));
        const auto rows = awaitTask(AuthDataSource(_prefs, bob.get()).getUserDetails());
        QVERIFY(rows.has_value());
        QStringList ids;
        for (const UserSummary& row : *rows) ids.append(row.id());
        // Bob has a row in each of two groups; their order is not tested, so the ids are sorted
        // first.
        ids.sort();
        QCOMPARE(ids, (QStringList{kBobInSato, kBobInGreen}));
        SignedInClient dave(*_backend, QStringLiteral("dave@kivelo.test"));
        // No rows gives nullopt here, the same as no session, while getMyGroups() answers an empty
        // list for the first and fails for the second.
        QCOMPARE(awaitTask(AuthDataSource(_prefs, dave.get()).getUserDetails()).has_value(), false);
        SignedInClient nobody(*_backend, QString());
        QCOMPARE(awaitTask(AuthDataSource(_prefs, nobody.get()).getUserDetails()).has_value(), false);
    }

    void signInOpensTheAuthorisationPage_data() {
        QTest::addColumn<QString>("provider");
        QTest::newRow("google") << "google";
        QTest::newRow("apple") << "apple";
    }
    void signInOpensTheAuthorisationPage() {
        QFETCH(QString, provider);
        SignedInClient nobody(*_backend, QString());
        AuthDataSource auth(_prefs, nobody.get());
        awaitTask(provider == QStringLiteral("google") ? auth.signInWithGoogle() : auth.signInWithApple());
        // The client's opener records the URL, so the test can read it; exactly one page may be
        // opened per sign-in.
        QCOMPARE(nobody.opener->opened().size(), 1);
        const QUrlQuery query(nobody.opener->opened().constFirst());
        QCOMPARE(query.queryItemValue(QStringLiteral("provider")), provider);
        // The redirect address is percent-encoded inside the query, so it is fully decoded before
        // comparing.
        QCOMPARE(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
                 QStringLiteral("kivelo://auth-callback"));
        QCOMPARE(query.queryItemValue(QStringLiteral("flow_type")), QStringLiteral("pkce"));
    }

    void supportMessageFallsBackToTheAccountsAddress_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "" << "carol@kivelo.test";
        QTest::newRow("given") << "other@kivelo.test" << "other@kivelo.test";
    }
    void supportMessageFallsBackToTheAccountsAddress() {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        // The member id saved here is the one expected as user_id in the stored row.
        savePair(kGreen, QStringLiteral("20000000-0000-4000-8000-000000000011"));
        SignedInClient carol(*_backend, QStringLiteral("carol@kivelo.test"));
        // The time in milliseconds makes the subject differ from run to run, so the query below
        // finds this message and none from earlier runs.
        const QString subject = QStringLiteral("Bug %1").arg(QDateTime::currentMSecsSinceEpoch());
        awaitTask(AuthDataSource(_prefs, carol.get())
                      .sendSupportMessage(subject, QStringLiteral("It broke\n\nWindows / App v1.2.3"), given,
                                          QStringLiteral("1.2.3")));
        const QString row = _backend->sql(
            QStringLiteral("select email || '|' || client_type || '|' || status || '|' || user_id from "
                           "public.support_messages where subject = '%1'").arg(subject));
        QCOMPARE(row, stored + QStringLiteral("|2|0|20000000-0000-4000-8000-000000000011"));
    }
};

// A core application is enough, as no window is shown, and it provides the event loop that the
// waiting tests need.
QTEST_GUILESS_MAIN(DataSourcesTest)
#include "data_sources_test.moc"
