// Every page with the backend unreachable (a client pointed at a closed port, signed in with a
// stored session): the page says so with the error view (its icon and the error's text, no
// button), never an empty page that looks like a household without data; the household page says
// so in its content area with its own "An error occurred". The dashboard's cards say so each on
// their own (they load again when the dashboard is shown again).

#include "data/preferences_service.h"
#include "foundation/preference_store.h"
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "reactive/provider_container.h"
#include "supabase/supabase_client.h"
#include "i18n/locale_settings.h"
#include "ui/components/error_view.h"
#include "ui/page/desktop_album_page.h"
#include "ui/page/desktop_calendar_page.h"
#include "ui/page/desktop_chore_page.h"
#include "ui/page/desktop_dashboard_page.h"
#include "ui/page/desktop_household_page.h"
#include "ui/page/desktop_meal_page.h"
#include "ui/page/desktop_mood_page.h"
#include "ui/page/desktop_note_page.h"
#include "ui/page/desktop_shopping_page.h"
#include "ui/page/desktop_todo_page.h"
#include "ui/widget/dashboard/dashboard_card.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace kivelo;

namespace {

using PageFactory = std::function<QWidget *(ProviderContainer &)>;

// A port that refuses connections: taken from the system, then closed again.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A visible label inside `page` that reads `text`.
bool showsText(QWidget *page, const QString &text) {
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    return std::any_of(labels.cbegin(), labels.cend(),
                       [&](QLabel *label) { return label->isVisible() && label->text() == text; });
}

// The visible error view inside `page`.
ErrorView *visibleError(QWidget *page) {
    for (auto *error : page->findChildren<ErrorView *>()) {
        if (error->isVisible()) return error;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(PageFactory)

class UnreachablePagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs.json")));
        const PreferencesService preferences;
        QVERIFY(awaitTask(preferences.saveGroupId(QStringLiteral("10000000-0000-4000-8000-000000000001"))));
        QVERIFY(awaitTask(preferences.saveUserId(QStringLiteral("20000000-0000-4000-8000-000000000001"))));
        auto secrets = std::make_shared<MemorySecretStore>();
        _client = std::make_unique<SupabaseClient>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())),
                                                   QStringLiteral("anon"), secrets, std::make_shared<FakeUrlOpener>());
        // A stored session that is still valid: the pages read at once, and every read is refused.
        const QJsonObject session{
            {QStringLiteral("access_token"), QStringLiteral("token")},
            {QStringLiteral("refresh_token"), QStringLiteral("refresh")},
            {QStringLiteral("expires_at"), double(QDateTime::currentSecsSinceEpoch() + 3600)},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("00000000-0000-4000-8000-000000000001")}}}};
        secrets->values().insert(_client->auth().sessionStorageKey(),
                                 QJsonDocument(session).toJson(QJsonDocument::Compact));
        awaitTask(_client->initialize());
        SupabaseClient::setInstance(_client.get());
    }

    void cleanupTestCase() { SupabaseClient::setInstance(nullptr); }

    void showsTheUnreachableState_data() {
        QTest::addColumn<PageFactory>("build");
        // The text a page shows in its own place of the error view; empty: the error view.
        QTest::addColumn<QString>("ownErrorText");
        QTest::newRow("calendar") << PageFactory([](ProviderContainer &c) { return new DesktopCalendarPage(c); }) << QString();
        QTest::newRow("todo") << PageFactory([](ProviderContainer &c) { return new DesktopTodoPage(c); }) << QString();
        QTest::newRow("shopping") << PageFactory([](ProviderContainer &c) { return new DesktopShoppingPage(c); }) << QString();
        QTest::newRow("note") << PageFactory([](ProviderContainer &c) { return new DesktopNotePage(c); }) << QString();
        QTest::newRow("mood") << PageFactory([](ProviderContainer &c) { return new DesktopMoodPage(c); })
                              << t().error().loadFailed();
        QTest::newRow("household") << PageFactory([](ProviderContainer &c) { return new DesktopHouseholdPage(c); })
                                   << t().error().occurredGeneric();
        QTest::newRow("chore") << PageFactory([](ProviderContainer &c) { return new DesktopChorePage(c); }) << QString();
        QTest::newRow("meal") << PageFactory([](ProviderContainer &c) { return new DesktopMealPage(c); }) << QString();
        QTest::newRow("album") << PageFactory([](ProviderContainer &c) { return new DesktopAlbumPage(c); }) << QString();
    }

    void showsTheUnreachableState() {
        QFETCH(PageFactory, build);
        QFETCH(QString, ownErrorText);
        ProviderContainer container;
        std::unique_ptr<QWidget> page(build(container));
        page->resize(1100, 750);
        page->show();
        if (!ownErrorText.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(showsText(page.get(), ownErrorText), 10000);
            QVERIFY(!visibleError(page.get()));
            return;
        }
        ErrorView *error = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((error = visibleError(page.get())) != nullptr, 10000);
        QVERIFY(!error->message().isEmpty());
        // The view offers nothing to press: the message is all it shows.
        QVERIFY(error->findChildren<QAbstractButton *>().isEmpty());
    }

    void dashboardCardsEachSayTheyFailed() {
        ProviderContainer container;
        auto page = std::make_unique<DesktopDashboardPage>(container);
        page->resize(1100, 750);
        page->show();
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(page->cards().cbegin(), page->cards().cend(),
                                             [](DashboardCard *card) {
                                                 // The album's recent photos never fail: none to show.
                                                 return card->body() == DashboardCard::Body::error ||
                                                        card->objectName() == QStringLiteral("dashboardAlbumCard");
                                             }),
                                 10000);
        QVERIFY(page->findChildren<QPushButton *>().isEmpty());
    }

private:
    QTemporaryDir _dir;
    std::unique_ptr<SupabaseClient> _client;
};

QTEST_MAIN(UnreachablePagesTest)
#include "unreachable_pages_test.moc"
