// The sign-in screens driven headless against the stand-in: the login page, the group list page,
// the group switcher and the member list dialog, and the whole way from the browser sign-in to
// the desktop.

#include "accounts/extra_households.h"
#include "common/markup_shown.h"
#include "accounts/signed_in_client.h"
#include "common/backend_test_env.h"
#include "data/auth_data_source.h"
#include "data/preferences_service.h"
#include "design_system/app_theme.h"
#include "foundation/preference_store.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "platform/desktop_url_opener.h"
#include "platform/platform_exception.h"
#include "platform/single_instance_deep_link_channel.h"
#include "ui/auth/desktop_auth_manager.h"
#include "ui/auth/desktop_group_list_page.h"
#include "ui/auth/desktop_login_page.h"
#include "ui/auth/network_avatar_view.h"
#include "ui/components/member_list_dialog.h"
#include "ui/layout/desktop_group_switcher.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QClipboard>
#include <QTextDocument>
#include <QEnterEvent>
#include <QtTest>

#include "common/demo_ids.h"
#include "widgets/transition_set.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

using namespace kivelo;
using kivelo::test::awaitTask;
using kivelo::test::SignedInClient;
using namespace kivelo::test::demo;

namespace {


// A secret store that can be slow or broken: starting a sign-in stores the verifier in it.
class ControlledSecretStore : public MemorySecretStore {
public:
    // Looked at after the delay, so a store that is both slow and broken fails late. Just writing
    // is affected; the other calls go straight to MemorySecretStore.
    bool broken = false;
    // Zero skips the sleep altogether.
    std::chrono::milliseconds delay{0};

    // The arguments are taken by value because the coroutine may sleep before it uses them, and
    // references could outlive the caller's strings.
    QCoro::Task<> write(QString key, QByteArray value) override {
        if (delay.count() > 0) {
            co_await QCoro::sleepFor(delay);
        }
        if (broken) {
            // Thrown before the base class is called, so a failed write stores nothing. The
            // exception travels in the task and comes out where the caller awaits it.
            throw PlatformException(QStringLiteral("The credential store is locked"));
        }
        co_await MemorySecretStore::write(key, value);
    }
};

// Does nothing unless KIVELO_SCREENSHOT_DIR is set, so ordinary runs neither write files nor
// process extra events here.
void saveScreenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    // Lets pending layout and paint events run, so the picture shows the state the test has just
    // checked.
    QCoreApplication::processEvents();
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// All entries of a list share one object name, so the groupId property tells them apart. The
// entries exist once the list has loaded: call this after isLoading() has turned false, else the
// result is null.
QAbstractButton* itemFor(QWidget* root, const char* objectName, const QString& groupId) {
    for (auto* button : root->findChildren<QAbstractButton*>(QString::fromLatin1(objectName))) {
        if (button->property("groupId").toString() == groupId) return button;
    }
    return nullptr;
}

// Synchronous GET/POST for the browser part of a sign-in; no redirects are followed.
struct Browser {
    QNetworkAccessManager nam;
    // A null form means GET; a form that is empty but not null is still posted. The call blocks in
    // a local event loop, in which the test's own timers and sockets keep running.
    std::pair<int, QByteArray> send(const QUrl& url, const QByteArray& form = {}, QByteArray* location = nullptr) {
        QNetworkRequest request(url);
        // The answer to the confirm step points at the program's own scheme, which the network
        // manager cannot fetch, so the test reads the Location header itself.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply;
        if (form.isNull()) {
            reply = nam.get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply = nam.post(request, form);
        }
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Bounds the wait to 15 seconds. Without an answer the status attribute is empty and
        // becomes 0, which fails the caller's comparison with 200 or 303.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        // A reply that has already finished sends no further signal, and the loop would then sit
        // out the whole timeout.
        if (!reply->isFinished()) loop.exec();
        if (location) *location = reply->rawHeader("Location");
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return {status, body};
    }
};

}  // namespace

// QObject has to stay the first base, as moc requires. The fixture supplies _standIn and _backend,
// which the helpers and tests below use.
class ScreensTest : public QObject, kivelo::test::ExtraHouseholdsFixture {
    Q_OBJECT

private:
    // One object serves the whole class; init() asks for fresh preferences before each test, so
    // ids saved by one test are not found by the next.
    PreferencesService _prefs;
    // Owns the client that the shared SupabaseClient instance points to during a test, so it has
    // to live until cleanup() has cleared that pointer.
    std::unique_ptr<SignedInClient> _account;

    // An empty email is how a test gets a client without a session, and the url lets a test aim
    // the client at an address where nothing answers. Call it before building a page or dialog
    // that relies on the shared instance.
    void signInAs(const QString& email, const QString& url = {}) {
        _account = std::make_unique<SignedInClient>(*_backend, email, url);
        SupabaseClient::setInstance(_account->get());
    }

private slots:
    void initTestCase() { addExtraHouseholds(); }

    void cleanupTestCase() { removeExtraHouseholds(); }

    void init() {
        _standIn->freshPreferences();
        // A failed check returns from its test at once, so colours set by a test are cleared here,
        // before the next one, and not at the end of the test that set them.
        AppTheme::instance().setColors(std::nullopt);
    }

    void cleanup() {
        // The pointer goes first: with the two lines swapped it would refer to a destroyed client
        // for a moment. QtTest runs this after a failed test too.
        SupabaseClient::setInstance(nullptr);
        _account.reset();
    }

    // --- login page ----------------------------------------------------------------------------

    void loginFailureShowsItsTextUntilTheNextAttempt() {
        // The store is shared between the client and this test, so its flags can be changed while
        // the page is open.
        auto secrets = std::make_shared<ControlledSecretStore>();
        secrets->broken = true;
        auto opener = std::make_shared<FakeUrlOpener>();
        // Declared before the page, so it is destroyed after it; the page's data source holds a
        // pointer to this client.
        SupabaseClient client(QUrl(_backend->env().url), _backend->env().anonKey, secrets, opener);
        DesktopLoginPage page(AuthDataSource(_prefs, &client));
        page.resize(1000, 760);
        page.show();
        auto* google = page.findChild<QPushButton*>(QStringLiteral("googleButton"));
        auto* apple = page.findChild<QPushButton*>(QStringLiteral("appleButton"));
        auto* errorText = page.findChild<QTextEdit*>(QStringLiteral("errorText"));
        QVERIFY(google && apple && errorText);
        QVERIFY(!errorText->isVisible());
        // The title bar keeps 16 px of inner space at both ends.
        auto* close = page.findChild<QWidget*>(QStringLiteral("closeButton"));
        // The point at x = width is the button's right edge. On a page 1000 px wide it has to end
        // up at 984, once the layout has settled.
        QTRY_COMPARE(close->mapTo(&page, QPoint(close->width(), 0)).x(), page.width() - 16);
        QCOMPARE(google->text(), t().auth().signInWithGoogle());

        QTest::mouseClick(google, Qt::LeftButton);
        // The failure arrives through a coroutine, so the test waits for the message first and
        // then for the end of the busy state.
        QTRY_VERIFY(page.errorMessage().has_value());
        QTRY_VERIFY(!page.isLoading());
        // The failure's text form, the type's "Exception: " in front of its message.
        QCOMPARE(*page.errorMessage(), QStringLiteral("Exception: The credential store is locked"));
        QVERIFY(errorText->isVisible());
        QCOMPARE(errorText->toPlainText(), *page.errorMessage());
        QVERIFY(!errorText->acceptRichText());
        QVERIFY(errorText->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(google->isEnabled() && apple->isEnabled());
        // The verifier is stored before the address is opened, so a store that fails must keep the
        // browser shut.
        QVERIFY(opener->opened().isEmpty());
        saveScreenshot(&page, QStringLiteral("login_page_error"));

        // The next attempt clears the old error at once, before its outcome is known.
        secrets->broken = false;
        // Holds the second attempt open for 300 ms, long enough to look at the busy state before
        // the outcome is there.
        secrets->delay = std::chrono::milliseconds(300);
        QTest::mouseClick(apple, Qt::LeftButton);
        // Checked without waiting: the click itself must have set the busy state and cleared the
        // old error, before any event loop runs again.
        QVERIFY(page.isLoading());
        QVERIFY(!page.errorMessage().has_value());
        QVERIFY(!errorText->isVisible());
        // While the call runs both buttons are off and the layer is up; the title bar still works.
        QVERIFY(!google->isEnabled() && !apple->isEnabled());
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("BusyOverlay"))->isVisible());
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("closeButton"))->isEnabled());
        QTRY_VERIFY(!page.isLoading());
        // Counts both attempts. The first failed before it reached the opener, so one address is
        // expected, not two.
        QCOMPARE(opener->opened().size(), 1);
        QCOMPARE(QUrlQuery(opener->opened().constFirst()).queryItemValue(QStringLiteral("provider")),
                 QStringLiteral("apple"));
        QVERIFY(!page.errorMessage().has_value());
        QVERIFY(google->isEnabled() && !page.findChild<QWidget*>(QStringLiteral("BusyOverlay"))->isVisible());
    }

    // A sign-in that goes wrong ends in the error box: no browser on the machine (the call's own
    // failure, in its text form, the address to open by hand in it), and, outside the page's call,
    // the provider's refusal or a code the auth service does not take.
    void loginShowsWhyTheBrowserSignInFailed_data() {
        // An empty callback selects the case without a browser. An empty expected text is
        // contained in any message, so the unknown code row asks only that some message appears.
        QTest::addColumn<QString>("callback");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no browser") << QString() << QStringLiteral("Exception: No web browser could be opened.");
        QTest::newRow("provider refused")
            << QStringLiteral("kivelo://auth-callback?error=access_denied&error_description=Access+denied+by+user")
            << QStringLiteral("Access denied by user");
        QTest::newRow("unknown code") << QStringLiteral("kivelo://auth-callback?code=never-issued") << QString();
    }
    void loginShowsWhyTheBrowserSignInFailed() {
        QFETCH(QString, callback);
        QFETCH(QString, expected);
        // Held as the base type, so that the row without a browser can put the real opener in
        // place of the fake one.
        std::shared_ptr<UrlOpener> opener = std::make_shared<FakeUrlOpener>();
        if (callback.isEmpty()) {
            // Headless (offscreen), the desktop has nothing that could open a page.
            if (QDesktopServices::openUrl(QUrl(QStringLiteral("http://127.0.0.1:9/"))))
                QSKIP("this desktop can open pages");
            opener = std::make_shared<DesktopUrlOpener>();
        }
        SupabaseClient client(QUrl(_backend->env().url), _backend->env().anonKey,
                              std::make_shared<MemorySecretStore>(), opener);
        DesktopLoginPage page(AuthDataSource(_prefs, &client));
        page.resize(1000, 760);
        page.show();
        auto* errorText = page.findChild<QTextEdit*>(QStringLiteral("errorText"));
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("googleButton")), Qt::LeftButton);
        QTRY_VERIFY(!page.isLoading());
        // The page's own call has ended without an error here, because the fake opener took the
        // address. What goes wrong from now on reaches the page through the client's auth handling
        // of the link.
        if (!callback.isEmpty()) {
            QVERIFY(!page.errorMessage().has_value());
            awaitTask(client.auth().handleDeepLink(QUrl(callback)));
        }
        QTRY_VERIFY(page.errorMessage().has_value());
        QVERIFY2(page.errorMessage()->contains(expected), qPrintable(*page.errorMessage()));
        // Both sides are booleans: the prefix has to be there exactly when the page's own call
        // threw, and must be missing when the failure came with the callback.
        QCOMPARE(page.errorMessage()->startsWith(QStringLiteral("Exception: ")), callback.isEmpty());
        QVERIFY(errorText->isVisible());
        QCOMPARE(errorText->toPlainText(), *page.errorMessage());
        QVERIFY(page.findChild<QPushButton*>(QStringLiteral("googleButton"))->isEnabled());
        QVERIFY(!client.auth().currentSession().has_value());
        if (callback.isEmpty()) {
            // The whole sign-in address is in the box, selectable, inside the card.
            const QString address = page.errorMessage()->section(QLatin1Char('\n'), -1);
            QVERIFY(address.startsWith(_backend->env().url + QStringLiteral("/auth/v1/authorize?provider=google")));
            QVERIFY(errorText->textInteractionFlags() & Qt::TextSelectableByMouse);
            auto* card = page.findChild<QWidget*>(QStringLiteral("loginCard"));
            auto* box = page.findChild<QWidget*>(QStringLiteral("errorBox"));
            // The box is mapped into the card's coordinates first, because each widget's geometry
            // is relative to its own parent.
            QVERIFY(card->rect().contains(QRect(box->mapTo(card, QPoint(0, 0)), box->size())));
            QVERIFY(box->rect().contains(QRect(errorText->mapTo(box, QPoint(0, 0)), errorText->size())));
            // Wrapped over several lines, none wider than the text's width (none cut at the box's
            // edge), and every line within its height.
            QTextDocument* document = errorText->document();
            // The address has no spaces to break at. If it were wrapped only between words, the
            // ideal width would exceed the viewport and the end would be out of sight.
            QVERIFY2(document->idealWidth() <= errorText->viewport()->width(),
                     qPrintable(QStringLiteral("%1 > %2").arg(document->idealWidth()).arg(errorText->viewport()->width())));
            int lines = 0;
            // A block is a paragraph, and its wrapped lines are known only to its layout. The
            // address is a single block that counts for several lines.
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) lines += block.layout()->lineCount();
            QVERIFY2(lines >= 4, qPrintable(QString::number(lines)));
            QVERIFY(document->size().height() <= errorText->viewport()->height());
            saveScreenshot(&page, QStringLiteral("login_page_no_browser"));
            // Copied, the address is whole: no break or mark inserted where it wraps.
            errorText->selectAll();
            errorText->copy();
            // The line break in front is part of the comparison, so the copied address must begin
            // its line as well as end the text unbroken.
            QVERIFY(QGuiApplication::clipboard()->text().endsWith(QLatin1Char('\n') + address));
        }
    }

    void loginResultAfterThePageIsGoneChangesNothing() {
        auto secrets = std::make_shared<ControlledSecretStore>();
        // The store sleeps for 200 ms, so the page is destroyed while the sign-in is still under
        // way. The 400 ms wait at the end outlasts it.
        secrets->delay = std::chrono::milliseconds(200);
        // The client is kept alive beyond the page, so that the attempt can run to its end and
        // find just the page gone.
        SupabaseClient client(QUrl(_backend->env().url), _backend->env().anonKey, secrets,
                              std::make_shared<FakeUrlOpener>());
        auto page = std::make_unique<DesktopLoginPage>(AuthDataSource(_prefs, &client));
        page->show();
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("googleButton")), Qt::LeftButton);
        // Makes sure that an attempt is really running; otherwise destroying the page would prove
        // nothing.
        QVERIFY(page->isLoading());
        page.reset();
        QTest::qWait(400); // the attempt ends with no page to update; nothing may crash
    }

    // --- group list page -----------------------------------------------------------------------

    void groupListShowsTheAccountsGroups_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("arabic") << false << true;
    }
    void groupListShowsTheAccountsGroups() {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Set before the page is built, so it opens in these colours and, with the next line, in
        // this language.
        AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
        QCoro::waitFor(LocaleSettings::instance().setLocale(arabic ? AppLocale::ar : AppLocale::en));
        signInAs(QStringLiteral("erin@kivelo.test"));
        DesktopGroupListPage page([](const Group&, const QString&) {}, [] {});
        page.resize(1000, 760);
        page.show();
        // It opens with the spinner in the card and no layer over it.
        QVERIFY(page.isLoading());
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("cardSpinner"))->isVisible());
        QVERIFY(!page.findChild<QWidget*>(QStringLiteral("BusyOverlay"))->isVisible());
        QTRY_VERIFY(!page.isLoading());
        // This account has two live rows in "Twin rooms". A list with a tile for each row, not for
        // each group, would not come to four.
        QCOMPARE(page.findChildren<QAbstractButton*>(QStringLiteral("groupTile")).size(), 4);
        const auto avatars = page.findChildren<NetworkAvatarView*>(QStringLiteral("groupAvatar"));
        // Looks through all avatars because the order of the tiles is not what is tested here.
        QVERIFY(std::any_of(avatars.begin(), avatars.end(),
                            [](auto* a) { return a->fallbackLetter() == QStringLiteral("P"); }));
        // Right to left the tiles are mirrored: the avatar at the right, the name beside it.
        auto* tile = page.findChildren<QAbstractButton*>(QStringLiteral("groupTile")).constFirst();
        const QWidget* avatar = tile->findChild<QWidget*>(QStringLiteral("groupAvatar"));
        // The left side is true when the avatar's centre lies in the right half of the tile, which
        // must be so in Arabic and in neither other row.
        QCOMPARE(avatar->geometry().center().x() > tile->width() / 2, arabic);
        saveScreenshot(&page, arabic ? QStringLiteral("group_list_ar")
                              : dark ? QStringLiteral("group_list_dark")
                                     : QStringLiteral("group_list_light"));
        // A press answers with an ink ripple spreading from the pressed point over the tile; it
        // fades once the press ends (here away from the tile, so nothing is chosen).
        const QPoint at(tile->width() / 2, tile->height() - 3);
        // The pointer goes over the tile before the colour is taken, so `before` already includes
        // the hover look and a later difference comes from the press alone.
        QTest::mouseMove(tile, at);
        QTest::qWait(50);
        const QColor before = tile->grab().toImage().pixelColor(at);
        QTest::mousePress(tile, Qt::LeftButton, {}, at);
        // Gives the ripple time to spread and darken or lighten the sampled pixel; straight after
        // the press nothing may be visible yet.
        QTest::qWait(200);
        QVERIFY2(tile->grab().toImage().pixelColor(at) != before, qPrintable(before.name()));
        saveScreenshot(&page, arabic ? QStringLiteral("group_list_pressed_ar")
                              : dark ? QStringLiteral("group_list_pressed_dark")
                                     : QStringLiteral("group_list_pressed_light"));
        // Released outside the tile, the press does not count as a click. The pointer then returns
        // to the same point, so that the hover look matches `before` again.
        QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(-20, -20));
        QTest::mouseMove(tile, at);
        QTRY_COMPARE(tile->grab().toImage().pixelColor(at), before);
        // The locale belongs to a shared instance and outlives this page, so it is set back to
        // English for the tests that follow.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }

    void groupListWithoutSessionShowsTheErrorAboveTheEmptyState() {
        // No email means no session, so the page's load fails before there is a list to show.
        signInAs(QString());
        DesktopGroupListPage page([](const Group&, const QString&) {}, [] {});
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(page.errorMessage(), std::optional<QString>(QStringLiteral("Exception: Not authenticated")));
        // The error does not replace the empty state: both are there, and the reload button stays
        // usable for another attempt.
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
        QVERIFY(page.findChild<QPushButton*>(QStringLiteral("reloadButton"))->isEnabled());
    }

    void groupListChoiceWithoutOwnRowShowsTheErrorAndSavesNothing() {
        signInAs(QStringLiteral("erin@kivelo.test"));
        int selected = 0;
        DesktopGroupListPage page([&](const Group&, const QString&) { ++selected; }, [] {});
        page.show();
        QTRY_VERIFY(!page.isLoading());
        // The account's only row in this group is a virtual profile, which cannot serve as its own
        // member, so the choice has to fail.
        QTest::mouseClick(itemFor(&page, "groupTile", kPuppetTheatre), Qt::LeftButton);
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(page.errorMessage(), std::optional<QString>(QStringLiteral("Exception: No members found in group")));
        QCOMPARE(selected, 0);
        // Neither id may be stored. A group id without its member id would leave a half-made
        // choice behind for the next start.
        QVERIFY(!(awaitTask(_prefs.loadGroupId())).has_value());
        QVERIFY(!(awaitTask(_prefs.loadUserId())).has_value());
        // The list stays and another choice works.
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("groupList"))->isVisible());
        // The same page is used again after the error, and the counter goes from 0 to 1, so the
        // failed choice never reached the callback.
        QTest::mouseClick(itemFor(&page, "groupTile", kTwinRooms), Qt::LeftButton);
        QTRY_COMPARE(selected, 1);
    }

    // --- from the browser to the desktop -------------------------------------------------------

    void signInThroughTheBrowserAndChooseAGroup() {
        auto secrets = std::make_shared<MemorySecretStore>();
        auto opener = std::make_shared<FakeUrlOpener>();
        SupabaseClient client(QUrl(_backend->env().url), _backend->env().anonKey, secrets, opener);
        // The group list page is handed no client of its own, so it works with this shared
        // instance.
        SupabaseClient::setInstance(&client);
        // The process id keeps test runs on the same machine apart; with a fixed name one run
        // could hand its link to another.
        const QString socketName = QStringLiteral("kivelo-accounts-test-%1").arg(QCoreApplication::applicationPid());
        SingleInstanceDeepLinkChannel channel(socketName);
        // The channel has to listen before the client is set up with it and before the second
        // start below tries to connect.
        QVERIFY(channel.listen());
        awaitTask(client.initialize(&channel));

        // A small stand-in for the root: the auth manager decides, the events move it on.
        DesktopAuthManager manager(_prefs, &client);
        QCOMPARE(toString(awaitTask(manager.checkAuthState())), toString(DesktopAuthState::notLoggedIn));
        QWidget window;
        window.resize(1000, 760);
        auto state = DesktopAuthState::notLoggedIn;
        // The window is the parent of the screen, but `screen` is declared later and so deletes it
        // first. The window then no longer has it among its children and does not delete it again.
        std::unique_ptr<QWidget> screen = std::make_unique<DesktopLoginPage>(AuthDataSource(_prefs, &client), &window);
        screen->resize(window.size());
        window.show();
        manager.authStateChanges(&window, [&](const AuthEvent& event) {
            // The state check lets the first sign-in through and ignores later events of the same
            // kind, which would otherwise replace the group list while it is in use.
            if (event.event == AuthChangeEvent::signedIn && state == DesktopAuthState::notLoggedIn) {
                const auto rows = awaitTask(AuthDataSource(_prefs, &client).getUserDetails());
                // An account without member rows stays on the login page, and the state is left
                // alone, so a later event can try again.
                if (!rows || rows->isEmpty()) return;
                state = DesktopAuthState::loggedIn;
                screen.reset();
                screen = std::make_unique<DesktopGroupListPage>(
                    [&](const Group&, const QString&) { state = DesktopAuthState::authenticated; }, [] {}, &window);
                screen->resize(window.size());
                screen->show();
            }
        });

        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("googleButton")), Qt::LeftButton);
        QTRY_COMPARE(opener->opened().size(), 1);

        // The browser: the authorise page, then bob's account; the auth service sends it back to
        // the client's scheme.
        Browser browser;
        const auto [status, page] = browser.send(opener->opened().constFirst());
        QCOMPARE(status, 200);
        const QString html = QString::fromUtf8(page);
        // The form carries a flow value that ties the choice to this sign-in. It is read from the
        // page because it is not known beforehand.
        const auto flow = QRegularExpression(QStringLiteral("name=\"flow\" value=\"([^\"]+)\"")).match(html);
        // The pattern includes the email text behind the value, so it picks this account's button
        // out of several on the page.
        const auto account =
            QRegularExpression(QStringLiteral("name=\"account\" value=\"([^\"]+)\">bob@kivelo\\.test<")).match(html);
        QVERIFY(flow.hasMatch() && account.hasMatch());
        QByteArray callback;
        const auto confirmed = browser.send(QUrl(_backend->env().url + QStringLiteral("/auth/v1/authorize/confirm")),
                                            "flow=" + flow.captured(1).toUtf8() + "&account=" +
                                                account.captured(1).toUtf8(),
                                            &callback);
        // 303 sends the browser on with a GET. The target is the program's own scheme, which the
        // operating system would pass to the program.
        QCOMPARE(confirmed.first, 303);
        QVERIFY(callback.startsWith("kivelo://auth-callback?"));

        // The system starts the program a second time with the link; it hands it over and ends.
        SingleInstanceDeepLinkChannel secondStart(socketName);
        // The list is shaped like a command line, with the program's name first and the link after
        // it.
        QVERIFY(secondStart.handOverToRunningInstance({QStringLiteral("kivelo"), QString::fromUtf8(callback)}));

        // Several requests lie between the link and this state: the code is exchanged for a
        // session and the member rows are fetched. Hence the longer limit.
        QTRY_VERIFY_WITH_TIMEOUT(state == DesktopAuthState::loggedIn, 20000);
        // The cast holds because the handler that sets loggedIn also puts a DesktopGroupListPage
        // into `screen` before it returns.
        auto* listPage = static_cast<DesktopGroupListPage*>(screen.get());
        QTRY_VERIFY(!listPage->isLoading());
        QTest::mouseClick(itemFor(listPage, "groupTile", kGreen), Qt::LeftButton);
        QTRY_VERIFY(state == DesktopAuthState::authenticated);
        // What is saved is the account's member id within the chosen group, which differs from
        // group to group, and not the id of the account.
        QCOMPARE(awaitTask(_prefs.loadUserId()), std::optional<QString>(kBobInGreen));
        // The same question gave notLoggedIn at the start. With a session and both ids saved the
        // answer is now authenticated.
        QCOMPARE(toString(awaitTask(manager.checkAuthState())), toString(DesktopAuthState::authenticated));
        // The client is local and is destroyed when this function returns, before cleanup() runs,
        // so the shared pointer is cleared here.
        SupabaseClient::setInstance(nullptr);
    }

    // --- group switcher ------------------------------------------------------------------------

    void switcherMarksTheCurrentGroupAndSwitches() {
        signInAs(QStringLiteral("bob@kivelo.test"));
        const auto groups = awaitTask(GroupDataSource(_prefs).getMyGroups());
        std::optional<Group> sato;
        for (const Group& g : groups) {
            if (g.id() == kSato) sato = g;
        }
        QVERIFY(sato.has_value());
        // Starts from a complete saved pair, as it would be in normal use, so that the switch has
        // both ids to replace.
        QVERIFY(awaitTask(_prefs.saveGroupId(kSato)) && awaitTask(_prefs.saveUserId(kBobInSato)));

        std::optional<std::pair<QString, QString>> switched;
        DesktopGroupSwitcher switcher(sato, [&](const Group& g, const QString& m) { switched = {g.id(), m}; }, [] {});
        switcher.show();
        QTRY_VERIFY(!switcher.isLoading());
        auto* current = itemFor(&switcher, "groupItem", kSato);
        auto* other = itemFor(&switcher, "groupItem", kGreen);
        QVERIFY(current && other);
        QVERIFY(current->property("isCurrent").toBool() && !other->property("isCurrent").toBool());
        QVERIFY(current->findChild<QWidget*>(QStringLiteral("currentMark")));
        saveScreenshot(&switcher, QStringLiteral("group_switcher"));
        // A row's background changes over 200 ms under the pointer.
        auto* fill = other->findChild<TransitionSet*>();
        QVERIFY(fill);
        QCOMPARE(fill->duration(), 200);
        QCOMPARE(fill->curve().type(), QEasingCurve::Linear);
        const QPointF centre(other->width() / 2.0, other->height() / 2.0);
        // The enter event is sent straight to the row, so the test does not depend on where the
        // real pointer is.
        QEnterEvent enter(centre, centre, other->mapToGlobal(centre));
        QCoreApplication::sendEvent(other, &enter);
        // Checked at once, while the 200 ms transition must still be on its way; the line after
        // waits for its end value.
        QVERIFY(fill->isRunning(QStringLiteral("hovered")));
        QTRY_COMPARE(fill->value(QStringLiteral("hovered")), 1.0);

        // A switch cannot be abandoned half-way: closing is refused until both ids are saved.
        QTest::mouseClick(other, Qt::LeftButton);
        QVERIFY(switcher.isSwitching());
        // Both ways out are tried, since a dialog can be left through reject(), as with the Escape
        // key, or by closing its window. Each must be ignored while the ids are being saved.
        switcher.reject();
        switcher.close();
        QVERIFY(switcher.isVisible());
        QTRY_VERIFY(switched.has_value());
        // The callback gets the member id that belongs to the new group, not the one saved for the
        // old group.
        QCOMPARE(*switched, std::make_pair(kGreen, kBobInGreen));
        QCOMPARE(awaitTask(_prefs.loadGroupId()), std::optional<QString>(kGreen));
        QVERIFY(!switcher.isSwitching());
    }

    void switcherChoiceWithoutOwnRowKeepsTheCurrentPair() {
        signInAs(QStringLiteral("erin@kivelo.test"));
        const QString erinInTwinRooms = QStringLiteral("20000000-0000-4000-8000-000000000102");
        // A valid pair is saved first, so that a failed switch which had changed just one of the
        // ids would show up below.
        QVERIFY(awaitTask(_prefs.saveGroupId(kTwinRooms)) && awaitTask(_prefs.saveUserId(erinInTwinRooms)));
        bool called = false;
        DesktopGroupSwitcher switcher(std::nullopt, [&](const Group&, const QString&) { called = true; }, [] {});
        switcher.show();
        QTRY_VERIFY(!switcher.isLoading());
        // With no current group nothing is marked.
        for (auto* item : switcher.findChildren<QAbstractButton*>(QStringLiteral("groupItem"))) {
            QVERIFY(!item->property("isCurrent").toBool());
        }
        QTest::mouseClick(itemFor(&switcher, "groupItem", kPuppetTheatre), Qt::LeftButton);
        QTRY_VERIFY(!switcher.isLoading());
        QCOMPARE(switcher.errorText(), std::optional<QString>(QStringLiteral("Exception: No members found in group")));
        QVERIFY(switcher.findChild<QLabel*>(QStringLiteral("errorText"))->isVisible());
        QVERIFY(!called);
        // Both ids are compared, because they are only useful together: the old group with a new
        // member, or the reverse, would fit no row.
        QCOMPARE(awaitTask(_prefs.loadGroupId()), std::optional<QString>(kTwinRooms));
        QCOMPARE(awaitTask(_prefs.loadUserId()), std::optional<QString>(erinInTwinRooms));
        // The user can choose again, and close the dialog.
        QVERIFY(switcher.findChild<QWidget*>(QStringLiteral("groupList"))->isVisible());
        // The failed attempt is over, so closing is no longer refused.
        switcher.reject();
        QVERIFY(!switcher.isVisible());
    }

    void switcherChoosingTheCurrentGroupJustCloses() {
        signInAs(QStringLiteral("bob@kivelo.test"));
        std::optional<Group> sato;
        for (const Group& g : awaitTask(GroupDataSource(_prefs).getMyGroups())) {
            if (g.id() == kSato) sato = g;
        }
        bool called = false;
        DesktopGroupSwitcher switcher(sato, [&](const Group&, const QString&) { called = true; }, [] {});
        switcher.show();
        QTRY_VERIFY(!switcher.isLoading());
        QTest::mouseClick(itemFor(&switcher, "groupItem", kSato), Qt::LeftButton);
        QTRY_VERIFY(!switcher.isVisible());
        // The dialog counts as accepted although the callback is not called: the user got the
        // group they asked for and there was nothing to change.
        QCOMPARE(switcher.result(), int(QDialog::Accepted));
        QVERIFY(!called);
        // The preferences were fresh and this test saved nothing, so an id found here could come
        // only from the dialog.
        QVERIFY(!(awaitTask(_prefs.loadGroupId())).has_value());
    }

    void switcherWithUnreachableBackendShowsTheErrorAndLogsOut() {
        signInAs(QStringLiteral("bob@kivelo.test"), QStringLiteral("http://127.0.0.1:9"));
        bool loggedOut = false;
        DesktopGroupSwitcher switcher(std::nullopt, [](const Group&, const QString&) {}, [&] { loggedOut = true; });
        switcher.show();
        // The default wait is five seconds, which a connection attempt that fails slowly could
        // exceed.
        QTRY_VERIFY_WITH_TIMEOUT(!switcher.isLoading(), 20000);
        QVERIFY(switcher.errorText().has_value());
        QVERIFY(switcher.findChild<QLabel*>(QStringLiteral("emptyLabel"))->isVisible());
        // Logging out has to work without a backend, and the callback must have run by the time
        // the click returns.
        QTest::mouseClick(switcher.findChild<QPushButton*>(QStringLiteral("logoutButton")), Qt::LeftButton);
        QVERIFY(loggedOut);
    }

    // --- member list ---------------------------------------------------------------------------

    void memberListSortsIntoSections() {
        signInAs(QStringLiteral("alice@kivelo.test"));
        QVERIFY(awaitTask(_prefs.saveGroupId(kSato)));
        MemberListDialog dialog;
        dialog.show();
        QTRY_VERIFY(!dialog.isLoading());
        // Gives an empty string for a section that is not there, so a missing section can be
        // checked with the same comparison as a count.
        const auto countOf = [&](const char* section) -> QString {
            auto* header = dialog.findChild<QWidget*>(QString::fromLatin1(section));
            return header ? header->findChild<QLabel*>(QStringLiteral("count"))->text() : QString();
        };
        QCOMPARE(countOf("usersSection"), QStringLiteral("(2)"));
        QCOMPARE(countOf("albumOnlySection"), QString()); // Grandma is virtual: listed there only
        QCOMPARE(countOf("virtualSection"), QStringLiteral("(3)"));
        // 2 users and 3 virtual members make 5 tiles, so nobody is listed in two sections.
        QCOMPARE(dialog.findChildren<QWidget*>(QStringLiteral("memberTile")).size(), 5);
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("infoBox")));

        const auto tile = [&](const QString& id) -> QWidget* {
            for (auto* w : dialog.findChildren<QWidget*>(QStringLiteral("memberTile"))) {
                if (w->property("memberId").toString() == id) return w;
            }
            return nullptr;
        };
        auto* grandma = tile(QStringLiteral("20000000-0000-4000-8000-000000000005"));
        QCOMPARE(grandma->findChild<QLabel*>(QStringLiteral("profileLabel"))->text(), QStringLiteral("アルバム専用"));
        // The divider separates the label from the calendar and to-do icons, so it has no place
        // where neither icon is shown.
        QVERIFY(!grandma->findChild<QWidget*>(QStringLiteral("profileDivider"))); // neither flag is set
        auto* pochi = tile(QStringLiteral("20000000-0000-4000-8000-000000000004"));
        // This member has one flag set and the other not, which shows that the two icons are
        // decided separately.
        QVERIFY(pochi->findChild<QWidget*>(QStringLiteral("calendarIcon")));
        QVERIFY(!pochi->findChild<QWidget*>(QStringLiteral("todoIcon")));
        // The admin chip follows the name 8 px after it.
        auto* admin = tile(QStringLiteral("20000000-0000-4000-8000-000000000001"))->findChild<QWidget*>(
            QStringLiteral("adminChip"));
        QVERIFY(admin);
        auto* adminName = admin->parentWidget()->findChild<QLabel*>(QStringLiteral("memberName"));
        // QRect::right() is left + width - 1, hence the extra 1: a name covering pixels 0 to 99
        // and a chip starting at 108 give 108 - 99 - 1 = 8.
        QTRY_COMPARE(admin->geometry().left() - adminName->geometry().right() - 1, 8);
        QVERIFY(!tile(QStringLiteral("20000000-0000-4000-8000-000000000001"))->findChild<QWidget*>(
            QStringLiteral("profileLabel")));
        saveScreenshot(&dialog, QStringLiteral("member_list"));
    }

    // The profile line of a virtual member reads the same fixed texts in every language.
    void memberListProfileLineIsFixed_data() {
        // The rows use three languages with two expected texts, so a label that came from the
        // translations would fail in at least one of them.
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("label");
        const QString pochi = QStringLiteral("20000000-0000-4000-8000-000000000004");
        const QString grandma = QStringLiteral("20000000-0000-4000-8000-000000000005");
        QTest::newRow("en pet") << AppLocale::en << pochi << QStringLiteral("ペット");
        QTest::newRow("ar pet") << AppLocale::ar << pochi << QStringLiteral("ペット");
        QTest::newRow("fr album only") << AppLocale::fr << grandma << QStringLiteral("アルバム専用");
    }
    void memberListProfileLineIsFixed() {
        QFETCH(AppLocale, locale);
        QFETCH(QString, member);
        QFETCH(QString, label);
        signInAs(QStringLiteral("alice@kivelo.test"));
        QVERIFY(awaitTask(_prefs.saveGroupId(kSato)));
        QCoro::waitFor(LocaleSettings::instance().setLocale(locale));
        {
            // The inner block ends the dialog's life before the language is set back, so the
            // dialog sees one language throughout.
            MemberListDialog dialog;
            dialog.show();
            QTRY_VERIFY(!dialog.isLoading());
            QWidget* found = nullptr;
            for (auto* w : dialog.findChildren<QWidget*>(QStringLiteral("memberTile"))) {
                if (w->property("memberId").toString() == member) found = w;
            }
            QVERIFY(found);
            QCOMPARE(found->findChild<QLabel*>(QStringLiteral("profileLabel"))->text(), label);
        }
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }

    // In the smallest window (900 x 600) the content stays above the Close button: the list
    // scrolls instead of running under it.
    void memberListFitsTheSmallestWindow() {
        signInAs(QStringLiteral("alice@kivelo.test"));
        QVERIFY(awaitTask(_prefs.saveGroupId(kSato)));
        QWidget window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Owned by the window, which deletes it when the test returns. It must not be deleted by
        // hand or put on the stack after the window's end.
        auto* dialog = new MemberListDialog(&window);
        // open() returns at once, unlike exec(), so the checks below can run while the dialog is
        // up.
        dialog->open();
        QTRY_VERIFY(!dialog->isLoading());
        auto* content = dialog->findChild<QWidget*>(QStringLiteral("content"));
        auto* close = dialog->findChild<QWidget*>(QStringLiteral("closeButton"));
        // Content and button sit in different parents, so their positions can be compared only in
        // the window's coordinates.
        const auto topIn = [&](QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).y(); };
        QTRY_VERIFY2(topIn(content) + content->height() <= topIn(close),
                     qPrintable(QStringLiteral("content ends at %1, Close starts at %2")
                                    .arg(topIn(content) + content->height())
                                    .arg(topIn(close))));
        QVERIFY(topIn(close) + close->height() <= 600);
        // Keeps the first check honest: a list squeezed to almost nothing would also stay above
        // the button.
        QVERIFY(content->height() > 300);
        saveScreenshot(&window, QStringLiteral("member_list_900x600"));
        dialog->reject();
    }

    // A member named like markup is listed as written: no label or tool tip renders the tags.
    void memberListShowsHostileNamesAsWritten() {
        signInAs(QStringLiteral("alice@kivelo.test"));
        QVERIFY(awaitTask(_prefs.saveGroupId(kSato)));
        const QString hana = QStringLiteral("20000000-0000-4000-8000-000000000003");
        const QString before = _backend->sql("select name from public.users where id = '" + hana + "'");
        // Besides the tag the name gets 100 more characters (5 times 20), so it is long as well as
        // shaped like markup.
        _backend->sql("update public.users set name = '<img src=\"//host/share/x.png\">' || repeat('Hana ', 20)"
                      " where id = '" + hana + "'");
        {
            MemberListDialog dialog;
            dialog.show();
            QTRY_VERIFY(!dialog.isLoading());
            // Collects every place where the text would be rendered as markup, so one failure
            // message lists them all.
            const QStringList problems = kivelo::test::markupShown(&dialog);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        }
        _backend->sql("update public.users set name = '" + before + "' where id = '" + hana + "'");
    }

    void memberListStates() {
        // No saved group: the empty view, without a backend request.
        signInAs(QStringLiteral("alice@kivelo.test"), QStringLiteral("http://127.0.0.1:9"));
        {
            // The client points at a dead address, so if the dialog did send a request, it would
            // end in the error view and not in the empty one.
            MemberListDialog dialog;
            dialog.show();
            QTRY_VERIFY(!dialog.isLoading());
            QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("emptyView"))->isVisible());
        }
        // An unreachable backend: the error view with its retry, never a blank dialog.
        QVERIFY(awaitTask(_prefs.saveGroupId(kSato)));
        MemberListDialog dialog;
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isLoading(), 20000);
        QVERIFY(dialog.errorText().has_value());
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("errorView"))->isVisible());
        auto* retry = dialog.findChild<QPushButton*>(QStringLiteral("retryButton"));
        QVERIFY(retry && retry->isVisible());
        // The retry fails in the same way as the first load, and the dialog has to come back to
        // its error view.
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isLoading(), 20000);
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("errorView"))->isVisible());
    }
};

// The screens are widgets, so this needs a full QApplication, unlike the tests that only read
// records.
QTEST_MAIN(ScreensTest)
#include "screens_test.moc"
