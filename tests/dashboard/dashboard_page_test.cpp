// The dashboard against the stand-in, driven headless: the demo household's page with every card
// filled (the moods from a fixture) and a todo ticked on its card; a failing card showing its error
// while a slow one loads and the others fill, and loading again later; a failed schedule with its own error text,
// counted as none in the header; the mood card keeping its moods while the journal reloads them;
// the header and the cards leading to their pages; the album card
// following a switch of the household; the recent pictures the album gives the dashboard; every
// card's rows whole while another card's answer is held back, whichever it is; screenshots (light
// and dark at 1000 and 1600 px, Japanese, Arabic).

#include "albums/album_gui_support.h"
#include "common/painted_text_check.h"
#include "common/screenshot_variants.h"
#include "dashboard/dashboard_fixture.h"

#include "design_system/app_colors.h"
#include "design_system/app_font.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "reactive/delay.h"
#include "state/album/album_state.h"
#include "state/calendar/calendar_state.h"
#include "state/mood/mood_state.h"
#include "state/navigation_state.h"
#include "state/shopping/shopping_state.h"
#include "state/todo/todo_state.h"
#include "ui/page/desktop_dashboard_page.h"
#include "ui/widget/dashboard/dashboard_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QtTest>

#include <qcoro/qcorosignal.h>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::dashboard;
using namespace Qt::StringLiterals;
using kivelo::test::addScreenshotVariantRows;
using kivelo::test::ScreenshotVariant;

namespace {

// Never answers within a test: the mood card of a slow journal.
QCoro::Task<QList<DashboardMoodEntry>> loadSlowly(Ref) {
    co_await delay(std::chrono::hours(1));
    co_return QList<DashboardMoodEntry>{};
}

// The mood journal's answer, held until the test lets it go.
class HeldMoods : public QObject {
    Q_OBJECT

public:
    static HeldMoods &instance() {
        static HeldMoods held;
        return held;
    }
    void release() { emit released(); }

signals:
    void released();
};

QCoro::Task<QList<DashboardMoodEntry>> loadWhenReleased(Ref) {
    co_await qCoro(&HeldMoods::instance(), &HeldMoods::released);
    co_return fixtureMoods();
}

QStringList texts(QWidget *root, const QString &objectName) {
    QStringList found;
    for (QWidget *w : root->findChildren<QWidget *>(objectName)) {
        if (!w->isVisible()) continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            found.append(label->text());
        } else if (auto *text = dynamic_cast<DashboardText *>(w)) {
            found.append(text->text());
        }
    }
    return found;
}

} // namespace

class DashboardPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DashboardFixture> _fx;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    DesktopDashboardPage *_page = nullptr;

    void openPage(int width = 1280, int height = 900, DashboardMoodLoader moods = &loadFixtureMoods) {
        _container = std::make_unique<ProviderContainer>();
        _fx->useWorker(_container->read(r2StorageServiceProvider));
        _container->set(dashboardMoodLoaderProvider, moods);
        _window = std::make_unique<QWidget>();
        _window->resize(width, height);
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        _page = new DesktopDashboardPage(*_container, _window.get());
        layout->addWidget(_page);
        _window->show();
    }

    DashboardCard *card(const char *name) { return _page->findChild<DashboardCard *>(QLatin1String(name)); }

    bool allFilled() {
        return std::all_of(_page->cards().cbegin(), _page->cards().cend(),
                           [](DashboardCard *c) { return c->body() == DashboardCard::Body::content; });
    }

    QString bodies() {
        QStringList states;
        for (DashboardCard *c : _page->cards()) states.append(c->objectName() + u'=' + QString::number(int(c->body())));
        return states.join(u' ');
    }

    // Every text the card draws is whole, and no row of it is laid out shorter than its content.
    static QStringList cutsIn(DashboardCard *card) {
        QStringList faults = paintedTextCuts(card);
        for (QWidget *row : card->findChildren<QWidget *>()) {
            if (!row->isVisible() || !row->objectName().endsWith(u"Row"_s)) continue;
            if (row->height() < row->minimumSizeHint().height())
                faults.append(u"%1: a row %2 px high for %3 px of content"_s.arg(card->objectName())
                                  .arg(row->height())
                                  .arg(row->minimumSizeHint().height()));
        }
        return faults;
    }

    // The layouts asked for by the cards' new bodies done, as the next turn of the event loop does.
    static void settleLayouts() {
        for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    int heldAnswers() {
        const QJsonObject answer =
            QJsonDocument::fromJson(_fx->backend->send("GET", u"/test/v1/faults/hold"_s).body).object();
        return answer.value(u"waiting"_s).toInt();
    }

    bool photosShown() {
        const auto photos = _page->findChildren<QWidget *>(u"dashboardPhoto"_s);
        return !photos.isEmpty();
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<DashboardFixture>(&error);
        if (!error.isEmpty()) {
            _fx.reset(); // nothing to put back in cleanupTestCase
            QSKIP(qPrintable(error));
        }
        AppStyle::install();
        // The faces the client draws with (an Arabic text's lower strokes come from their fallback).
        AppFont::install();
        _fx->signIn(u"alice@kivelo.test"_s, kSatoFamily, kAlice);
        _fx->restoreSeed();
        _fx->addTomorrowEvent();
    }

    void init() { _fx->signIn(u"alice@kivelo.test"_s, kSatoFamily, kAlice); }

    void cleanup() {
        _window.reset();
        _container.reset();
        _fx->clearFaults();
    }

    void cleanupTestCase() {
        if (!_fx) return;
        _fx->removeTomorrowEvent();
        _fx->restoreSeed();
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
        AppTheme::instance().setColors(std::nullopt);
    }

    void everyCardFilledThenATodoTicked() {
        openPage();
        QTRY_VERIFY2_WITH_TIMEOUT(allFilled(), qPrintable(bodies()), 15000);

        QVERIFY(texts(card("dashboardScheduleCard"), u"dashboardScheduleTitle"_s).contains(kTomorrowEventTitle));
        const int events = int(_container->read(upcomingEventsProvider).valueOrNull()->size());
        const QList<Todo> open = *_container->read(dashboardTodosProvider).valueOrNull();
        QVERIFY(!open.isEmpty());
        QCOMPARE(_page->summaryText(), t().dashboard().summary({.eventCount = events, .todoCount = int(open.size())}));
        QVERIFY(!texts(card("dashboardChoreCard"), u"dashboardChoreProgress"_s).isEmpty());
        QVERIFY(!texts(card("dashboardHouseholdCard"), u"dashboardExpense"_s).isEmpty());
        QVERIFY(!card("dashboardShoppingCard")->findChildren<QWidget *>(u"dashboardShoppingRow"_s).isEmpty());
        QVERIFY(!card("dashboardNoteCard")->findChildren<QWidget *>(u"dashboardNoteRow"_s).isEmpty());
        QVERIFY(photosShown());
        // The moods: Alice's newest first, each member once.
        QCOMPARE(texts(card("dashboardMoodCard"), u"dashboardMoodHeader"_s), QStringList{u"Alice's mood"_s});
        QStringList faces;
        for (QWidget *member : card("dashboardMoodCard")->findChildren<QWidget *>(u"dashboardMoodMember"_s))
            faces.append(member->property("moodEmoji").toString());
        QCOMPARE(faces, (QStringList{u"😄"_s, u"😔"_s, u"😊"_s}));

        // Ticking the first todo completes it without leaving the page; the reloaded list lacks it.
        DashboardCard *todos = card("dashboardTodoCard");
        QWidget *firstRow = todos->findChildren<QWidget *>(u"dashboardTodoRow"_s).value(0);
        QVERIFY(firstRow);
        const QString id = firstRow->property("todoId").toString();
        QCOMPARE(id, open.first().id());
        auto *check = firstRow->findChild<QAbstractButton *>(u"dashboardTodoCheck"_s);
        QTest::mouseClick(check, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto *list = _container->read(dashboardTodosProvider).valueOrNull();
                return list && list->size() == open.size() - 1;
            }(),
            10000);
        QCOMPARE(_fx->sql(u"select completed from public.todos where id = '%1';"_s.arg(id)).trimmed(), u"t"_s);
        QStringList rowIds;
        for (QWidget *row : todos->findChildren<QWidget *>(u"dashboardTodoRow"_s)) rowIds.append(row->property("todoId").toString());
        QVERIFY(!rowIds.contains(id));
        QTRY_COMPARE(_page->summaryText(), t().dashboard().summary({.eventCount = events, .todoCount = int(open.size()) - 1}));
        QVERIFY(!_container->read(navigationRequestProvider).has_value());
        _fx->restoreSeed();
    }

    // A failed card offers no retry of its own: it loads again when its source is reloaded
    // elsewhere, or when the dashboard is shown again.
    void aFailingCardAloneShowsItsErrorAndLoadsAgainLater() {
        // The shopping list fails once and the mood journal never answers: the others fill.
        _fx->failOnce(u"/rest/v1/shopping_list_todo_items"_s, u"GET"_s);
        openPage(1280, 900, &loadSlowly);
        DashboardCard *shopping = card("dashboardShoppingCard");
        QTRY_VERIFY_WITH_TIMEOUT(shopping->body() == DashboardCard::Body::error, 10000);
        QCOMPARE(shopping->errorMessage(), u"Failed to load"_s);
        QVERIFY(shopping->findChildren<QPushButton *>().isEmpty()); // no retry control
        QTRY_VERIFY_WITH_TIMEOUT(card("dashboardNoteCard")->body() == DashboardCard::Body::content &&
                                     card("dashboardTodoCard")->body() == DashboardCard::Body::content &&
                                     card("dashboardAlbumCard")->body() == DashboardCard::Body::content,
                                 10000);
        QCOMPARE(card("dashboardMoodCard")->body(), DashboardCard::Body::loading);

        // Reloaded elsewhere (the shopping page's write, say): the card follows.
        _container->invalidate(shoppingListItemsProvider);
        QTRY_VERIFY_WITH_TIMEOUT(shopping->body() == DashboardCard::Body::content, 10000);
        QCOMPARE(card("dashboardMoodCard")->body(), DashboardCard::Body::loading);

        // Shown again after another page: the failed card's source is read afresh.
        _fx->failOnce(u"/rest/v1/shopping_list_todo_items"_s, u"GET"_s);
        openPage(1280, 900, &loadSlowly);
        shopping = card("dashboardShoppingCard");
        QTRY_VERIFY_WITH_TIMEOUT(shopping->body() == DashboardCard::Body::error, 10000);
        _page->deleteLater();
        _page = nullptr;
        QTRY_VERIFY(!_container->contains(shoppingListItemsProvider));
        _page = new DesktopDashboardPage(*_container, _window.get());
        _window->layout()->addWidget(_page);
        _page->show();
        QTRY_VERIFY_WITH_TIMEOUT(card("dashboardShoppingCard")->body() == DashboardCard::Body::content, 10000);
    }

    void aFailedScheduleShowsItsOwnErrorAndCountsNone() {
        // The expanding read and the stored rows it falls back on both fail.
        _fx->failOnce(u"/rest/v1/rpc/get_recurring_events_v5"_s, u"POST"_s);
        _fx->failOnce(u"/rest/v1/events"_s, u"GET"_s);
        openPage();
        DashboardCard *schedule = card("dashboardScheduleCard");
        QTRY_VERIFY_WITH_TIMEOUT(schedule->body() == DashboardCard::Body::error, 10000);
        // The schedule and todo cards show the failure's own text; the header counts it as none.
        QVERIFY2(schedule->errorMessage().contains(u"Injected failure"_s), qPrintable(schedule->errorMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(card("dashboardTodoCard")->body() == DashboardCard::Body::content, 10000);
        const int todos = int(_container->read(dashboardTodosProvider).valueOrNull()->size());
        QTRY_COMPARE(_page->summaryText(), t().dashboard().summary({.eventCount = 0, .todoCount = todos}));
    }

    // The mood form reloads the journal's recent moods after a save or a delete: the mood card keeps
    // what it shows (no loading state) until the new moods arrive.
    void moodCardKeepsItsMoodsWhileTheJournalReloads() {
        openPage(1280, 900, &loadDashboardMoodsFromJournal);
        DashboardCard *mood = card("dashboardMoodCard");
        QTRY_VERIFY_WITH_TIMEOUT(mood->body() == DashboardCard::Body::content, 15000);
        const QStringList before = texts(mood, u"dashboardMoodHeader"_s);
        const auto release = qScopeGuard([&] { _fx->backend->send("DELETE", u"/test/v1/faults/hold"_s); });
        QJsonObject hold;
        hold.insert(u"path"_s, u"/rest/v1/daily_moods"_s);
        QCOMPARE(_fx->backend->send("POST", u"/test/v1/faults/hold"_s, QJsonDocument(hold).toJson()).status, 204);

        _container->invalidate(recentMemberMoodsProvider);
        QTRY_VERIFY_WITH_TIMEOUT(heldAnswers() > 0, 10000);
        QCOMPARE(mood->body(), DashboardCard::Body::content);
        QCOMPARE(texts(mood, u"dashboardMoodHeader"_s), before);

        _fx->backend->send("DELETE", u"/test/v1/faults/hold"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!_container->read(dashboardMoodsProvider).isLoading(), 10000);
        QCOMPARE(mood->body(), DashboardCard::Body::content);
    }

    void cardsLeadToTheirPages_data() {
        QTest::addColumn<QString>("cardName");
        QTest::addColumn<int>("page");
        QTest::newRow("schedule") << u"dashboardScheduleCard"_s << int(DesktopPage::calendar);
        QTest::newRow("todo") << u"dashboardTodoCard"_s << int(DesktopPage::todo);
        QTest::newRow("household") << u"dashboardHouseholdCard"_s << int(DesktopPage::household);
        QTest::newRow("shopping") << u"dashboardShoppingCard"_s << int(DesktopPage::shopping);
        QTest::newRow("chore") << u"dashboardChoreCard"_s << int(DesktopPage::chore);
        QTest::newRow("mood") << u"dashboardMoodCard"_s << int(DesktopPage::mood);
        QTest::newRow("note") << u"dashboardNoteCard"_s << int(DesktopPage::note);
        QTest::newRow("album") << u"dashboardAlbumCard"_s << int(DesktopPage::album);
    }
    void cardsLeadToTheirPages() {
        QFETCH(QString, cardName);
        QFETCH(int, page);
        openPage();
        DashboardCard *c = _page->findChild<DashboardCard *>(cardName);
        QVERIFY(c);
        const auto requested = [&] { return _container->read(navigationRequestProvider); };
        // The empty space of the header row leads there as the see-all action does.
        QWidget *header = c->header();
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
        QTRY_COMPARE(requested(), std::optional<DesktopPage>(DesktopPage(page)));
        _container->set(navigationRequestProvider, std::optional<DesktopPage>());
        QTest::mouseClick(c->seeAllButton(), Qt::LeftButton);
        QTRY_COMPARE(requested(), std::optional<DesktopPage>(DesktopPage(page)));
    }

    void recentPicturesOfTheAlbum() {
        AlbumDataSource source = _fx->source();
        // The six newest rows are two videos without a made thumbnail and four pictures: the
        // videos are left out and not replaced by older rows.
        QList<RecentPhoto> photos = awaitTask(source.fetchRecentPhotos());
        QStringList ids;
        for (const RecentPhoto &p : photos) ids.append(p.imageId);
        QCOMPARE(ids, (QStringList{album::imageId(60), album::imageId(59), album::imageId(58), album::imageId(57)}));
        QVERIFY(photos.first().albumId.has_value());
        QVERIFY(photos.first().imageUrl.startsWith(_fx->backend->env().mediaWorkerUrl));
        QVERIFY(!photos.first().createdAt.isNull());

        // A row whose album is gone keeps its picture under the fixed name.
        _fx->sql(u"update public.album_images set album_id = null where image_id = '%1';"_s.arg(album::imageId(60)));
        photos = awaitTask(source.fetchRecentPhotos());
        QCOMPARE(photos.first().imageId, album::imageId(60));
        QVERIFY(!photos.first().albumId.has_value());
        QCOMPARE(photos.first().albumName, u"アルバム未設定"_s);
        _fx->restoreAlbumSeed();

        // Without a chosen household nothing is asked.
        _fx->signIn(u"alice@kivelo.test"_s, QString(), kAlice);
        QVERIFY(awaitTask(_fx->source().fetchRecentPhotos()).isEmpty());
    }

    // The pictures stay for the session once read; a read that failed says so and is read again
    // when the dashboard is shown again, in the same container.
    void albumCardReadsAFailedReadAgain() {
        _fx->failOnce(u"/rest/v1/album_images"_s, u"GET"_s);
        openPage();
        DashboardCard *album = card("dashboardAlbumCard");
        QTRY_VERIFY_WITH_TIMEOUT(album->body() == DashboardCard::Body::error, 10000);
        QCOMPARE(album->errorMessage(), u"Failed to load"_s);
        _window.reset();
        _window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(_window.get());
        _page = new DesktopDashboardPage(*_container, _window.get());
        layout->addWidget(_page);
        _window->show();
        album = card("dashboardAlbumCard");
        QTRY_VERIFY_WITH_TIMEOUT(album->body() == DashboardCard::Body::content, 10000);
    }

    void albumCardFollowsTheHousehold() {
        // The pictures stay cached for the household they were read for; another household's
        // dashboard in the same session reads its own.
        openPage();
        DashboardCard *album = card("dashboardAlbumCard");
        QTRY_VERIFY_WITH_TIMEOUT(album->body() == DashboardCard::Body::content, 10000);
        _window.reset();
        awaitTask(PreferencesService().saveGroupId(demo::kOldClub));
        _window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(_window.get());
        _page = new DesktopDashboardPage(*_container, _window.get());
        layout->addWidget(_page);
        _window->show();
        album = card("dashboardAlbumCard");
        QTRY_VERIFY_WITH_TIMEOUT(album->body() == DashboardCard::Body::empty, 10000);
        QCOMPARE(album->emptyMessage(), u"No recent photos"_s);
        QVERIFY(_container->read(recentPhotosProvider(kSatoFamily)).valueOrNull());
    }

    // Whichever card answers last, the others' rows keep their text's height while it loads, on a
    // page shorter than its content (the default window), light, dark and in Arabic; and so do all
    // of them once it has answered.
    void noRowIsSqueezedWhileACardLoads_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("path"); // the requests held back at the stand-in; none: the mood journal
        QTest::addColumn<bool>("dark");
        QTest::addColumn<AppLocale>("locale");
        const QList<std::pair<QString, QString>> cards{
            {u"dashboardScheduleCard"_s, u"/rest/v1/rpc/get_recurring_events_v5"_s},
            {u"dashboardTodoCard"_s, u"/rest/v1/rpc/fetch_todo_by_date_v3"_s},
            {u"dashboardHouseholdCard"_s, u"/rest/v1/rpc/fetch_monthly_"_s},
            {u"dashboardShoppingCard"_s, u"/rest/v1/shopping_list_todo_items"_s},
            {u"dashboardChoreCard"_s, u"/rest/v1/chores"_s},
            {u"dashboardMoodCard"_s, QString()},
            {u"dashboardNoteCard"_s, u"/rest/v1/rpc/get_notes_with_folder_v2"_s},
            {u"dashboardAlbumCard"_s, u"/rest/v1/album_images"_s}};
        for (const auto &[card, path] : cards) {
            const QString name = card.mid(9).chopped(4).toLower();
            QTest::newRow(qPrintable(name + u"/light"_s)) << card << path << false << AppLocale::en;
            QTest::newRow(qPrintable(name + u"/dark"_s)) << card << path << true << AppLocale::en;
            QTest::newRow(qPrintable(name + u"/arabic"_s)) << card << path << false << AppLocale::ar;
        }
    }
    void noRowIsSqueezedWhileACardLoads() {
        QFETCH(QString, held);
        QFETCH(QString, path);
        QFETCH(bool, dark);
        QFETCH(AppLocale, locale);
        QCoro::waitFor(LocaleSettings::instance().setLocale(locale));
        AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
        const auto restore = qScopeGuard([&] {
            _fx->backend->send("DELETE", u"/test/v1/faults/hold"_s);
            HeldMoods::instance().release();
            QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
            AppTheme::instance().setColors(std::nullopt);
        });
        if (!path.isEmpty()) {
            QJsonObject hold;
            hold.insert(u"path"_s, path);
            QCOMPARE(_fx->backend->send("POST", u"/test/v1/faults/hold"_s, QJsonDocument(hold).toJson()).status, 204);
        }
        // The page of the default window, which shows about half of the cards.
        openPage(1128, 800, path.isEmpty() ? &loadWhenReleased : &loadFixtureMoods);
        DashboardCard *heldCard = card(held.toLatin1().constData());
        QVERIFY(heldCard);
        const auto othersAnswered = [&] {
            return std::all_of(_page->cards().cbegin(), _page->cards().cend(), [&](DashboardCard *c) {
                return c == heldCard || c->body() != DashboardCard::Body::loading;
            });
        };
        QTRY_VERIFY2_WITH_TIMEOUT(othersAnswered(), qPrintable(bodies()), 15000);
        if (!path.isEmpty()) QTRY_VERIFY_WITH_TIMEOUT(heldAnswers() > 0, 10000);
        QCOMPARE(heldCard->body(), DashboardCard::Body::loading);
        settleLayouts();
        auto *scroll = _page->findChild<QScrollArea *>(u"dashboardScroll"_s);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0); // the page is shorter than its cards
        QStringList faults;
        for (DashboardCard *c : _page->cards()) {
            if (c != heldCard) faults += cutsIn(c);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        // The held answer comes last: now every card, that one too.
        if (path.isEmpty()) {
            HeldMoods::instance().release();
        } else {
            _fx->backend->send("DELETE", u"/test/v1/faults/hold"_s);
        }
        QTRY_VERIFY_WITH_TIMEOUT(heldCard->body() != DashboardCard::Body::loading, 15000);
        settleLayouts();
        for (DashboardCard *c : _page->cards()) faults += cutsIn(c);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A failed card (no retry control), light, dark and in Arabic.
    void failedCardLooks_data() { addScreenshotVariantRows(); }
    void failedCardLooks() {
        const ScreenshotVariant variant;
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        _fx->failOnce(u"/rest/v1/shopping_list_todo_items"_s, u"GET"_s);
        openPage(1280, 900);
        DashboardCard *shopping = card("dashboardShoppingCard");
        QTRY_VERIFY_WITH_TIMEOUT(shopping->body() == DashboardCard::Body::error, 10000);
        QTest::qWait(300); // the card's paints settle before the screenshot
        shopping->parentWidget()->grab().save(variant.dir() + u"/dashboard_failed_card_"_s + variant.suffix() + u".png"_s);
        AppTheme::instance().setColors(std::nullopt);
    }

    void screenshots() {
        for (const bool dark : {false, true}) {
            for (const int width : {1000, 1600}) {
                AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
                openPage(width, 1400);
                QTRY_VERIFY2_WITH_TIMEOUT(allFilled(), qPrintable(bodies()), 15000);
                QTest::qWait(400); // the pictures
                album::screenshot(_window.get(), u"dashboard_%1_%2"_s.arg(dark ? u"dark"_s : u"light"_s).arg(width));
                cleanup();
            }
        }
        AppTheme::instance().setColors(std::nullopt);
        for (const AppLocale locale : {AppLocale::ja, AppLocale::ar}) {
            QCoro::waitFor(LocaleSettings::instance().setLocale(locale));
            openPage(1280, 1400);
            QTRY_VERIFY2_WITH_TIMEOUT(allFilled(), qPrintable(bodies()), 15000);
            if (locale == AppLocale::ar) {
                // Right to left: the title sits at the right of its card.
                QWidget *title = card("dashboardTodoCard")->findChild<QWidget *>(u"dashboardCardTitle"_s);
                QVERIFY(title->mapTo(card("dashboardTodoCard"), QPoint()).x() > card("dashboardTodoCard")->width() / 2);
            }
            QTest::qWait(400); // the pictures come in before the screenshot
            album::screenshot(_window.get(), locale == AppLocale::ja ? u"dashboard_japanese"_s : u"dashboard_arabic"_s);
            cleanup();
        }
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

QTEST_MAIN(DashboardPageTest)
#include "dashboard_page_test.moc"
