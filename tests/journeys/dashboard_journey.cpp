// The dashboard as a member meets it after a day's work: an upcoming event, an open todo, an item
// to buy and a chore of today show on their cards, and each card's "see all" opens its page.

#include "journeys/journey.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

// Seeds one row for each of four cards straight into the database, starts the client, then checks
// the dashboard in two passes. The first pass waits for each seeded title inside its own card; the
// second clicks through eight cards and returns to the dashboard after each. A single Journey
// carries the run: it writes the rows, holds the clean-up, drives the client and polls until a
// condition is met. The rows must go in before the client starts, and the clean-up finds them by
// the title prefix they share.
class DashboardJourney : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this first, then runs the test below once per row, so every variant seeds its
    // own rows and starts its own client.
    void cardsShowAndOpenTheirPages_data() { Journey::addVariantRows(); }
    void cardsShowAndOpenTheirPages() {
        Journey journey(Journey::variantRow());
        const QString event = journey.prefix() + QStringLiteral("parents evening");
        const QString todo = journey.prefix() + QStringLiteral("sign the school form");
        const QString item = journey.prefix() + QStringLiteral("lemons");
        const QString chore = journey.prefix() + QStringLiteral("feed the cat");
        // A failed QVERIFY2 returns from the test function, so no SQL is sent when the backend
        // reports an error.
        QVERIFY2(journey.backendError().isEmpty(), qPrintable(journey.backendError()));
        {
            const QString today = Journey::today().toString(Qt::ISODate);
            // The first arg() call fills %1 to %7 in one pass; the second fills the lowest markers
            // left, %8, %9 and %10. QString reads %10 as marker ten, not as %1 followed by a zero.
            journey.sql(
                QStringLiteral(
                    "insert into public.events (title, start_datetime, end_datetime, color, group_id, created_user_id)"
                    " values ('%1', %8, %9, '#2196F3', '%5', '%6');"
                    "insert into public.todos (id, title, group_id, created_user_id, due_date, assigned_to_all, created_at)"
                    " values (gen_random_uuid(), '%2', '%5', '%6', '%7 12:00', true, %10);"
                    "insert into public.shopping_list_todo_items (id, group_id, content, created_by_id, created_at)"
                    " values (gen_random_uuid(), '%5', '%3', '%6', %10);"
                    "insert into public.chores (id, group_id, title, points, due_date, status, created_by)"
                    " values (gen_random_uuid(), '%5', '%4', 3, '%7', 'pending', '%6');")
                    .arg(event, todo, item, chore, demo::kSato, demo::kAliceInSato, today)
                    .arg(Journey::nowSql(3600), Journey::nowSql(7200), Journey::nowSql(24 * 3600)));
            // The ids are generated by the database, so the rows are matched by prefix.
            // QString::arg leaves %% as it is, and LIKE treats the doubled sign like a single one.
            journey.atEnd(QStringLiteral("delete from public.events where title like '%1%%';"
                                         "delete from public.todos where title like '%1%%';"
                                         "delete from public.shopping_list_todo_items where content like '%1%%';"
                                         "delete from public.chores where title like '%1%%';")
                              .arg(journey.prefix()));
        }
        QVERIFY(journey.start());

        const QList<std::pair<QString, QString>> shows{{QStringLiteral("dashboardScheduleCard"), event},
                                                       {QStringLiteral("dashboardTodoCard"), todo},
                                                       {QStringLiteral("dashboardShoppingCard"), item},
                                                       {QStringLiteral("dashboardChoreCard"), chore}};
        for (const auto &shown : shows) {
            const QString cardName = shown.first;
            const QString title = shown.second;
            QWidget *card = journey.waitFind(cardName);
            QVERIFY2(card, qPrintable(cardName));
            // Searching inside the card keeps the same title elsewhere in the window from passing
            // the check.
            QVERIFY2(journey.waitUntil([&] { return journey.findInside(card, title) != nullptr; },
                                       QStringLiteral("\"%1\" on %2").arg(title, cardName)),
                     qPrintable(cardName));
        }
        journey.screenshot(QStringLiteral("cards"));

        // The last four cards have no seeded row; only their way to a page is checked.
        const QList<std::pair<QString, DesktopPage>> opens{
            {QStringLiteral("dashboardScheduleCard"), DesktopPage::calendar},
            {QStringLiteral("dashboardTodoCard"), DesktopPage::todo},
            {QStringLiteral("dashboardShoppingCard"), DesktopPage::shopping},
            {QStringLiteral("dashboardChoreCard"), DesktopPage::chore},
            {QStringLiteral("dashboardHouseholdCard"), DesktopPage::household},
            {QStringLiteral("dashboardNoteCard"), DesktopPage::note},
            {QStringLiteral("dashboardMoodCard"), DesktopPage::mood},
            {QStringLiteral("dashboardAlbumCard"), DesktopPage::album}};
        for (const auto &open : opens) {
            const QString cardName = open.first;
            const DesktopPage page = open.second;
            QWidget *card = journey.waitFind(cardName);
            QVERIFY2(card, qPrintable(cardName));
            // The button's name is the same on each card, so it is looked up within the card.
            QVERIFY(journey.click(journey.findInside(card, QStringLiteral("dashboardSeeAll"))));
            QVERIFY2(journey.waitUntil([&] { return journey.layout()->currentPage() == page; },
                                       QStringLiteral("%1 to open its page").arg(cardName)),
                     qPrintable(cardName));
            // None of the expected pages is the dashboard, so starting each round here means a
            // click that does nothing cannot pass.
            QVERIFY(journey.openPage(DesktopPage::dashboard));
        }
    }
};

QTEST_MAIN(DashboardJourney)
#include "dashboard_journey.moc"
