// The chores page as a member works through it: every tab once, then a chore of today completed
// (its points show on the task tab's summary and on the dashboard tab), the completion undone,
// and a reward exchanged for points. The dashboard tab stays built while the task tab works, as
// it does for a member who looked at it first. And a daily schedule made in the client becomes a
// chore of today once the task tab reads its chores again.

#include "journeys/journey.h"

#include "i18n/locale_settings.h"

#include <QLabel>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

namespace {

const QString kChoreId = QStringLiteral("72200000-0000-4000-8000-0000000000f1");
const QString kFilmReward = QStringLiteral("72600000-0000-4000-8000-000000000001");
constexpr int kChorePoints = 7;

// The first number in a label's text ("12 pt", "١٢ نقطة" reads as 12 too).
int numberIn(const QString &text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits += QString::number(c.digitValue());
        } else if (!digits.isEmpty()) {
            break;
        }
    }
    return digits.isEmpty() ? -1 : digits.toInt();
}

} // namespace

class ChoreJourney : public QObject {
    Q_OBJECT

private slots:
    void completeUndoRedeem_data() { Journey::addVariantRows(); }
    void completeUndoRedeem() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.backendError().isEmpty(), qPrintable(journey.backendError()));
        const QString title = journey.prefix() + QStringLiteral("water the plants");
        // A chore of today for alice alone, so the journey's points are its own; there before the
        // client starts, as the dashboard reads today's chores at once.
        journey.sql(QStringLiteral(
                        // What a run that died half-way left behind.
                        "delete from public.chore_completion_logs where chore_id = '%1';"
                        "delete from public.chores where id = '%1';"
                        "insert into public.chores (id, group_id, title, points, due_date, status, created_by) values"
                        " ('%1', '%2', '%3', %4, '%6', 'pending', '%5');"
                        "insert into public.chore_assignees (chore_id, user_id) values ('%1', '%5');")
                        .arg(kChoreId, demo::kSato, title)
                        .arg(kChorePoints)
                        .arg(demo::kAliceInSato, Journey::today().toString(Qt::ISODate)));
        journey.atEnd(QStringLiteral("delete from public.chore_completion_logs where chore_id = '%1' or title = '%2';"
                                     "delete from public.chores where id = '%1';"
                                     "delete from public.chore_reward_redemptions where group_id = '%3'"
                                     " and id::text not like '72700000-%%';")
                          .arg(kChoreId, title, demo::kSato));
        QVERIFY(journey.start());

        QVERIFY(journey.openPage(DesktopPage::chore));
        const auto chores = t().chore();
        const QList<std::pair<QString, QString>> tabs{
            {chores.duty().title(), QStringLiteral("duty")},
            {chores.reward().title(), QStringLiteral("rewards")},
            {chores.dashboard(), QStringLiteral("dashboard")}};
        for (const auto &[tab, name] : tabs) {
            QVERIFY(journey.clickTab(tab));
            journey.screenshot(QStringLiteral("tab-") + name);
        }
        // The dashboard tab was last: read alice's balance and the period's total there.
        auto available = [&] {
            QWidget *row = nullptr;
            for (QWidget *candidate : journey.findAll(QStringLiteral("dashboardBalanceRow")))
                if (candidate->property("memberId").toString() == demo::kAliceInSato) row = candidate;
            auto *points = row ? qobject_cast<QLabel *>(journey.findInside(row, QStringLiteral("dashboardAvailable"))) : nullptr;
            return points ? numberIn(points->text()) : -1;
        };
        auto total = [&] {
            QWidget *card = journey.find(QStringLiteral("dashboardTotalPoints"));
            auto *value = card ? qobject_cast<QLabel *>(journey.findInside(card, QStringLiteral("dashboardSummaryValue"))) : nullptr;
            return value ? numberIn(value->text()) : -1;
        };
        QVERIFY(journey.waitUntil([&] { return available() >= 0 && total() >= 0; }, QStringLiteral("the balances")));
        const int balanceBefore = available();
        const int totalBefore = total();

        // Complete it on the task tab: its mark, then Complete in the dialog.
        QVERIFY(journey.clickTab(chores.task()));
        QWidget *titleLabel = journey.waitFind(title);
        QVERIFY(titleLabel);
        const int earnedBefore = numberIn(journey.textOf(QStringLiteral("choreSummaryPoints")));
        QWidget *card = Journey::enclosing(titleLabel, QStringLiteral("choreCard"));
        QVERIFY(card);
        QVERIFY(journey.click(journey.findInside(card, QStringLiteral("choreCheckMark"))));
        QVERIFY(journey.waitFind(QStringLiteral("choreCompletionDialog")));
        journey.screenshot(QStringLiteral("completion"));
        QVERIFY(journey.click(QStringLiteral("choreCompleteButton")));
        QVERIFY(journey.waitStored(QStringLiteral("select status, completed_by from public.chores where id = '%1'").arg(kChoreId),
                                   QStringLiteral("done|%1").arg(demo::kAliceInSato)));
        QVERIFY(journey.waitGone(QStringLiteral("choreCompletionDialog")));
        QVERIFY(journey.waitUntil(
            [&] { return numberIn(journey.textOf(QStringLiteral("choreSummaryPoints"))) == earnedBefore + kChorePoints; },
            QStringLiteral("the earned points on the summary")));
        journey.screenshot(QStringLiteral("completed"));
        QVERIFY(journey.clickTab(chores.dashboard()));
        QVERIFY(journey.waitUntil([&] { return available() == balanceBefore + kChorePoints; },
                                  QStringLiteral("alice's balance to grow by the chore's points")));
        QVERIFY(journey.waitUntil([&] { return total() == totalBefore + kChorePoints; },
                                  QStringLiteral("the period's total to grow by the chore's points")));

        // Undo: the mark of a done chore asks first.
        QVERIFY(journey.clickTab(chores.task()));
        titleLabel = journey.waitFind(title);
        QVERIFY(titleLabel);
        card = Journey::enclosing(titleLabel, QStringLiteral("choreCard"));
        QVERIFY(journey.click(journey.findInside(card, QStringLiteral("choreCheckMark"))));
        QVERIFY(journey.waitFind(QStringLiteral("todoConfirmDialog")));
        QVERIFY(journey.click(QStringLiteral("todoConfirmAccept")));
        QVERIFY(journey.waitStored(QStringLiteral("select status from public.chores where id = '%1'").arg(kChoreId),
                                   QStringLiteral("pending")));
        QVERIFY(journey.clickTab(chores.dashboard()));
        QVERIFY(journey.waitUntil([&] { return available() == balanceBefore; },
                                  QStringLiteral("alice's balance back as it was")));

        // Exchange points for a reward.
        QVERIFY(journey.clickTab(chores.reward().title()));
        // A member reaches for Exchange once the tab shows her balance as it now stands.
        QVERIFY(journey.waitUntil(
            [&] {
                QWidget *points = journey.find(QStringLiteral("chorePointCard_") + demo::kAliceInSato);
                QWidget *exchange = journey.find(QStringLiteral("choreRewardExchange_") + kFilmReward);
                return points && points->property("available").toLongLong() == balanceBefore && exchange &&
                       exchange->isEnabled();
            },
            QStringLiteral("the reward tab to show alice's balance")));
        QVERIFY(journey.click(QStringLiteral("choreRewardExchange_") + kFilmReward));
        QVERIFY(journey.waitFind(QStringLiteral("choreRewardConfirm")));
        QVERIFY(journey.click(QStringLiteral("todoConfirmAccept")));
        QVERIFY(journey.waitStored(
            QStringLiteral("select count(*) from public.chore_reward_redemptions where reward_id = '%1' and user_id = '%2'"
                           " and status = 'reserved' and id::text not like '72700000-%%'")
                .arg(kFilmReward, demo::kAliceInSato),
            QStringLiteral("1")));
        journey.screenshot(QStringLiteral("redeemed"));
    }

    void scheduleYieldsItsChore_data() { Journey::addVariantRows(); }
    void scheduleYieldsItsChore() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.backendError().isEmpty(), qPrintable(journey.backendError()));
        const QString title = journey.prefix() + QStringLiteral("sweep the porch");
        const QString cleanUp = QStringLiteral("delete from public.chore_schedules where title = '%1';"
                                               "delete from public.chores where title = '%1';")
                                    .arg(title);
        journey.sql(cleanUp);
        journey.atEnd(cleanUp);
        QVERIFY(journey.start());
        QVERIFY(journey.openPage(DesktopPage::chore));

        QVERIFY(journey.click(QStringLiteral("choreAddButton")));
        QVERIFY(journey.waitFind(QStringLiteral("choreAddSelectionDialog")));
        QVERIFY(journey.click(QStringLiteral("choreAdd_createSchedule")));
        QVERIFY(journey.waitFind(QStringLiteral("choreScheduleFormDialog")));
        QVERIFY(journey.typeInto(QStringLiteral("choreTitleField"), title));
        // Weekly first: the form waits for the days before it says anything about them.
        QVERIFY(journey.click(QStringLiteral("choreRecurrence_weekly")));
        QTest::qWait(300); // the segments' tint moves over 200 ms
        journey.screenshot(QStringLiteral("schedule-form-weekly"));
        QVERIFY(journey.click(QStringLiteral("choreRecurrence_daily")));
        journey.screenshot(QStringLiteral("schedule-form"));
        QVERIFY(journey.click(QStringLiteral("choreFormSubmit")));
        QVERIFY(journey.waitGone(QStringLiteral("choreScheduleFormDialog")));
        QVERIFY(journey.waitStored(
            QStringLiteral("select count(*) from public.chores c join public.chore_schedules s on s.id = c.schedule_id"
                           " where s.title = '%1' and c.due_date = '%2' and c.status = 'pending'")
                .arg(title, Journey::today().toString(Qt::ISODate)),
            QStringLiteral("1")));

        // The task tab shows it once it reads again.
        QVERIFY(journey.click(QStringLiteral("choreRefresh")));
        QWidget *titleLabel = journey.waitFind(title);
        QVERIFY(titleLabel);
        QVERIFY(Journey::enclosing(titleLabel, QStringLiteral("choreCard")));
        journey.screenshot(QStringLiteral("schedule-chore"));
    }
};

QTEST_MAIN(ChoreJourney)
#include "chore_journey.moc"
