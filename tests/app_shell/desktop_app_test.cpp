// The root's choice of screen and its reactions, with the sign-in and the backend's settings
// faked and the real version check, preference store and dialogs.
#include "analytics/analytics_manager.h"
#include "analytics/contextual_analytics.h"
#include "analytics/mutable_analytics_context.h"
#include "app/desktop_app.h"
#include "app/desktop_theme.h"
#include "app/maintenance_mode_screen.h"
#include "data/preferences_service.h"
#include "data/version_check_manager.h"
#include "fake_app_config_data_source.h"
#include "fake_auth_gateway.h"
#include "foundation/preference_store.h"
#include "i18n/locale_settings.h"
#include "platform/fake_url_opener.h"
#include "platform/main_window_controller.h"
#include "reactive/reactive.h"
#include "recording_analytics.h"
#include "ui/auth/desktop_login_page.h"
#include "ui/update/force_update_dialog.h"
#include "ui/update/recommended_update_dialog.h"
#include "ui/update/up_to_date_dialog.h"
#include "ui/update/update_saved_dialog.h"
#include "platform/update_installer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <optional>

using namespace kivelo;

namespace {

// Drives the application's root widget through start, sign-in, household choice, logout and the
// update dialogs, and checks which screen and dialog come up. Tests of the root build a Rig, set
// the fakes and stored ids, then call start, which wires everything together and shows the window.
// Screens and dialogs are recognised by object name, analytics by recorded text lines. Answers
// arrive through the event loop, so expected states are waited for, and a short settling time
// shows that nothing further happens. Each test gets its own preference file, so stored ids and
// marks do not carry over.
enum class Ids { complete, half, none };
enum class Maintenance { off, on, malformed };
enum class Policy { upToDate, recommended, forced };

QJsonObject configJson(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// What a page of the household shown keeps (a selection), and what outlives any household.
const StateProvider<QString> householdSelectionProvider{QString(), {.keepAlive = true}};
const StateProvider<QString> appWideChoiceProvider{QString(), {.keepAlive = true, .appWide = true}};

// One application with its fakes. The app is declared last so that it is destroyed first: it is
// given a plain pointer to the container, which must outlive it. Whatever decides the first screen
// has to be set before start.
struct Rig
{
    ProviderContainer container;
    std::shared_ptr<PreferencesService> preferences = std::make_shared<PreferencesService>();
    std::shared_ptr<FakeAuthGateway> auth = std::make_shared<FakeAuthGateway>(preferences);
    std::shared_ptr<FakeAppConfigDataSource> config = std::make_shared<FakeAppConfigDataSource>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<RecordingAnalytics> recorded = std::make_shared<RecordingAnalytics>();
    std::unique_ptr<DesktopApp> app;
    // The real login page instead of the placeholder (it needs no backend until a button is pressed).
    bool realLoginPage = false;

    // Ids::none writes nothing and relies on the new preference file that init sets up for each
    // test.
    void saveIds(Ids ids)
    {
        if (ids == Ids::complete) {
            QCoro::waitFor(preferences->saveUserId(QStringLiteral("member-1")));
            QCoro::waitFor(preferences->saveGroupId(QStringLiteral("group-1")));
        } else if (ids == Ids::half) {
            // An empty id counts as missing.
            QCoro::waitFor(preferences->saveUserId(QStringLiteral("member-1")));
            QCoro::waitFor(preferences->saveGroupId(QString()));
        }
    }

    // The rig runs as version 1.0.0, so 1.5.0 as recommended or 2.0.0 as required lies above it.
    // Policy::upToDate adds no row, and a missing row asks for no update.
    void setPolicy(Policy policy)
    {
        if (policy == Policy::recommended)
            config->rows.insert(QStringLiteral("desktop_recommended_version"), configJson(R"({"windows": "1.5.0"})"));
        if (policy == Policy::forced)
            config->rows.insert(QStringLiteral("desktop_required_version"), configJson(R"({"windows": "2.0.0"})"));
    }

    // Builds the dependencies from the rig's objects, moves them into the app and shows it. Comes
    // after the setup, because the start already reads the stored ids and the settings rows.
    void start()
    {
        auto context = std::make_shared<MutableAnalyticsContext>();
        DesktopApp::Dependencies deps;
        deps.auth = auth;
        deps.preferences = preferences;
        deps.versionCheckManager = std::make_shared<VersionCheckManager>(config, preferences, QStringLiteral("1.0.0"));
        deps.urlOpener = opener;
        deps.container = &container;
        // The wrapper and the manager share one context, so ids set through the manager reach the
        // parameters of later events.
        deps.analytics = std::make_shared<AnalyticsManager>(std::make_shared<ContextualAnalytics>(recorded, context), context);
        if (realLoginPage)
            deps.screens.loginPage = [](QWidget* parent) -> QWidget* { return new DesktopLoginPage(AuthDataSource(), parent); };
        app = std::make_unique<DesktopApp>(std::move(deps));
        app->resize(1200, 800);
        app->show();
    }

    QString screen() const { return app->currentScreen() ? app->currentScreen()->objectName() : QString(); }
    QString dialog() const { return app->updateDialog() ? app->updateDialog()->objectName() : QString(); }

    void settle() const
    {
        // The dialogs open one event-loop turn after the answer: a few turns show that nothing
        // else follows (what must come is waited for as a condition).
        for (int i = 0; i < 5; ++i)
            QTest::qWait(5);
    }
};

// Without the environment variable nothing is written and the result is true, so ordinary runs
// pass. With it the directory is made when missing, and false means that the picture could not be
// saved.
bool saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace

// Lets the data tables carry these enums as column types. The macro has to stand at global scope,
// after the enums.
Q_DECLARE_METATYPE(Ids)
Q_DECLARE_METATYPE(Maintenance)
Q_DECLARE_METATYPE(Policy)

class DesktopAppTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startScreen_data();
    void startScreen();

    void maintenanceMessage_data();
    void maintenanceMessage();

    void signInEvents();
    void appOpenFollowsTheFirstFrame();
    void groupChoiceAndSwitch();
    void logoutRemovesIdsEvenWhenSignOutFails();

    void forcedUpdateDownload_data();
    void forcedUpdateDownload();
    void recommendedUpdateAnswers();
    void upToDateDialog();
    void keptUpdateIsShownNeverRun();

    void mainWindowPreparation();
    void screenshots();

private:
    void freshPreferenceStore();
    QTemporaryDir _dir;
};

void DesktopAppTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    DesktopTheme::apply(false);
}

void DesktopAppTest::init()
{
    freshPreferenceStore();
}

// The counter lives as long as the program, so each call picks a file not used before:
// prefs-1.json, then prefs-2.json. init calls this before each test and data row; a test that
// starts several apps calls it again to leave behind what the last one stored.
void DesktopAppTest::freshPreferenceStore()
{
    static int round = 0;
    PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs-%1.json").arg(++round)));
}

// Builds the full cross of 2 sessions, 3 id states, 3 maintenance states and 3 policies: 54 rows.
// The expected values follow a precedence: session and ids choose a screen, a forced update
// replaces it with the loading screen, and active maintenance overrides both and removes the
// dialog.
void DesktopAppTest::startScreen_data()
{
    QTest::addColumn<bool>("session");
    QTest::addColumn<Ids>("ids");
    QTest::addColumn<Maintenance>("maintenance");
    QTest::addColumn<Policy>("policy");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("dialog");

    const struct { Ids ids; const char* name; } idCases[] = {
        {Ids::complete, "ids complete"}, {Ids::half, "ids half"}, {Ids::none, "no ids"}};
    const struct { Maintenance maintenance; const char* name; } maintenanceCases[] = {
        {Maintenance::off, "no maintenance"}, {Maintenance::on, "maintenance"}, {Maintenance::malformed, "malformed maintenance"}};
    const struct { Policy policy; const char* name; const char* dialog; } policyCases[] = {
        {Policy::upToDate, "up to date", ""},
        {Policy::recommended, "recommended", "RecommendedUpdateDialog"},
        {Policy::forced, "forced", "ForceUpdateDialog"}};

    for (const bool session : {false, true}) {
        for (const auto& ids : idCases) {
            for (const auto& maintenance : maintenanceCases) {
                for (const auto& policy : policyCases) {
                    // Without a session the ids play no part. With one, only the complete pair
                    // reaches the layout; a half pair leads to the group list just as none does.
                    QString screen = !session                      ? QStringLiteral("DesktopLoginPage")
                                     : ids.ids == Ids::complete    ? QStringLiteral("DesktopLayout")
                                                                   : QStringLiteral("DesktopGroupListPage");
                    QString dialog = QString::fromLatin1(policy.dialog);
                    if (policy.policy == Policy::forced)
                        screen = QStringLiteral("LoadingScreen");
                    // Applied last because it wins: a session with complete ids and a forced
                    // update first gives LoadingScreen with ForceUpdateDialog, then ends as
                    // MaintenanceModeScreen with no dialog. A malformed row has no branch here, so
                    // it is expected to act like no maintenance.
                    if (maintenance.maintenance == Maintenance::on) {
                        screen = QStringLiteral("MaintenanceModeScreen");
                        dialog.clear();
                    }
                    const QString name = QStringLiteral("%1, %2, %3, %4")
                                             .arg(session ? "session" : "no session", ids.name, maintenance.name, policy.name);
                    QTest::newRow(qPrintable(name)) << session << ids.ids << maintenance.maintenance << policy.policy
                                                    << screen << dialog;
                }
            }
        }
    }
}

// Waits for the expected screen and dialog, then lets the event loop run on and compares again, so
// that a later change of screen or a dialog that should not open is caught as well.
void DesktopAppTest::startScreen()
{
    QFETCH(bool, session);
    QFETCH(Ids, ids);
    QFETCH(Maintenance, maintenance);
    QFETCH(Policy, policy);
    QFETCH(QString, screen);
    QFETCH(QString, dialog);

    Rig rig;
    rig.auth->hasSession = session;
    rig.saveIds(ids);
    if (maintenance == Maintenance::on)
        rig.config->rows.insert(QStringLiteral("maintenance_mode"), configJson(R"({"enabled": true})"));
    // Here enabled is the text "true" and not a bool, which must not switch maintenance on.
    if (maintenance == Maintenance::malformed)
        rig.config->rows.insert(QStringLiteral("maintenance_mode"), configJson(R"({"enabled": "true", "platforms": ["all"]})"));
    rig.setPolicy(policy);
    rig.start();

    QTRY_COMPARE(rig.screen(), screen);
    if (!dialog.isEmpty())
        QTRY_COMPARE(rig.dialog(), dialog);
    rig.settle();
    QCOMPARE(rig.screen(), screen);
    QCOMPARE(rig.dialog(), dialog);
    if (!dialog.isEmpty())
        QVERIFY(rig.app->updateDialog()->isVisible());
}

void DesktopAppTest::maintenanceMessage_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("message");
    // Tags in the operators' message are expected back unchanged. None of these rows names
    // platforms, and maintenance still applies.
    QTest::newRow("operators' message") << QByteArray(R"({"enabled": true, "message": "Back at <b>6</b>"})") << "Back at <b>6</b>";
    QTest::newRow("empty message") << QByteArray(R"({"enabled": true, "message": ""})") << "The app is currently under maintenance.";
    QTest::newRow("no message") << QByteArray(R"({"enabled": true})") << "The app is currently under maintenance.";
}

void DesktopAppTest::maintenanceMessage()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, message);
    Rig rig;
    rig.auth->hasSession = true;
    rig.saveIds(Ids::complete);
    rig.config->rows.insert(QStringLiteral("maintenance_mode"), QJsonDocument::fromJson(row).object());
    // With a session, complete ids and a required 9.0.0 above the running 1.0.0, the layout or a
    // forced update would show if maintenance did not come first.
    rig.config->rows.insert(QStringLiteral("desktop_required_version"), configJson(R"({"windows": "9.0.0"})"));
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("MaintenanceModeScreen"));
    auto* screen = qobject_cast<MaintenanceModeScreen*>(rig.app->currentScreen());
    QCOMPARE(screen->titleText(), QStringLiteral("Under Maintenance"));
    QCOMPARE(screen->messageText(), message);
    // Maintenance stops the version check: no forced update is asked for.
    QVERIFY(!rig.config->requestedKeys.contains(QStringLiteral("desktop_required_version")));
}

// Sends gateway events to one running app in turn: a sign-in without member rows, one with them, a
// change of another kind and a sign-out. The order matters, as each step starts from the state the
// one before left.
void DesktopAppTest::signInEvents()
{
    Rig rig;
    rig.realLoginPage = true;
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("DesktopLoginPage"));

    // An account without member rows stays on the login page, reports nothing, and the page says
    // why: there is no household yet.
    rig.auth->memberRows = false;
    rig.auth->send(DesktopAuthGateway::Change::signedIn);
    // Nothing is to change, so there is no condition to wait for; the pause gives a wrong reaction
    // time to show.
    rig.settle();
    QCOMPARE(rig.screen(), QStringLiteral("DesktopLoginPage"));
    QVERIFY(!rig.recorded->lines.join(u'\n').contains(QStringLiteral("login")));
    auto* login = qobject_cast<DesktopLoginPage*>(rig.app->currentScreen());
    QVERIFY(login && login->errorMessage().has_value());
    QVERIFY(login->errorMessage()->contains(t().auth().noGroupsHint()));
    QVERIFY(login->findChild<QWidget*>(QStringLiteral("errorText"))->isVisible());

    // The login is reported with the method "google", whichever provider the account used.
    rig.auth->memberRows = true;
    rig.auth->send(DesktopAuthGateway::Change::signedIn);
    QTRY_COMPARE(rig.screen(), QStringLiteral("DesktopGroupListPage"));
    QTRY_VERIFY(rig.recorded->lines.contains(QStringLiteral(R"(login {"method":"google"})")));

    rig.auth->send(DesktopAuthGateway::Change::other);
    rig.settle();
    QCOMPARE(int(rig.app->authState()), int(DesktopAuthState::loggedIn));
    rig.auth->send(DesktopAuthGateway::Change::signedOut);
    QTRY_COMPARE(rig.screen(), QStringLiteral("DesktopLoginPage"));
}

// Proves the order of two things within one start: a filter on the whole application catches the
// first paint and looks at the recorded lines at that moment. An app_open found there would mean
// that it was reported before anything was drawn.
void DesktopAppTest::appOpenFollowsTheFirstFrame()
{
    // Notes at the first paint of any widget whether app_open had been reported by then.
    struct FirstPaint : QObject
    {
        const RecordingAnalytics* recorded = nullptr;
        std::optional<bool> reportedBefore;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Asks whether the optional is empty, not what it holds, so later paints cannot
            // overwrite the first answer.
            if (event->type() == QEvent::Paint && !reportedBefore && watched->isWidgetType())
                reportedBefore = recorded->lines.join(u'\n').contains(QStringLiteral("app_open"));
            return false;
        }
    } probe;
    Rig rig;
    rig.realLoginPage = true;
    probe.recorded = rig.recorded.get();
    // Installed before start so that the first paint cannot slip past, and removed below once
    // app_open is in.
    qApp->installEventFilter(&probe);
    rig.start();
    QTRY_VERIFY(rig.recorded->lines.contains(QStringLiteral("app_open {}")));
    qApp->removeEventFilter(&probe);
    QVERIFY(probe.reportedBefore.has_value());
    QVERIFY(!*probe.reportedBefore);
    QCOMPARE(rig.recorded->lines.count(QStringLiteral("app_open {}")), 1);
    // Shown again, the window reports nothing more.
    rig.app->hide();
    rig.app->show();
    rig.settle();
    QCOMPARE(rig.recorded->lines.count(QStringLiteral("app_open {}")), 1);
}

// Goes from the group list into a household and then through a switch. onGroupSelected is called
// directly, standing in for the list page, and the layout is expected at once, without waiting.
void DesktopAppTest::groupChoiceAndSwitch()
{
    Rig rig;
    rig.auth->hasSession = true;
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("DesktopGroupListPage"));

    // The ids are stored as well as passed: the sign-in check that the switch triggers is expected
    // to end as authenticated, and a session without stored ids leads to the group list.
    rig.saveIds(Ids::complete);
    rig.app->onGroupSelected(QStringLiteral("group-1"), QStringLiteral("member-1"));
    QCOMPARE(rig.screen(), QStringLiteral("DesktopLayout"));
    // The reports may arrive later than the screen, so wait for two lines before reading the first
    // and the last. The user id has to come first.
    QTRY_VERIFY(rig.recorded->lines.size() >= 2);
    QCOMPARE(rig.recorded->lines.first(), QStringLiteral("userId member-1"));
    const QString selected = rig.recorded->lines.last();
    QVERIFY2(selected.startsWith(QStringLiteral("group_selected ")) && selected.contains(QStringLiteral(R"("group_id":"group-1")")),
             qPrintable(selected));

    // A switch rebuilds the layout under a new key and checks the sign-in again.
    const QPointer<QWidget> before = rig.app->currentScreen();
    const int checks = rig.auth->checks;
    const int key = rig.app->layoutKey();
    rig.container.set(householdSelectionProvider, QStringLiteral("a note of group-1"));
    rig.container.set(appWideChoiceProvider, QStringLiteral("dark"));
    rig.app->onGroupSwitch();
    QCOMPARE(rig.app->layoutKey(), key + 1);
    // Nothing of the previous household reaches the new layout; app-wide values stay.
    QCOMPARE(rig.container.read(householdSelectionProvider), QString());
    QCOMPARE(rig.container.read(appWideChoiceProvider), QStringLiteral("dark"));
    QVERIFY(rig.app->currentScreen() != before.data());
    QCOMPARE(rig.screen(), QStringLiteral("DesktopLayout"));
    QTRY_COMPARE(rig.auth->checks, checks + 1);
    QCOMPARE(int(rig.app->authState()), int(DesktopAuthState::authenticated));
    // The old layout need not be gone when onGroupSwitch returns. The QPointer turns null once it
    // is destroyed, which shows that replaced layouts do not pile up.
    QTRY_VERIFY(before.isNull());
}

// The gateway's logout is set to fail, yet the click must still lead to the login page with both
// ids gone. One call to the gateway is expected, so a failure is not retried.
void DesktopAppTest::logoutRemovesIdsEvenWhenSignOutFails()
{
    Rig rig;
    rig.auth->hasSession = true;
    rig.auth->failLogout = true;
    rig.saveIds(Ids::complete);
    rig.start();
    QTRY_COMPARE(rig.screen(), QStringLiteral("DesktopLayout"));

    auto* logout = rig.app->currentScreen()->findChild<QAbstractButton*>(QStringLiteral("logoutButton"));
    QVERIFY(logout);
    QTest::mouseClick(logout, Qt::LeftButton);
    QTRY_COMPARE(rig.screen(), QStringLiteral("DesktopLoginPage"));
    QCOMPARE(rig.auth->logouts, 1);
    QCOMPARE(QCoro::waitFor(rig.preferences->loadUserId()), std::nullopt);
    QCOMPARE(QCoro::waitFor(rig.preferences->loadGroupId()), std::nullopt);
}

// An empty latestRow means that no row is inserted at all, which differs from a row whose link is
// empty. An empty opened means that the button must open nothing.
void DesktopAppTest::forcedUpdateDownload_data()
{
    QTest::addColumn<QByteArray>("latestRow");
    QTest::addColumn<QString>("opened");  // empty: nothing opened
    QTest::newRow("https page") << QByteArray(R"({"windows": "2.0.0", "download_url_windows": "https://kivelo.app/download"})")
                                << "https://kivelo.app/download";
    QTest::newRow("empty url") << QByteArray(R"({"windows": "2.0.0", "download_url_windows": ""})") << "";
    QTest::newRow("no latest row") << QByteArray() << "";
    QTest::newRow("file url refused") << QByteArray(R"({"windows": "2.0.0", "download_url_windows": "file:///C:/Windows/System32/calc.exe"})") << "";
    QTest::newRow("plain http refused") << QByteArray(R"({"windows": "2.0.0", "download_url_windows": "http://kivelo.app/download"})") << "";
    QTest::newRow("custom scheme refused") << QByteArray(R"({"windows": "2.0.0", "download_url_windows": "ms-settings:privacy"})") << "";
    // The scheme is right here but there is no host, so looking for https alone would not be
    // enough.
    QTest::newRow("not a url") << QByteArray(R"({"windows": "2.0.0", "download_url_windows": "https://"})") << "";
}

void DesktopAppTest::forcedUpdateDownload()
{
    QFETCH(QByteArray, latestRow);
    QFETCH(QString, opened);
    Rig rig;
    rig.setPolicy(Policy::forced);
    if (!latestRow.isEmpty())
        rig.config->rows.insert(QStringLiteral("desktop_latest_version"), QJsonDocument::fromJson(latestRow).object());
    rig.start();
    QTRY_COMPARE(rig.dialog(), QStringLiteral("ForceUpdateDialog"));
    auto* dialog = qobject_cast<ForceUpdateDialog*>(rig.app->updateDialog());
    QCOMPARE(dialog->versionLine(), QStringLiteral("Latest version: 2.0.0"));

    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    // Two clicks open the page twice, so the button stays usable after the first; with a refused
    // link the count stays at 0.
    QCOMPARE(rig.opener->opened().size(), opened.isEmpty() ? 0 : 2);
    if (!opened.isEmpty())
        QCOMPARE(rig.opener->opened().first(), QUrl(opened));

    // Neither the button, Escape nor a click outside closes it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
    // Called directly as well, since QDialog sends both Escape and a close request through reject.
    dialog->reject();
    rig.settle();
    QVERIFY(rig.app->updateDialog());
    QVERIFY(dialog->isVisible());
    QCOMPARE(rig.screen(), QStringLiteral("LoadingScreen"));
}

// Four answers to the same recommendation, each with its own app and preference file, because a
// version marked in one block could keep the dialog from opening in the next. Escape and a click
// outside leave no mark; the two buttons store one.
void DesktopAppTest::recommendedUpdateAnswers()
{
    // Escape closes the dialog and marks nothing, so the recommendation returns at the next start.
    {
        Rig rig;
        rig.setPolicy(Policy::recommended);
        rig.start();
        QTRY_COMPARE(rig.dialog(), QStringLiteral("RecommendedUpdateDialog"));
        QTest::keyClick(rig.app->updateDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!rig.app->updateDialog());
        QCOMPARE(QCoro::waitFor(rig.preferences->loadRecommendedUpdateShownVersion()), std::nullopt);
    }
    // So does a click outside it.
    freshPreferenceStore();
    {
        Rig rig;
        rig.setPolicy(Policy::recommended);
        rig.start();
        QTRY_COMPARE(rig.dialog(), QStringLiteral("RecommendedUpdateDialog"));
        // The dialog's dimmed layer covers the whole window; a click on it is outside the card.
        QWidget* dialog = rig.app->updateDialog();
        QCOMPARE(dialog->geometry(), rig.app->rect());
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!rig.app->updateDialog());
        QCOMPARE(QCoro::waitFor(rig.preferences->loadRecommendedUpdateShownVersion()), std::nullopt);
    }
    // "Later" closes it and marks the shown version.
    freshPreferenceStore();
    {
        Rig rig;
        rig.setPolicy(Policy::recommended);
        rig.start();
        QTRY_COMPARE(rig.dialog(), QStringLiteral("RecommendedUpdateDialog"));
        auto* dialog = qobject_cast<RecommendedUpdateDialog*>(rig.app->updateDialog());
        QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.app->updateDialog());
        // With no latest row the mark is the recommended 1.5.0. The comparison is repeated,
        // loading the value anew each time, because the mark may be written after the dialog has
        // closed.
        QTRY_COMPARE(QCoro::waitFor(rig.preferences->loadRecommendedUpdateShownVersion()),
                     std::optional<QString>(QStringLiteral("1.5.0")));
        QVERIFY(rig.opener->opened().isEmpty());
    }
    // "Open download page" opens the https page, closes and marks the latest version.
    freshPreferenceStore();
    {
        Rig rig;
        rig.setPolicy(Policy::recommended);
        // The latest 1.6.0 is above the recommended 1.5.0, and both the line shown and the stored
        // mark must take the latest.
        rig.config->rows.insert(QStringLiteral("desktop_latest_version"),
                                configJson(R"({"windows": "1.6.0", "download_url_windows": "https://kivelo.app/dl"})"));
        rig.start();
        QTRY_COMPARE(rig.dialog(), QStringLiteral("RecommendedUpdateDialog"));
        auto* dialog = qobject_cast<RecommendedUpdateDialog*>(rig.app->updateDialog());
        QCOMPARE(dialog->versionLine(), QStringLiteral("Latest version: 1.6.0"));
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.app->updateDialog());
        QCOMPARE(rig.opener->opened(), (QList<QUrl>{QUrl(QStringLiteral("https://kivelo.app/dl"))}));
        QTRY_COMPARE(QCoro::waitFor(rig.preferences->loadRecommendedUpdateShownVersion()),
                     std::optional<QString>(QStringLiteral("1.6.0")));
    }
}

void DesktopAppTest::upToDateDialog()
{
    // The version is shown as given, never as markup.
    UpToDateDialog dialog(QStringLiteral("1.3.2<br>"));
    QCOMPARE(dialog.title(), QStringLiteral("You're up to date"));
    QCOMPARE(dialog.message(), QStringLiteral("Your app is up to date."));
    QCOMPARE(dialog.versionLine(), QStringLiteral("Current version: 1.3.2<br>"));
    // By default a Qt label guesses the format and could render the tag in the version as a line
    // break; plain text on each label rules that out.
    const auto labels = dialog.findChildren<QLabel*>();
    for (const QLabel* label : labels)
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
}

// Uses a real script as the downloaded file: if it were run it would create the marker file, so a
// missing marker shows that it was not. The installer hands path and version to the callback,
// which opens the dialog.
void DesktopAppTest::keptUpdateIsShownNeverRun()
{
#ifdef Q_OS_WIN
    QSKIP("Windows runs the verified installer");
#else
    // A verified update on this system stays where it was saved: it is never run, and the user
    // is told where it is, the feed's version shown as given.
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString file = dir.filePath(QStringLiteral("kivelo-setup.sh"));
    QFile script(file);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    script.close();
    // Made executable so that an attempt to run it would succeed and leave the marker; otherwise
    // the test could pass for the wrong reason.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    QWidget window;
    window.resize(800, 600);
    window.show();
    QPointer<UpdateSavedDialog> dialog;
    // The callback holds dialog and window by reference, so the installer is declared after both
    // and destroyed before them.
    SystemUpdateInstaller installer([&](const QString& saved, const QString& version) {
        dialog = new UpdateSavedDialog(saved, version, &window);
        // open returns at once, whereas exec would hold the callback and the test until the dialog
        // was closed.
        dialog->open();
    });
    installer.install(file, QStringLiteral("2.0.0<b>"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog, 10000);
    QTest::qWait(200); // nothing may follow: no run of the saved file within this time
    QVERIFY(!QFile::exists(marker));
    QVERIFY(QFile::exists(file));
    QVERIFY(dialog->message().contains(QDir::toNativeSeparators(file)));
    QCOMPARE(dialog->versionLine(), QStringLiteral("Latest version: 2.0.0<b>"));
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog || !dialog->isVisible());
#endif
}

void DesktopAppTest::mainWindowPreparation()
{
    // A window the platform brought back maximised comes up normal-sized, centred, frameless.
    QWidget window;
    window.setWindowState(Qt::WindowMaximized);
    MainWindowController controller(&window);
    controller.prepare();
    controller.showAndFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.isMaximized());
    QCOMPARE(window.size(), QSize(1200, 800));
    QCOMPARE(window.minimumSize(), QSize(900, 600));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window.windowTitle(), QStringLiteral("kivelo Desktop"));
    const QRect available = MainWindowController::availableAreaUnderPointer();
    // Within the few pixels a platform may add around a frameless window.
    QVERIFY((window.geometry().center() - available.center()).manhattanLength() <= 4);

    window.resize(400, 300);
    QCOMPARE(window.size(), QSize(900, 600));
    controller.maximize();
    QTRY_VERIFY(controller.isMaximized());
    controller.unmaximize();
    QTRY_VERIFY(!controller.isMaximized());

    // The title bars' maximise button: on and off again, back to the size it had.
    window.setGeometry(QRect(available.topLeft() + QPoint(30, 40), QSize(1000, 700)));
    MainWindowController::toggleMaximized(&window);
    QTRY_VERIFY(MainWindowController::isWindowMaximized(&window));
    QTest::qWait(200); // past the check for a window manager that ignored the request
    // Checks the real width too, since the state alone does not prove that the window grew. Four
    // pixels are left as tolerance.
    QVERIFY(window.width() >= available.width() - 4);
    MainWindowController::toggleMaximized(&window);
    QTRY_VERIFY(!MainWindowController::isWindowMaximized(&window));
    // 1000 x 700 differs from both the 1200 x 800 default and the 900 x 600 minimum, so only a
    // true restore can give this size.
    QTRY_COMPARE(window.size(), QSize(1000, 700));

    // The next start comes up at 1200 x 800 centred again, whatever size and place this one had.
    window.close();
    QWidget next;
    MainWindowController nextController(&next);
    nextController.prepare();
    QCOMPARE(next.size(), QSize(1200, 800));
    QCOMPARE(next.pos(), MainWindowController::centredPosition(QSize(1200, 800), available));
    QVERIFY(!next.isMaximized());

    // A worked example in an area that does not start at 0, 0: x is 1920 + (2560 - 1200) / 2 =
    // 2600 and y is 40 + (1400 - 800) / 2 = 340. Leaving out the area's origin would give 680,
    // 300.
    QCOMPARE(MainWindowController::centredPosition(QSize(1200, 800), QRect(1920, 40, 2560, 1400)), QPoint(2600, 340));
}

void DesktopAppTest::screenshots()
{
    {
        Rig rig;
        rig.config->rows.insert(QStringLiteral("maintenance_mode"),
                                configJson(R"({"enabled": true, "message": "We are upgrading the servers. Back at 06:00 JST."})"));
        rig.start();
        QTRY_COMPARE(rig.screen(), QStringLiteral("MaintenanceModeScreen"));
        QVERIFY(saveScreenshot(rig.app.get(), QStringLiteral("app_shell_maintenance_screen")));
    }
    {
        Rig rig;
        rig.setPolicy(Policy::forced);
        rig.config->rows.insert(QStringLiteral("desktop_latest_version"),
                                configJson(R"({"windows": "2.0.0", "download_url_windows": "https://kivelo.app/download"})"));
        rig.start();
        // The loading screen before the dialog opens over it, then both.
        QCOMPARE(rig.screen(), QStringLiteral("LoadingScreen"));
        // There is no wait before this line: the dialog opens only after a turn of the event loop,
        // so the loading screen is still uncovered here.
        QVERIFY(saveScreenshot(rig.app.get(), QStringLiteral("app_shell_loading_screen")));
        QTRY_COMPARE(rig.dialog(), QStringLiteral("ForceUpdateDialog"));
        rig.settle();
        QVERIFY(saveScreenshot(rig.app.get(), QStringLiteral("app_shell_force_update_dialog")));
        QVERIFY(saveScreenshot(rig.app.get(), QStringLiteral("app_shell_loading_screen_under_force_update")));
    }
}

QTEST_MAIN(DesktopAppTest)
#include "desktop_app_test.moc"
