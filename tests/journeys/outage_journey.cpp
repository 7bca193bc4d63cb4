// A long outage of the backend, page by page: the stand-in stops answering (every request but its
// test controls gets 503) for longer than the client's every retry of a failed read, the page shows
// its failure where it shows it, the stand-in answers again, and the member brings the page back
// the way the page offers (its refresh, a tab, the week arrows, its panel or month, the page shown
// again) without a restart. The client retries failed reads with a short backoff here, so that
// "longer than every retry" takes a moment instead of the standard 40 seconds per page.

#include "journeys/journey.h"

#include "common/backend_test_client.h"
#include "i18n/locale_settings.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/widget/dashboard/dashboard_card.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

#include <chrono>

using namespace kivelo;
using namespace kivelo::test;
using namespace std::chrono_literals;

namespace {

const QString kChoreId = QStringLiteral("72200000-0000-4000-8000-0000000000f7");
// Two retries, 100 and 200 ms after the failures: spent well within kSpentMs.
constexpr RetryPolicy kShortRetry(2, 100ms, 200ms);
constexpr int kSpentMs = 1500;

bool shownIn(QWidget *widget, QWidget *page) {
    return widget->isVisibleTo(page) && widget->isVisible();
}

// What a page or card shows of a failed read: the error view, a dashboard card's error state, or
// one of the failure texts in a label.
bool failureShown(QWidget *page) {
    if (page == nullptr) return false;
    for (ErrorView *view : page->findChildren<ErrorView *>()) {
        if (shownIn(view, page)) return true;
    }
    for (DashboardCard *card : page->findChildren<DashboardCard *>()) {
        if (card->isVisible() && card->body() == DashboardCard::Body::error) return true;
    }
    const QString failedToLoad = t().error().failedToLoad();
    const QString loadFailed = t().error().loadFailed();
    const QString generic = t().error().generic(QString());
    const QString occurred = t().error().occurredGeneric();
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (!shownIn(label, page)) continue;
        const QString text = label->text();
        if (text == failedToLoad || text == loadFailed || text == occurred ||
            (!generic.isEmpty() && text.startsWith(generic)) ||
            text.startsWith(QStringLiteral("Exception: ")))
            return true;
    }
    return false;
}

// The first widget that makes the page read as failed or loading (for the log).
QString blame(QWidget *page) {
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!shownIn(w, page)) continue;
        if (qobject_cast<ErrorView *>(w) || qobject_cast<LoadingView *>(w)) return w->objectName();
        if (auto *label = qobject_cast<QLabel *>(w); label && failureShown(label->parentWidget()))
            return label->parentWidget()->objectName() + QLatin1Char('/') + label->text();
    }
    return {};
}

bool loadingShown(QWidget *page) {
    if (page == nullptr) return true;
    for (LoadingView *view : page->findChildren<LoadingView *>()) {
        if (shownIn(view, page)) return true;
    }
    for (DashboardCard *card : page->findChildren<DashboardCard *>()) {
        if (card->isVisible() && card->body() == DashboardCard::Body::loading) return true;
    }
    return false;
}

} // namespace

class OutageJourney : public QObject {
    Q_OBJECT

    std::unique_ptr<BackendTestClient> _controls;

    void stopAnswers() {
        QCOMPARE(_controls->failEveryAnswer(), 204);
    }
    void answerAgain() { QCOMPARE(_controls->answerAgain(), 204); }

    // The page shows its failure and still does once every retry is spent.
    static bool failsAndStays(Journey &journey) {
        if (!journey.waitUntil([&] { return failureShown(journey.currentPage()); }, QStringLiteral("the failure shown")))
            return false;
        QTest::qWait(kSpentMs);
        return journey.waitUntil([&] { return failureShown(journey.currentPage()); },
                                 QStringLiteral("the failure still shown after every retry"));
    }
    static bool comesBack(Journey &journey, const QString &what) {
        const bool back = journey.waitUntil(
            [&] { return !failureShown(journey.currentPage()) && !loadingShown(journey.currentPage()); },
            QStringLiteral("%1 shown again without its failure").arg(what));
        if (!back) qWarning() << "still shown: failure" << failureShown(journey.currentPage()) << "loading"
                              << loadingShown(journey.currentPage()) << blame(journey.currentPage());
        return back;
    }

private slots:
    void init() {
        QString error;
        const BackendTestEnv env = BackendTestEnv::fromEnvironment(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _controls = std::make_unique<BackendTestClient>(env);
    }
    void cleanup() {
        if (_controls) _controls->send("DELETE", QStringLiteral("/test/v1/faults"));
        _controls.reset();
    }

    void everyPageComesBackAfterALongOutage() {
        Journey journey;
        QVERIFY2(journey.backendError().isEmpty(), qPrintable(journey.backendError()));
        journey.setReadRetry(kShortRetry);
        const QString title = journey.prefix() + QStringLiteral("sweep the porch");
        // A chore of today of the journey's own, to find on the task tab once it is back.
        journey.sql(QStringLiteral("delete from public.chores where id = '%1';"
                                   "insert into public.chores (id, group_id, title, points, due_date, status, created_by)"
                                   " values ('%1', '%2', '%3', 3, '%4', 'pending', '%5');")
                        .arg(kChoreId, demo::kSato, title, Journey::today().toString(Qt::ISODate), demo::kAliceInSato));
        journey.atEnd(QStringLiteral("delete from public.chores where id = '%1';").arg(kChoreId));
        QVERIFY(journey.start());

        // The chores page: the task tab's list shows the failure; its refresh reads again.
        stopAnswers();
        QVERIFY(journey.openPage(DesktopPage::chore));
        QVERIFY(failsAndStays(journey));
        answerAgain();
        QVERIFY(journey.click(QStringLiteral("choreRefresh")));
        QVERIFY(comesBack(journey, QStringLiteral("the task tab")));
        QVERIFY(journey.waitFind(title) != nullptr);

        // Every other tab: shown during the outage it fails; shown again afterwards it is back.
        const auto chores = t().chore();
        for (const QString &tab : {chores.duty().title(), chores.dashboard(), chores.reward().title()}) {
            stopAnswers();
            QVERIFY(journey.clickTab(tab));
            QTest::qWait(kSpentMs);
            answerAgain();
            QVERIFY(journey.clickTab(chores.task()));
            QVERIFY(journey.clickTab(tab));
            QVERIFY(comesBack(journey, tab));
        }
        QVERIFY(journey.clickTab(chores.task()));

        // The dashboard, reached from the chores page that shares today's chores with its card:
        // every card fails, and every card is back when the dashboard is shown again.
        stopAnswers();
        QVERIFY(journey.click(QStringLiteral("choreRefresh")));
        QVERIFY(failsAndStays(journey));
        QVERIFY(journey.openPage(DesktopPage::dashboard));
        QVERIFY(failsAndStays(journey));
        answerAgain();
        QVERIFY(journey.openPage(DesktopPage::chore));
        QVERIFY(comesBack(journey, QStringLiteral("the chores page")));
        QVERIFY(journey.openPage(DesktopPage::dashboard));
        QVERIFY(comesBack(journey, QStringLiteral("the dashboard")));
        const QList<DashboardCard *> cards = journey.currentPage()->findChildren<DashboardCard *>();
        QCOMPARE(cards.size(), 8);
        for (DashboardCard *card : cards) {
            QVERIFY2(card->body() == DashboardCard::Body::content || card->body() == DashboardCard::Body::empty,
                     qPrintable(card->objectName()));
        }
        auto *choreCard = journey.currentPage()->findChild<DashboardCard *>(QStringLiteral("dashboardChoreCard"));
        QVERIFY(choreCard != nullptr);
        QCOMPARE(choreCard->body(), DashboardCard::Body::content);

        // The meal page: the grid area fails beside the week arrows, which read the week again.
        stopAnswers();
        QVERIFY(journey.openPage(DesktopPage::meal));
        QVERIFY(failsAndStays(journey));
        answerAgain();
        QVERIFY(journey.click(QStringLiteral("nextWeek")));
        QVERIFY(journey.click(QStringLiteral("previousWeek")));
        QVERIFY(journey.waitUntil([&] { return journey.find(QStringLiteral("mealWeekError")) == nullptr; },
                                  QStringLiteral("the week's plans back")));

        // The album's list is kept for the session; its refresh button reads it again.
        stopAnswers();
        QVERIFY(journey.openPage(DesktopPage::album));
        QVERIFY(failsAndStays(journey));
        answerAgain();
        QVERIFY(journey.click(QStringLiteral("albumListRefresh")));
        QVERIFY(comesBack(journey, QStringLiteral("the album list")));

        // The todo, shopping and household pages: a use of the panel or the month reads again what
        // failed.
        const QList<std::pair<DesktopPage, QStringList>> panels{
            {DesktopPage::todo, {t().common().all()}},
            {DesktopPage::shopping, {QStringLiteral("shoppingSort_category"), QStringLiteral("shoppingSort_createdAt")}},
            {DesktopPage::household, {QStringLiteral("householdNextMonth")}}};
        for (const auto &[page, controls] : panels) {
            stopAnswers();
            QVERIFY(journey.openPage(page));
            QVERIFY(failsAndStays(journey));
            answerAgain();
            for (const QString &control : controls) QVERIFY2(journey.click(control), qPrintable(control));
            QVERIFY(comesBack(journey, desktopPageName(page)));
        }
        QVERIFY(journey.click(QStringLiteral("householdPreviousMonth")));
        QVERIFY(comesBack(journey, QStringLiteral("this month's book")));

        // The other pages come back when they are shown again.
        for (DesktopPage page : {DesktopPage::mood, DesktopPage::todo, DesktopPage::shopping, DesktopPage::household,
                                 DesktopPage::calendar, DesktopPage::note, DesktopPage::meal}) {
            stopAnswers();
            QVERIFY(journey.openPage(page));
            QTest::qWait(kSpentMs);
            answerAgain();
            QVERIFY(journey.openPage(DesktopPage::chore));
            QVERIFY(journey.openPage(page));
            QVERIFY(comesBack(journey, desktopPageName(page)));
        }
    }
};

QTEST_MAIN(OutageJourney)
#include "outage_journey.moc"
