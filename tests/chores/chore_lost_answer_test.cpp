// The chore writes whose answer is lost after the backend stored them, on the stand-in with and
// without our server functions: every create, the reward exchange, the completion and the undo.
// The stand-in holds the write, loses its answer once it has committed, and (in the "blind" rows)
// fails the reads right after it too, so the client cannot tell what was stored; the member then
// clicks again with what the screen keeps (the form's id, the exchange's id, the completion's
// time, the completion shown). What is stored must be what was asked for, once: one row with the
// fields as last set, one reservation, one credit, points and balances right.

#include "chores/chore_backend_fixture.h"
#include "common/optional_rpc_path.h"
#include "common/test_helpers.h"
#include "data/chore_data_source.h"
#include "data/create_once.h"
#include "foundation/core/uuid.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::chores;

namespace {

enum class Action { createChore, createSchedule, createTemplate, createReward, createCategory, exchange, completion, undo };

// The failure's message, or "ok".
template<typename T>
QString settled(QCoro::Task<T> task) {
    try {
        // A failed write reaches the catch below as an exception rethrown by the await. The result
        // is dropped, so tasks of different result types fit one template.
        awaitTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

NewChore carWash(const QString &id, const QString &title) {
    NewChore c;
    c.id = id;
    c.title = title;
    // The completion case expects Bob's earned total to grow by exactly this number.
    c.points = 7;
    c.dueDate = Timestamp::now();
    c.categoryId = kCleaning;
    // The create case expects two assignee rows: 0 would mean the retry left them out, 4 that it
    // stored them twice.
    c.assigneeIds = {kBob, kHana};
    return c;
}

ChoreScheduleInput weeklyMop(const QString &id, const QString &title) {
    ChoreScheduleInput in;
    in.id = id;
    in.title = title;
    in.points = 5;
    in.recurrenceType = ChoreRecurrenceType::weekly;
    in.weeklyDays = {1, 4};
    in.assigneeIds = {kBob};
    return in;
}

ChorePresetInput polishTemplate(const QString &id, const QString &title) {
    ChorePresetInput in;
    in.id = id;
    in.title = title;
    in.points = 4;
    return in;
}

} // namespace

// Lets addColumn<Action>() and QFETCH carry the enum in a QVariant. The macro has to stand at
// global scope, after the type.
Q_DECLARE_METATYPE(Action)

class ChoreLostAnswerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ChoreBackendFixture> _fx;
    // Built anew for each call over the fixture's one client, so nothing held in a data source
    // object passes from the first click to the second. The temporary lives only to the end of the
    // full expression, so its task has to be awaited in that same expression, as click(),
    // settled() and awaitTask() do.
    ChoreDataSource source() { return ChoreDataSource(PreferencesService{}, _fx->client.get()); }

    int value(const QString &query) { return _fx->value(query).toInt(); }
    int earned(const QString &member) { return awaitTask(source().fetchUserPointBalance(member)).totalEarned(); }
    // Exchanges are checked by this figure, since a reservation lowers it; completions and undos
    // are checked by earned().
    int available(const QString &member) {
        return awaitTask(source().fetchUserPointBalance(member)).availablePoints();
    }

    QString _path;
    QString _method;
    bool _blind = false;

    // Holds the write (`_method` to `_path`) until lose() has its answer lost.
    void holdTheWrite() { _fx->holdWrite(_path, _method); }

    // `task` has started and waits at the held write: its answer is lost once it has committed
    // (and in the blind rows every read after it fails), then the task runs to its end.
    template<typename T>
    QString lose(QCoro::Task<T> task) {
        // QFAIL returns without a value, so it cannot be used in a function that returns a
        // QString; qFatal ends the run instead.
        if (!_fx->loseHeldAnswer(_path, _method, _blind)) qFatal("the write never reached the stand-in");
        // Awaited only after the answer is lost, because the task is still waiting at the held
        // write until then.
        const QString first = settled(std::move(task));
        // Must come before the second click and the balance reads, which in the blind rows would
        // otherwise meet the failing reads.
        _fx->clearFaults();
        return first;
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<ChoreBackendFixture>(&error);
        // A skip in initTestCase() makes Qt Test pass over the tests too, so they can rely on a
        // working fixture.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    // Runs before every table row, not once per test, so each row starts from the seed whatever
    // the one before it stored.
    void init() {
        _fx->clearFaults();
        _fx->signIn(QStringLiteral("bob@kivelo.test"), kSatoFamily, kBob);
        _fx->restoreChoreSeed();
        // Remembered create attempts do not belong to a data source object, so they would outlast
        // the row unless dropped here.
        create_once_detail::forgetAttempts();
    }

    // Qt Test also calls this after a failed check, so faults do not leak out of a row that
    // returned early.
    void cleanup() {
        if (_fx) _fx->clearFaults();
    }

    void cleanupTestCase() {
        if (_fx) _fx->restoreChoreSeed();
    }

    void clickAgainStoresOnce_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("functionPath"); // the write with our server functions
        QTest::addColumn<QString>("tablePath");    // the write without them
        QTest::addColumn<QString>("method"); // of the table write (a function is called by POST)
        // An empty functionPath marks a write that is no request of its own when the server
        // functions are present. Templates, rewards and categories have the same path twice, as
        // they are table inserts either way. The ten entries become twenty rows.
        const struct {
            const char *name;
            Action action;
            const char *functionPath;
            const char *tablePath;
            const char *method;
        } writes[] = {
            {"new chore", Action::createChore, "/rest/v1/rpc/create_chore", "/rest/v1/chores", "POST"},
            {"new chore's assignees", Action::createChore, "", "/rest/v1/chore_assignees", "POST"},
            {"new schedule", Action::createSchedule, "/rest/v1/rpc/save_chore_schedule", "/rest/v1/chore_schedules",
             "POST"},
            {"new template", Action::createTemplate, "/rest/v1/chore_presets", "/rest/v1/chore_presets", "POST"},
            {"new reward", Action::createReward, "/rest/v1/chore_rewards", "/rest/v1/chore_rewards", "POST"},
            {"new category", Action::createCategory, "/rest/v1/chore_categories", "/rest/v1/chore_categories", "POST"},
            {"exchange", Action::exchange, "/rest/v1/rpc/redeem_chore_reward", "/rest/v1/chore_reward_redemptions",
             "POST"},
            {"completion", Action::completion, "/rest/v1/rpc/complete_chore", "/rest/v1/chore_completion_logs", "POST"},
            {"completion's mark", Action::completion, "", "/rest/v1/chores", "PATCH"},
            {"undo", Action::undo, "/rest/v1/rpc/undo_chore_completion", "/rest/v1/chores", "PATCH"},
        };
        for (const auto &w : writes) {
            for (const bool blind : {false, true}) {
                // More than a label: the test finds out whether a row is blind by looking for
                // "reads after it" in this name, so the two texts must change together.
                QTest::addRow("%s, %s", w.name, blind ? "answer and the reads after it lost" : "answer lost")
                    << w.action << QString::fromLatin1(w.functionPath) << QString::fromLatin1(w.tablePath)
                    << QString::fromLatin1(w.method);
            }
        }
    }

    void clickAgainStoresOnce() {
        QFETCH(Action, action);
        QFETCH(QString, functionPath);
        QFETCH(QString, tablePath);
        QFETCH(QString, method);
        _blind = QString::fromLatin1(QTest::currentDataTag()).contains(QStringLiteral("reads after it"));
        _path = backendLacksOptionalFunctions() ? tablePath : functionPath;
        // The table's method counts only without the functions: the undo row, for example, holds a
        // PATCH on chores there, but a POST to its function otherwise.
        _method = backendLacksOptionalFunctions() ? method : QStringLiteral("POST");
        if (_path.isEmpty()) QSKIP("this write is one of the server function's here");
        // A counted write reads what was stored before it reports: with that read answered, the
        // lost answer never shows. A create reports the failure and is sent again by the member.
        const bool counted = action == Action::exchange || action == Action::completion || action == Action::undo;
        // For example, an exchange gives true with only its answer lost and false when blind,
        // while a new reward gives false in both rows.
        const bool firstSucceeds = counted && !_blind;

        QString first;
        // Stays as it is when no second click is made, so a row that needed one and skipped it
        // fails the last check.
        QString again = QStringLiteral("not sent");
        // The member's first click, whose answer is lost. A create's second click changes a field.
        const auto click = [&](auto task) { first = lose(std::move(task)); };
        switch (action) {
        case Action::createChore: {
            // Made once and passed to both clicks: the shared id is what lets the second be taken
            // as the same chore.
            const QString id = Uuid::v4();
            holdTheWrite();
            click(source().createChore(carWash(id, QStringLiteral("Wash the car"))));
            again = settled(source().createChore(carWash(id, QStringLiteral("Wash the car and mirrors"))));
            // The aggregates fold all rows with this id into one text, so a duplicate would show
            // as a leading 2 and a lost edit as the old title.
            QCOMPARE(_fx->value(QStringLiteral("select count(*) || ' ' || max(title) || ' ' || max(points) "
                                               "from public.chores where id = '%1'").arg(id)),
                     QStringLiteral("1 Wash the car and mirrors 7"));
            QCOMPARE(value(QStringLiteral("select count(*) from public.chore_assignees where chore_id = '%1'").arg(id)), 2);
            break;
        }
        case Action::createSchedule: {
            const QString id = Uuid::v4();
            holdTheWrite();
            click(source().createChoreSchedule(weeklyMop(id, QStringLiteral("Mop"))));
            again = settled(source().createChoreSchedule(weeklyMop(id, QStringLiteral("Mop the hall"))));
            QCOMPARE(_fx->value(QStringLiteral("select count(*) || ' ' || max(title) from public.chore_schedules "
                                               "where id = '%1'").arg(id)),
                     QStringLiteral("1 Mop the hall"));
            QCOMPARE(value(QStringLiteral("select count(*) from public.chore_schedule_assignees where schedule_id = '%1'")
                               .arg(id)),
                     1);
            // Its chores are made once: one per day.
            QCOMPARE(value(QStringLiteral("select count(*) - count(distinct due_date) from public.chores "
                                          "where schedule_id = '%1'").arg(id)),
                     0);
            break;
        }
        case Action::createTemplate: {
            const QString id = Uuid::v4();
            holdTheWrite();
            click(source().createChorePreset(polishTemplate(id, QStringLiteral("Polish"))));
            again = settled(source().createChorePreset(polishTemplate(id, QStringLiteral("Polish the shoes"))));
            QCOMPARE(_fx->value(QStringLiteral("select count(*) || ' ' || max(title) from public.chore_presets "
                                               "where id = '%1'").arg(id)),
                     QStringLiteral("1 Polish the shoes"));
            break;
        }
        case Action::createReward: {
            const QString id = Uuid::v4();
            holdTheWrite();
            // Here the second click changes the points and not the title, so the stored 25 shows
            // that the later values won.
            click(source().createChoreReward(QStringLiteral("Cake"), 20, std::nullopt, id));
            again = settled(source().createChoreReward(QStringLiteral("Cake"), 25, std::nullopt, id));
            QCOMPARE(_fx->value(QStringLiteral("select count(*) || ' ' || max(points) from public.chore_rewards "
                                               "where id = '%1'").arg(id)),
                     QStringLiteral("1 25"));
            break;
        }
        case Action::createCategory: {
            const QString id = Uuid::v4();
            holdTheWrite();
            click(source().createChoreCategory(QStringLiteral("#4CAF50"), 10, QStringLiteral("Car"), id));
            again = settled(source().createChoreCategory(QStringLiteral("#4CAF50"), 10, QStringLiteral("Car care"), id));
            QCOMPARE(_fx->value(QStringLiteral("select count(*) || ' ' || max(name) from public.chore_categories "
                                               "where id = '%1'").arg(id)),
                     QStringLiteral("1 Car care"));
            break;
        }
        case Action::exchange: {
            // Taken before the hold and compared as a difference, so the check does not depend on
            // what the seed gives Bob.
            const int before = available(kBob);
            const QString reserved = QStringLiteral("select count(*) from public.chore_reward_redemptions where "
                                                    "user_id = '%1' and reward_id = '%2' and status = 'reserved'")
                                         .arg(kBob, kIceCreamReward);
            const int reservedBefore = value(reserved);
            const QString id = Uuid::v4();
            holdTheWrite();
            click(source().createRewardRedemption(kIceCreamReward, kBob, id));
            if (first != QStringLiteral("ok")) again = settled(source().createRewardRedemption(kIceCreamReward, kBob, id));
            QCOMPARE(value(reserved), reservedBefore + 1);
            // One reservation takes 15 points; a second one would take 30.
            QCOMPARE(available(kBob), before - 15);
            break;
        }
        case Action::completion: {
            // Created before the hold, so that only the completion meets the fault. The id passed
            // is empty, so the checks use the one in the returned chore.
            const Chore chore = awaitTask(source().createChore(carWash(QString(), QStringLiteral("Wash the car"))));
            const int before = earned(kBob);
            // Fixed once and sent with both clicks, so the second names the same completion rather
            // than a later one.
            const QString completedAt = ChoreDataSource::newCompletionTime();
            holdTheWrite();
            click(source().completeChoreWithUsers(chore.id(), {kBob}, false, completedAt));
            if (first != QStringLiteral("ok")) {
                again = settled(source().completeChoreWithUsers(chore.id(), {kBob}, false, completedAt));
            }
            QCOMPARE(_fx->value(QStringLiteral("select status from public.chores where id = '%1'").arg(chore.id())),
                     QStringLiteral("done"));
            QCOMPARE(value(QStringLiteral("select count(*) from public.chore_completion_logs where chore_id = '%1'")
                               .arg(chore.id())),
                     1);
            // Credited once is 7 more; a repeat counted as a new completion would make it 14.
            QCOMPARE(earned(kBob), before + 7);
            break;
        }
        case Action::undo: {
            const Chore chore = awaitTask(source().createChore(carWash(QString(), QStringLiteral("Wash the car"))));
            // Read before Bob's completion, so the undo has to bring the total back to exactly
            // this.
            const int before = earned(kBob);
            // Has to finish before the hold: without the server functions, a completion also sends
            // a PATCH to chores, the same request the undo row holds.
            const Chore done = awaitTask(source().completeChoreWithUsers(chore.id(), {kBob}, false));
            holdTheWrite();
            click(source().undoChoreCompletion(chore.id(), done.completedAt()));
            if (first != QStringLiteral("ok")) {
                // Meanwhile Hana's completion is recorded; the member's click still names Bob's.
                awaitTask(source().completeChoreWithUsers(chore.id(), {kHana}, false));
                // Sent with the time of Bob's completion, which is already undone, so it must
                // succeed and yet leave Hana's in place.
                again = settled(source().undoChoreCompletion(chore.id(), done.completedAt()));
                QCOMPARE(_fx->value(QStringLiteral("select status || ' ' || completed_by from public.chores "
                                                   "where id = '%1'").arg(chore.id())),
                         QStringLiteral("done ") + kHana);
                // The ids are joined by commas, so a log of Bob's still there would show beside
                // Hana's.
                QCOMPARE(_fx->value(QStringLiteral("select string_agg(completed_by::text, ',') from "
                                                   "public.chore_completion_logs where chore_id = '%1'").arg(chore.id())),
                         kHana);
            } else {
                QCOMPARE(_fx->value(QStringLiteral("select status from public.chores where id = '%1'").arg(chore.id())),
                         QStringLiteral("pending"));
                QCOMPARE(value(QStringLiteral("select count(*) from public.chore_completion_logs where chore_id = '%1'")
                                   .arg(chore.id())),
                         0);
            }
            // Holds in both branches, since Hana's completion credits her and not Bob.
            QCOMPARE(earned(kBob), before);
            break;
        }
        }
        // Checked in both directions: a first click that succeeds where failure is expected would
        // mean the lost answer had no effect. The message shown is the first click's error.
        QVERIFY2((first == QStringLiteral("ok")) == firstSucceeds, qPrintable(first));
        if (!firstSucceeds) QCOMPARE(again, QStringLiteral("ok"));
    }
};

// Provides a QCoreApplication without a GUI, which gives the awaited tasks an event loop.
QTEST_GUILESS_MAIN(ChoreLostAnswerTest)
#include "chore_lost_answer_test.moc"
