// The mood data source and write notifiers against the stand-in: the privacy rule held by the
// backend (another member's private mood never arrives, whatever is asked), a mood saved with its
// pictures in one transaction, edits and deletes by the author only, comments and bookmarks, and a
// failed picture upload that leaves neither a mood nor a stored picture behind.

#include "foundation/core/household_zone.h"
#include "common/optional_rpc_path.h"
#include "common/test_helpers.h"
#include "data/image_data_source.h"
#include "data/mood_data_source.h"
#include "foundation/core/uuid.h"
#include "mood/mood_backend_fixture.h"
#include "reactive/reactive.h"
#include "state/mood/mood_notifiers.h"
#include "state/mood/mood_state.h"
#include "foundation/core/app_clock.h"

#include <QtTest>

using kivelo::test::ids;

using namespace kivelo;
using namespace kivelo::test;

namespace {


} // namespace

class MoodDataSourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MoodBackendFixture> _fx;
    QTemporaryDir _files;
    MoodDataSource source() { return MoodDataSource(PreferencesService{}, _fx->client.get()); }

    QString storedObjects(const QString &imageIds) {
        return _fx->count(QStringLiteral("storage.objects o join public.app_images i on i.file_path = o.name "
                                         "where o.bucket_id = 'app_images' and i.id in (%1)")
                              .arg(imageIds));
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<MoodBackendFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _fx->restoreSeed();
    }
    void cleanupTestCase() {
        if (_fx && _fx->backend) _fx->restoreSeed();
    }

    // The seeded month as Alice and as Bob: Bob's private mood reaches Bob only, also through a
    // plain request without the client's own filter.
    void anotherMembersPrivateMoodNeverArrives() {
        _fx->signInAsAlice();
        const QDateTime twoDaysAgo = AppClock::now().addDays(-2);
        const auto aliceSees = awaitTask(source().fetchMoodsByDateRange(
            kSatoFamily, twoDaysAgo.addDays(-40), AppClock::now().addDays(1)));
        QVERIFY(aliceSees.size() > 60);
        QVERIFY(!ids(aliceSees).contains(kBobPrivateMood));
        for (int i = 1; i < aliceSees.size(); ++i)
            QVERIFY(aliceSees.at(i - 1).recordedAt().toDateTime() >= aliceSees.at(i).recordedAt().toDateTime());

        const QJsonArray raw = awaitTask(
            _fx->client->from(QStringLiteral("daily_moods")).select(QStringLiteral("id")).eq(QStringLiteral("id"), kBobPrivateMood).rows());
        QVERIFY(raw.isEmpty());
        QVERIFY(awaitTask(_fx->client->from(QStringLiteral("mood_comments"))
                              .select(QStringLiteral("id"))
                              .eq(QStringLiteral("daily_mood_id"), kBobPrivateMood)
                              .rows())
                    .isEmpty());

        // Nor does its picture's stored-image row (the path a signed URL is asked for).
        const QString hiddenPicture = QStringLiteral("84800000-0000-4000-8000-000000000099");
        _fx->sql(QStringLiteral("insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id) "
                                "values ('%1', '%2', '%2/mood/private.png', 10, 'png', now(), '%3');"
                                "insert into public.daily_mood_images (daily_mood_id, image_id) values ('%4', '%1');")
                     .arg(hiddenPicture, kSatoFamily, kBob, kBobPrivateMood));
        const auto pictureRows = [&] {
            return awaitTask(_fx->client->from(QStringLiteral("app_images")).select(QStringLiteral("id")).eq(QStringLiteral("id"), hiddenPicture).rows());
        };
        QVERIFY(pictureRows().isEmpty());

        _fx->signInAsBob();
        QCOMPARE(pictureRows().size(), 1);
        const auto bobSees = awaitTask(source().fetchMonthlyMoods(twoDaysAgo));
        QVERIFY(ids(bobSees).contains(kBobPrivateMood));
        QVERIFY(!bobSees.isEmpty());
        // The embedded author and pictures come along.
        _fx->signInAsAlice();
        const auto withPictures = awaitTask(source().fetchMonthlyMoods(AppClock::now().addDays(-3)));
        for (const DailyMood &m : withPictures) {
            if (m.id() != kAliceMoodWithPictures) continue;
            QCOMPARE(m.images().size(), 2);
            QCOMPARE(m.user()->name(), std::optional<QString>(QStringLiteral("Alice")));
        }
    }

    // Each account reads exactly the moods, picture links and stored-image rows that the privacy
    // rule allows, stated here on its own: a mood is seen by the live members of its group unless
    // it is private and someone else's; a link goes with its mood; a picture is seen by its group's
    // members unless some mood they cannot see shows it. The set-up adds the cases the demo month
    // lacks: a picture shown by a public and by another member's private mood, a picture shown by a
    // mood of another household, and a private mood in a second household.
    void readPoliciesAdmitWhatThePrivacyRuleAllows_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("member of two households") << QStringLiteral("alice@kivelo.test");
        QTest::newRow("author of the private moods") << QStringLiteral("bob@kivelo.test");
        QTest::newRow("other household") << QStringLiteral("carol@kivelo.test");
        QTest::newRow("no household") << QStringLiteral("dave@kivelo.test");
    }
    void readPoliciesAdmitWhatThePrivacyRuleAllows() {
        QFETCH(QString, email);
        _fx->sql(QStringLiteral(
            "insert into public.app_images (id, group_id, file_path, size, type, uploaded_at) values "
            "('84800000-0000-4000-8000-000000000096', '%2', '%2/mood/green-private.png', 10, 'png', now()),"
            "('84800000-0000-4000-8000-000000000097', '%1', '%1/mood/lent.png', 10, 'png', now()),"
            "('84800000-0000-4000-8000-000000000098', '%1', '%1/mood/shared.png', 10, 'png', now()) on conflict do nothing;"
            "insert into public.daily_moods (id, user_id, group_id, mood_type, is_private, recorded_at) values "
            "('84100000-0000-4000-8000-000000009001', '%3', '%2', 1, false, now()),"
            "('84100000-0000-4000-8000-000000009002', '%4', '%2', -1, true, now()) on conflict do nothing;"
            "insert into public.daily_mood_images (daily_mood_id, image_id) values "
            "('84100000-0000-4000-8000-000000009001', '84800000-0000-4000-8000-000000000097'),"
            "('84100000-0000-4000-8000-000000009002', '84800000-0000-4000-8000-000000000096'),"
            "('%5', '84800000-0000-4000-8000-000000000098'),"
            "('%6', '84800000-0000-4000-8000-000000000098') on conflict do nothing;")
                     .arg(kSatoFamily, demo::kGreen, demo::kCarolInGreen, demo::kBobInGreen, kBobPrivateMood,
                          kHanaYesterday));

        // The rule, evaluated by the superuser for this account.
        const QString visibleMood = QStringLiteral(
            "(private.is_group_member(m.group_id) and (not m.is_private or private.is_own_member(m.user_id, m.group_id)))");
        const auto expected = [&](const QString &query) {
            const QString out = _fx->sql(QStringLiteral(
                "select set_config('request.jwt.claims', json_build_object('sub', "
                "(select id from auth.users where lower(email) = '%1'))::text, false) is null;"
                "select '=' || coalesce(string_agg(k, ',' order by k), '') from (%2) as rows(k);")
                                             .arg(email, query));
            return out.section(QLatin1Char('='), -1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        };
        const QStringList moods = expected(QStringLiteral("select m.id::text from public.daily_moods m where ") + visibleMood);
        const QStringList links = expected(
            QStringLiteral("select l.daily_mood_id || '/' || l.image_id from public.daily_mood_images l "
                           "join public.daily_moods m on m.id = l.daily_mood_id where ") + visibleMood);
        const QStringList pictures = expected(
            QStringLiteral("select i.id::text from public.app_images i where private.is_group_member(i.group_id) and not exists ("
                           "select 1 from public.daily_mood_images l join public.daily_moods m on m.id = l.daily_mood_id "
                           "where l.image_id = i.id and not ") + visibleMood + QStringLiteral(")"));

        _fx->signIn(email, QString(), QString());
        const auto read = [&](const QString &table, const QString &columns) {
            QStringList out;
            const QJsonArray rows = awaitTask(_fx->client->from(table).select(columns).rows());
            for (const QJsonValue &row : rows) {
                const QJsonObject o = row.toObject();
                out.append(o.contains(QStringLiteral("image_id"))
                               ? o.value(QStringLiteral("daily_mood_id")).toString() + QLatin1Char('/') +
                                     o.value(QStringLiteral("image_id")).toString()
                               : o.value(QStringLiteral("id")).toString());
            }
            out.sort();
            return out;
        };
        QCOMPARE(read(QStringLiteral("daily_moods"), QStringLiteral("id")), moods);
        QCOMPARE(read(QStringLiteral("daily_mood_images"), QStringLiteral("daily_mood_id,image_id")), links);
        QCOMPARE(read(QStringLiteral("app_images"), QStringLiteral("id")), pictures);

        // The cases at stake, for the two Sato accounts (only Bob is also in the second household).
        if (email.startsWith(QStringLiteral("alice"))) {
            QVERIFY(!moods.contains(kBobPrivateMood));
            QVERIFY(!pictures.contains(QStringLiteral("84800000-0000-4000-8000-000000000098")));
            QVERIFY(!links.contains(QStringLiteral("%1/84800000-0000-4000-8000-000000000098").arg(kBobPrivateMood)));
            QVERIFY(links.contains(QStringLiteral("%1/84800000-0000-4000-8000-000000000098").arg(kHanaYesterday)));
            QVERIFY(!moods.contains(QStringLiteral("84100000-0000-4000-8000-000000009002")));
            QVERIFY(!pictures.contains(QStringLiteral("84800000-0000-4000-8000-000000000097")));
        } else if (email.startsWith(QStringLiteral("bob"))) {
            QVERIFY(moods.contains(kBobPrivateMood));
            QVERIFY(moods.contains(QStringLiteral("84100000-0000-4000-8000-000000009002")));
            QVERIFY(pictures.contains(QStringLiteral("84800000-0000-4000-8000-000000000098")));
            QVERIFY(pictures.contains(QStringLiteral("84800000-0000-4000-8000-000000000097")));
        }
        _fx->sql(QStringLiteral("delete from public.daily_moods where id::text like '84100000-0000-4000-8000-00000000900%';"
                                "delete from public.app_images where id in ('84800000-0000-4000-8000-000000000096',"
                                "'84800000-0000-4000-8000-000000000097', '84800000-0000-4000-8000-000000000098');"));
    }

    // Create with two pictures, edit removing one, delete: links, rows and stored files follow.
    void createEditAndDeleteWithPictures() {
        _fx->signInAsAlice();
        ProviderContainer container;
        auto &notifier = container.notifier(moodNotifierProvider);
        const QString red = MoodBackendFixture::pictureFile(_files, QStringLiteral("red.png"), Qt::red);
        const QString blue = MoodBackendFixture::pictureFile(_files, QStringLiteral("blue.png"), Qt::blue);
        const QDateTime at = HouseholdZone::at(QDate(2026, 2, 14), QTime(20, 15));
        QVERIFY(awaitTask(notifier.createMood(QStringLiteral("Valentine's 💝"), false, 2, {red, blue}, at)));
        QCOMPARE(OptionalRpc::of(_fx->client.get()).lastPath(QStringLiteral("save_daily_mood")),
                 expectedOptionalPath());

        auto moods = awaitTask(source().fetchMonthlyMoods(at));
        QCOMPARE(moods.size(), 1);
        DailyMood created = moods.first();
        QCOMPARE(created.userId(), kAlice);
        QCOMPARE(created.moodType(), 2);
        QCOMPARE(created.recordedAtLocal(), at);
        QCOMPARE(created.images().size(), 2);
        QList<int> orders;
        for (const auto &link : created.moodImages()) orders.append(link.displayOrder());
        std::sort(orders.begin(), orders.end());
        QCOMPARE(orders, (QList<int>{0, 1}));
        const QString both = QStringLiteral("'%1','%2'").arg(created.images().at(0).id(), created.images().at(1).id());
        QCOMPARE(storedObjects(both), QStringLiteral("2"));

        // Remove the first picture, change the mood and the diary.
        const AppImage dropped = created.images().first();
        QVERIFY(awaitTask(notifier.updateMood({dropped}, std::nullopt, created.id(), true, -1, {}, at.addSecs(60))));
        moods = awaitTask(source().fetchMonthlyMoods(at));
        QCOMPARE(moods.size(), 1);
        QCOMPARE(moods.first().moodType(), -1);
        QVERIFY(moods.first().isPrivate());
        QVERIFY(!moods.first().diaryText());
        QCOMPARE(moods.first().images().size(), 1);
        QCOMPARE(_fx->count(QStringLiteral("public.app_images where id = '%1'").arg(dropped.id())), QStringLiteral("0"));
        QCOMPARE(storedObjects(both), QStringLiteral("1"));

        // Another member can neither see, change nor delete it.
        _fx->signInAsBob();
        QVERIFY(awaitTask(source().fetchMonthlyMoods(at)).isEmpty());
        ProviderContainer bobs;
        QVERIFY(!awaitTask(bobs.notifier(moodNotifierProvider).updateMood({}, QStringLiteral("mine now"), created.id(),
                                                                          false, 0, {}, at)));
        QVERIFY(!awaitTask(bobs.notifier(moodNotifierProvider).deleteMood(created.id())));
        QVERIFY(bobs.read(moodNotifierProvider).hasError());

        // Deleting the mood takes its links; its stored picture stays, as another row may name it.
        _fx->signInAsAlice();
        const QString kept = moods.first().images().first().id();
        QVERIFY(awaitTask(notifier.deleteMood(created.id())));
        QVERIFY(awaitTask(source().fetchMonthlyMoods(at)).isEmpty());
        QCOMPARE(_fx->count(QStringLiteral("public.daily_mood_images where image_id = '%1'").arg(kept)), QStringLiteral("0"));
        QCOMPARE(_fx->count(QStringLiteral("public.app_images where id = '%1'").arg(kept)), QStringLiteral("1"));
        QCOMPARE(storedObjects(both), QStringLiteral("1"));
        _fx->sql(QStringLiteral("delete from public.app_images where id = '%1'").arg(kept));
    }

    // The second picture cannot be read: the first one, already uploaded, is removed again and no
    // mood is stored; the notifier reports the failure.
    void aFailedUploadLeavesNeitherMoodNorPicture() {
        _fx->signInAsAlice();
        ProviderContainer container;
        auto &notifier = container.notifier(moodNotifierProvider);
        const QString before = _fx->count(QStringLiteral("public.app_images where group_id = '%1'").arg(kSatoFamily));
        const QString good = MoodBackendFixture::pictureFile(_files, QStringLiteral("good.png"), Qt::green);
        const QDateTime at = HouseholdZone::at(QDate(2026, 1, 5), QTime(9, 0));
        QVERIFY(!awaitTask(notifier.createMood(std::nullopt, false, 0, {good, _files.filePath(QStringLiteral("gone.png"))}, at)));
        QVERIFY(container.read(moodNotifierProvider).hasError());
        QVERIFY(awaitTask(source().fetchMonthlyMoods(at)).isEmpty());
        QCOMPARE(_fx->count(QStringLiteral("public.app_images where group_id = '%1'").arg(kSatoFamily)), before);
    }

    // A save whose rows fail after the picture was uploaded leaves the mood as it was and no new
    // picture: the function's transaction, or without it the half-written rows undone (a new
    // mood's row deleted again; an edit's new links go with the removed picture).
    void aFailedSaveLeavesTheMoodAsItWas_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("failingWrite");  // method and path on a backend without the function
        QTest::newRow("new mood, its picture links refused") << false << QStringLiteral("POST /rest/v1/daily_mood_images");
        QTest::newRow("edit, the mood's row refused") << true << QStringLiteral("PATCH /rest/v1/daily_moods");
    }

    void aFailedSaveLeavesTheMoodAsItWas() {
        QFETCH(bool, edit);
        QFETCH(QString, failingWrite);
        _fx->signInAsAlice();
        ProviderContainer container;
        auto &notifier = container.notifier(moodNotifierProvider);
        const QDateTime at = HouseholdZone::at(QDate(2026, 1, 7), QTime(8, 0));
        std::optional<DailyMood> existing;
        if (edit) {
            QVERIFY(awaitTask(notifier.createMood(QStringLiteral("as it was"), false, 1, {}, at)));
            existing = awaitTask(source().fetchMonthlyMoods(at)).value(0);
        }
        const QString before = _fx->count(QStringLiteral("public.app_images where group_id = '%1'").arg(kSatoFamily));
        const QStringList write = backendLacksOptionalFunctions()
                                      ? failingWrite.split(u' ')
                                      : QStringList{QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/save_daily_mood")};
        _fx->backend->send("POST", QStringLiteral("/test/v1/faults/fail-once"),
                           QJsonDocument(QJsonObject{{QStringLiteral("method"), write.at(0)},
                                                     {QStringLiteral("path"), write.at(1)},
                                                     {QStringLiteral("status"), 500}})
                               .toJson());
        const QString picture = MoodBackendFixture::pictureFile(_files, QStringLiteral("late.png"), Qt::yellow);
        const bool saved = (edit ? awaitTask(notifier.updateMood({}, QStringLiteral("changed"), existing->id(), true, -2,
                                                                 {picture}, at))
                                 : awaitTask(notifier.createMood(QStringLiteral("lost"), false, 0, {picture}, at)))
                               .ok;
        _fx->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
        QVERIFY(!saved);
        QVERIFY(container.read(moodNotifierProvider).hasError());
        const QList<DailyMood> moods = awaitTask(source().fetchMonthlyMoods(at));
        QCOMPARE(moods.size(), edit ? 1 : 0);
        if (edit) {
            QCOMPARE(moods.first().diaryText(), std::optional<QString>(QStringLiteral("as it was")));
            QCOMPARE(moods.first().moodType(), 1);
            QVERIFY(moods.first().images().isEmpty());
            QVERIFY(awaitTask(notifier.deleteMood(existing->id())));
        }
        QCOMPARE(_fx->count(QStringLiteral("public.app_images where group_id = '%1'").arg(kSatoFamily)), before);
    }

    // An edit that adds one picture and drops another, failing at its last step (dropping the
    // link; without the function) keeps what the user added: the text and the new picture are
    // stored and stay, the dropped picture is still shown, and the save is reported as failed.
    // With the function the whole edit fails as one.
    void aFailedLinkRemovalKeepsTheAddedPicture() {
        _fx->signInAsAlice();
        ProviderContainer container;
        auto &notifier = container.notifier(moodNotifierProvider);
        const QDateTime at(QDate(2026, 1, 8), QTime(8, 0));
        const QString old = MoodBackendFixture::pictureFile(_files, QStringLiteral("old.png"), Qt::blue);
        QVERIFY(awaitTask(notifier.createMood(QStringLiteral("as it was"), false, 1, {old}, at)));
        const DailyMood existing = awaitTask(source().fetchMonthlyMoods(at)).value(0);
        QCOMPARE(existing.images().size(), 1);
        const QString before = _fx->count(QStringLiteral("public.app_images where group_id = '%1'").arg(kSatoFamily));
        const bool parts = backendLacksOptionalFunctions();
        _fx->backend->send("POST", QStringLiteral("/test/v1/faults/fail-once"),
                           QJsonDocument(QJsonObject{{QStringLiteral("method"), parts ? "DELETE" : "POST"},
                                                     {QStringLiteral("path"), parts ? "/rest/v1/daily_mood_images"
                                                                                    : "/rest/v1/rpc/save_daily_mood"},
                                                     {QStringLiteral("status"), 500}})
                               .toJson());
        const QString added = MoodBackendFixture::pictureFile(_files, QStringLiteral("new.png"), Qt::green);
        const MoodSaveResult saved = awaitTask(
            notifier.updateMood(existing.images(), QStringLiteral("changed"), existing.id(), false, 2, {added}, at));
        _fx->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
        QVERIFY(!saved);
        QCOMPARE(saved.storedPictures.size(), parts ? 1 : 0);
        const DailyMood stored = awaitTask(source().fetchMonthlyMoods(at)).value(0);
        QCOMPARE(stored.diaryText(), std::optional<QString>(parts ? QStringLiteral("changed") : QStringLiteral("as it was")));
        QCOMPARE(stored.images().size(), parts ? 2 : 1);
        QCOMPARE(_fx->count(QStringLiteral("public.app_images where group_id = '%1'").arg(kSatoFamily)).toInt(),
                 before.toInt() + (parts ? 1 : 0));
        QVERIFY(awaitTask(notifier.deleteMood(existing.id())));
    }

    // A save that failed part-way, tried again as the form does (the same new mood id; pictures the
    // failed save stored count as stored, not as files to send): the stored mood is the one asked
    // for, once, with each picture once. With the server function the first save fails whole.
    void aSaveTriedAgainAfterAFailurePartWayStoresOnce_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("failingWrites"); // on a backend without the function
        QTest::newRow("edit swapping a picture, the old link's removal refused")
            << true << QStringList{QStringLiteral("DELETE /rest/v1/daily_mood_images")};
        QTest::newRow("new mood, its link and the clean-up refused")
            << false << QStringList{QStringLiteral("POST /rest/v1/daily_mood_images"), QStringLiteral("DELETE /rest/v1/daily_moods")};
    }
    void aSaveTriedAgainAfterAFailurePartWayStoresOnce() {
        QFETCH(bool, edit);
        QFETCH(QStringList, failingWrites);
        _fx->signInAsAlice();
        ProviderContainer container;
        auto &notifier = container.notifier(moodNotifierProvider);
        const QDateTime at = HouseholdZone::at(QDate(2026, 1, 9), QTime(7, 30));
        const QString id = Uuid::v4();
        QList<AppImage> existing;
        if (edit) {
            const QString old = MoodBackendFixture::pictureFile(_files, QStringLiteral("before.png"), Qt::gray);
            QVERIFY(awaitTask(notifier.createMood(QStringLiteral("before"), false, 0, {old}, at, id)));
            existing = awaitTask(source().fetchMonthlyMoods(at)).value(0).images();
            QCOMPARE(existing.size(), 1);
        }
        const QString pictures = QStringLiteral("public.app_images where group_id = '%1'").arg(kSatoFamily);
        const int before = _fx->count(pictures).toInt();
        if (!backendLacksOptionalFunctions()) failingWrites = QStringList{QStringLiteral("POST /rest/v1/rpc/save_daily_mood")};
        for (const QString &write : std::as_const(failingWrites)) {
            _fx->backend->send("POST", QStringLiteral("/test/v1/faults/fail-once"),
                               QJsonDocument(QJsonObject{{QStringLiteral("method"), write.section(u' ', 0, 0)},
                                                         {QStringLiteral("path"), write.section(u' ', 1)},
                                                         {QStringLiteral("status"), 500}})
                                   .toJson());
        }
        QStringList files{MoodBackendFixture::pictureFile(_files, QStringLiteral("after.png"), Qt::cyan)};
        const auto save = [&] {
            return edit ? awaitTask(notifier.updateMood(existing, QStringLiteral("after"), id, false, 2, files, at))
                        : awaitTask(notifier.createMood(QStringLiteral("after"), false, 2, files, at, id));
        };
        const MoodSaveResult first = save();
        _fx->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
        QVERIFY(!first);
        for (const auto &[file, image] : first.storedPictures) files.removeOne(file);
        QVERIFY(save());

        const QList<DailyMood> moods = awaitTask(source().fetchMonthlyMoods(at));
        QCOMPARE(moods.size(), 1);
        QCOMPARE(moods.first().id(), id);
        QCOMPARE(moods.first().diaryText(), std::optional<QString>(QStringLiteral("after")));
        QCOMPARE(moods.first().images().size(), 1);
        if (edit) QVERIFY(moods.first().images().first().id() != existing.first().id());
        // The new picture is stored once; an edit's old one is gone.
        QCOMPARE(_fx->count(pictures).toInt(), before + (edit ? 0 : 1));
        const QString kept = moods.first().images().first().id();
        QVERIFY(awaitTask(notifier.deleteMood(id)));
        _fx->sql(QStringLiteral("delete from public.app_images where id = '%1'").arg(kept));
    }

    void commentsAreDeletedByTheirAuthorOnly() {
        _fx->signInAsBob();
        ProviderContainer bobs;
        QVERIFY(awaitTask(bobs.notifier(moodCommentNotifierProvider).createComment(QStringLiteral("Lovely"), kHanaYesterday)));
        auto comments = awaitTask(source().fetchMoodComments(kHanaYesterday));
        QVERIFY(comments.size() >= 2);
        QCOMPARE(comments.first().content(), QStringLiteral("Lovely")); // newest first
        QCOMPARE(comments.first().user()->name(), std::optional<QString>(QStringLiteral("Bob")));
        const QString bobsComment = comments.first().id();

        _fx->signInAsAlice();
        ProviderContainer alices;
        awaitTask(alices.notifier(moodCommentNotifierProvider).deleteComment(bobsComment));
        QCOMPARE(_fx->count(QStringLiteral("public.mood_comments where id = '%1'").arg(bobsComment)), QStringLiteral("1"));
        // Nor can a comment be written in another member's name or on a private mood of someone else.
        QVERIFY(!awaitTask(alices.notifier(moodCommentNotifierProvider).createComment(QStringLiteral("peek"), kBobPrivateMood)));

        _fx->signInAsBob();
        ProviderContainer bobsAgain;
        QVERIFY(awaitTask(bobsAgain.notifier(moodCommentNotifierProvider).deleteComment(bobsComment)));
        QCOMPARE(_fx->count(QStringLiteral("public.mood_comments where id = '%1'").arg(bobsComment)), QStringLiteral("0"));
    }

    void aBookmarkIsOneRowPerMember() {
        _fx->signInAsBob();
        ProviderContainer container;
        auto &bookmarks = container.notifier(moodBookmarkNotifierProvider);
        QVERIFY(!awaitTask(source().fetchBookmarkedMoodIds()).contains(kHanaYesterday));
        QVERIFY(awaitTask(bookmarks.toggleBookmark(kHanaYesterday, false)));
        QVERIFY(awaitTask(bookmarks.toggleBookmark(kHanaYesterday, false)));
        QCOMPARE(_fx->count(QStringLiteral("public.mood_bookmarks where daily_mood_id = '%1' and user_id = '%2'")
                                .arg(kHanaYesterday, kBob)),
                 QStringLiteral("1"));
        QVERIFY(awaitTask(source().fetchBookmarkedMoodIds()).contains(kHanaYesterday));
        QVERIFY(awaitTask(bookmarks.toggleBookmark(kHanaYesterday, true)));
        QVERIFY(!awaitTask(source().fetchBookmarkedMoodIds()).contains(kHanaYesterday));
        // Alice's own bookmark of the same mood stays and is hers alone.
        _fx->signInAsAlice();
        QCOMPARE(awaitTask(source().fetchBookmarkedMoodIds()), QSet<QString>{kHanaYesterday});
    }

    void monthBoundsAreLocalDays() {
        const QDateTime feb = HouseholdZone::at(QDate(2028, 2, 10), QTime(12, 0));
        QCOMPARE(MoodDataSource::monthStart(feb), HouseholdZone::at(QDate(2028, 2, 1), QTime(0, 0)));
        QCOMPARE(MoodDataSource::monthEnd(feb), HouseholdZone::at(QDate(2028, 2, 29), QTime(23, 59, 59, 999)));
        QCOMPARE(MoodDataSource::monthEnd(HouseholdZone::at(QDate(2026, 12, 3), QTime(1, 0))).date(), QDate(2026, 12, 31));
        QVERIFY(MoodDataSource::wireTime(feb).endsWith(QStringLiteral(".000Z")));
    }
};

QTEST_GUILESS_MAIN(MoodDataSourceTest)
#include "mood_data_source_test.moc"
