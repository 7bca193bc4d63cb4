#include "app/desktop_app.h"

#include "analytics/analytics_manager.h"
#include "analytics/analytics_providers.h"
#include "app/desktop_auth_gateway.h"
#include "app/loading_screen.h"
#include "app/maintenance_mode_screen.h"
#include "data/app_config_data_source.h"
#include "data/preferences_service.h"
#include "data/version_check_manager.h"
#include "design_system/material_icon.h"
#include "foundation/core/exception.h"
#include "i18n/translation_provider.h"
#include "platform/url_opener.h"
#include "reactive/launch.h"
#include "reactive/provider_container.h"
#include "ui/auth/desktop_login_page.h"
#include "ui/components/first_use_warm_up.h"
#include "ui/update/download_url.h"
#include "ui/update/force_update_dialog.h"
#include "ui/update/recommended_update_dialog.h"

#include <QPushButton>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcDesktopApp, "kivelo.app")
const QString kWhat = QStringLiteral("DesktopApp");
}  // namespace

DesktopApp::DesktopApp(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , _deps(std::move(dependencies))
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("DesktopApp"));
    setWindowTitle(QStringLiteral("kivelo Desktop"));
    // Before any screen lays out text: adding the font later would reload every font in use.
    MaterialIcon::registerFont();
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    if (!_deps.preferences)
        _deps.preferences = std::make_shared<PreferencesService>();
    if (!_deps.versionCheckManager)
        _deps.versionCheckManager =
            std::make_shared<VersionCheckManager>(std::make_shared<AppConfigDataSource>(), _deps.preferences);
    rebuild();
    if (TranslationProvider* translations = TranslationProvider::instance()) {
        // The maintenance screen reads its texts when built: build it again in the new locale.
        connect(translations, &TranslationProvider::translationsChanged, this, [this] {
            if (_shown == Screen::maintenance) {
                _shown = Screen::none;
                rebuild();
            }
        });
    }

    // The three start-up checks run side by side; none waits for another.
    launch(checkMaintenanceAndVersion(), kWhat);
    launch(checkAuthState(), kWhat);
    listenToAuthChanges();
}

DesktopApp::~DesktopApp()
{
    delete _updateDialog;
}

std::shared_ptr<AnalyticsManager> DesktopApp::analytics()
{
    if (_deps.analytics)
        return _deps.analytics;
    if (_deps.container != nullptr)
        return _deps.container->read(analyticsManagerProvider);
    return nullptr;
}

void DesktopApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_appOpenLogged)
        return;
    // The report goes out once the first frame is drawn: a timer started here would run before
    // it, and the report's network set-up would hold the frame up. The window draws its first
    // frame while it handles its first expose; the report follows that.
    QWindow* handle = window()->windowHandle();
    if (handle != nullptr && !handle->isExposed()) {
        handle->installEventFilter(this);
        return;
    }
    _appOpenLogged = true;
    QTimer::singleShot(0, this, &DesktopApp::afterFirstFrame);
}

bool DesktopApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && !_appOpenLogged) {
        auto* handle = qobject_cast<QWindow*>(watched);
        if (handle != nullptr && handle->isExposed()) {
            handle->removeEventFilter(this);
            _appOpenLogged = true;
            QTimer::singleShot(0, this, &DesktopApp::afterFirstFrame);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopApp::afterFirstFrame()
{
    logAppOpen();
    // What the first page would otherwise pay (the type family's weights, the date patterns), in
    // short steps while the member reads the first screen.
    FirstUseWarmUp::runInTurns(this);
}

void DesktopApp::logAppOpen()
{
    if (auto manager = analytics())
        launch(manager->logAppOpen(), kWhat);
}

QCoro::Task<void> DesktopApp::checkAuthState()
{
    QPointer<DesktopApp> self(this);
    auto auth = _deps.auth;
    DesktopAuthState state = DesktopAuthState::notLoggedIn;
    if (auth) {
        try {
            state = co_await auth->checkAuthState();
        } catch (const std::exception& error) {
            qCWarning(lcDesktopApp).noquote() << "Sign-in check failed:" << Exception::textOf(error);
            state = DesktopAuthState::notLoggedIn;
        }
    }
    if (!self)
        co_return;
    _authState = state;
    rebuild();
}

void DesktopApp::listenToAuthChanges()
{
    if (!_deps.auth)
        return;
    _deps.auth->onChange(this, [this](DesktopAuthGateway::Change change) {
        switch (change) {
        case DesktopAuthGateway::Change::signedIn:
            launch(handleSignedIn(), kWhat);
            break;
        case DesktopAuthGateway::Change::signedOut:
            _authState = DesktopAuthState::notLoggedIn;
            rebuild();
            break;
        case DesktopAuthGateway::Change::other:
            break;
        }
    });
}

QCoro::Task<void> DesktopApp::handleSignedIn()
{
    QPointer<DesktopApp> self(this);
    auto auth = _deps.auth;
    bool hasRows = false;
    try {
        hasRows = co_await auth->hasMemberRows();
    } catch (const std::exception& error) {
        qCWarning(lcDesktopApp).noquote() << "Reading the member rows failed:" << Exception::textOf(error);
    }
    if (!self)
        co_return;
    onLoginSuccess(hasRows);
}

void DesktopApp::onLoginSuccess(bool hasMemberRows)
{
    if (!hasMemberRows) {
        // The account is signed in but in no household: the login page stays, and says why.
        if (auto* login = qobject_cast<DesktopLoginPage*>(_screen.data()))
            login->showNoHousehold();
        return;
    }
    if (auto manager = analytics())
        launch(manager->logLogin(), kWhat);
    _authState = DesktopAuthState::loggedIn;
    rebuild();
}

void DesktopApp::onGroupSelected(const QString& groupId, const QString& memberId)
{
    if (auto manager = analytics()) {
        launch(manager->setUserId(memberId), kWhat);
        manager->setGroupId(groupId);
        launch(manager->logGroupSelected(groupId), kWhat);
    }
    _authState = DesktopAuthState::authenticated;
    forgetHousehold();
    rebuild();
}

void DesktopApp::onGroupSwitch()
{
    forgetHousehold();
    ++_layoutKey;
    rebuild();
    launch(checkAuthState(), kWhat);
}

QCoro::Task<void> DesktopApp::onLogout()
{
    QPointer<DesktopApp> self(this);
    auto auth = _deps.auth;
    auto preferences = _deps.preferences;
    // The saved ids go even when the sign-out fails (offline, say): otherwise the next account to
    // sign in on this machine would open the previous account's group.
    try {
        if (auth)
            co_await auth->logout();
    } catch (const std::exception& error) {
        qCWarning(lcDesktopApp).noquote() << "Sign-out failed:" << Exception::textOf(error);
    }
    try {
        co_await preferences->logoutGroup();
    } catch (const std::exception& error) {
        qCWarning(lcDesktopApp).noquote() << "Removing the saved ids failed:" << Exception::textOf(error);
    }
    if (!self)
        co_return;
    _authState = DesktopAuthState::notLoggedIn;
    forgetHousehold();
    rebuild();
}

void DesktopApp::forgetHousehold()
{
    // Selections, lists and pending reads of the previous household must not reach the next
    // screen (nor a write aimed at the wrong household).
    if (_deps.container != nullptr)
        _deps.container->forgetHouseholdValues();
}

QCoro::Task<void> DesktopApp::checkMaintenanceAndVersion()
{
    QPointer<DesktopApp> self(this);
    auto manager = _deps.versionCheckManager;
    MaintenanceModeInfo maintenance;
    try {
        maintenance = co_await manager->checkMaintenanceMode();
    } catch (const std::exception& error) {
        // Whatever went wrong, the version check below still runs.
        qCWarning(lcDesktopApp).noquote() << "Maintenance check failed:" << Exception::textOf(error);
    }
    if (!self)
        co_return;
    if (maintenance.isMaintenanceMode) {
        _isMaintenanceMode = true;
        _maintenanceMessage = maintenance.message;
        rebuild();
        co_return;
    }
    const VersionCheckInfo info = co_await manager->checkVersion();
    if (info.result == VersionCheckResult::upToDate || !self)
        co_return;
    _versionCheckInfo = info;
    rebuild();
    showUpdateDialogIfNeeded(info);
}

void DesktopApp::showUpdateDialogIfNeeded(VersionCheckInfo info)
{
    // After the next frame, over whatever screen is shown then.
    QTimer::singleShot(0, this, [this, info] { openUpdateDialog(info); });
}

void DesktopApp::openUpdateDialog(VersionCheckInfo info)
{
    const QString version = info.version.value_or(QString());
    UpdateDialog* dialog = nullptr;
    if (info.result == VersionCheckResult::forceUpdate) {
        dialog = new ForceUpdateDialog(version, info.downloadUrl, _deps.urlOpener, this);
    } else if (info.result == VersionCheckResult::recommendedUpdate) {
        auto manager = _deps.versionCheckManager;
        auto urlOpener = _deps.urlOpener;
        auto markShown = [manager, version = info.version] {
            if (version)
                launch(manager->markRecommendedUpdateShown(*version), kWhat);
        };
        auto* recommended = new RecommendedUpdateDialog(version, {}, {}, this);
        QPointer<RecommendedUpdateDialog> guard(recommended);
        QObject::connect(recommended->laterButton(), &QAbstractButton::clicked, recommended, [guard, markShown] {
            if (guard)
                guard->accept();
            markShown();
        });
        QObject::connect(recommended->updateButton(), &QAbstractButton::clicked, recommended,
                         [guard, markShown, urlOpener, url = info.downloadUrl] {
                             if (const auto parsed = DownloadUrl::parse(url); parsed && urlOpener) {
                                 try {
                                     urlOpener->openUrl(*parsed);
                                 } catch (const std::exception&) {
                                     // Nothing could open the page; the dialog closes as it would have.
                                 }
                             }
                             if (guard)
                                 guard->accept();
                             markShown();
                         });
        dialog = recommended;
    } else {
        return;
    }
    _updateDialog = dialog;
    dialog->open();
}

DesktopApp::Screen DesktopApp::chooseScreen() const
{
    if (_isMaintenanceMode)
        return Screen::maintenance;
    if (_versionCheckInfo && _versionCheckInfo->result == VersionCheckResult::forceUpdate)
        return Screen::loading;
    switch (_authState) {
    case DesktopAuthState::checking:
        return Screen::loading;
    case DesktopAuthState::notLoggedIn:
        return Screen::login;
    case DesktopAuthState::loggedIn:
        return Screen::groupList;
    case DesktopAuthState::authenticated:
        return Screen::layout;
    }
    return Screen::loading;
}

QWidget* DesktopApp::buildScreen(Screen screen)
{
    const DesktopScreens& screens = _deps.screens;
    auto onLogout = [self = QPointer<DesktopApp>(this)] {
        if (self)
            launch(self->onLogout(), kWhat);
    };
    switch (screen) {
    case Screen::maintenance:
        return new MaintenanceModeScreen(_maintenanceMessage, this);
    case Screen::none:
    case Screen::loading:
        return new LoadingScreen(this);
    case Screen::login:
        return screens.loginPage(this);
    case Screen::groupList:
        return screens.groupListPage(
            [self = QPointer<DesktopApp>(this)](QString groupId, QString memberId) {
                if (self)
                    self->onGroupSelected(groupId, memberId);
            },
            onLogout, this);
    case Screen::layout:
        return screens.desktopLayout(onLogout,
                                     [self = QPointer<DesktopApp>(this)] {
                                         if (self)
                                             self->onGroupSwitch();
                                     },
                                     this);
    }
    return new LoadingScreen(this);
}

void DesktopApp::rebuild()
{
    const Screen wanted = chooseScreen();
    if (wanted == _shown && _screen && (wanted != Screen::layout || _shownLayoutKey == _layoutKey))
        return;
    QWidget* next = buildScreen(wanted);
    if (_screen) {
        // The old screen may be the sender of the signal that led here: it goes once control
        // has returned to the event loop.
        QWidget* old = _screen;
        _layout->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    _screen = next;
    _shown = wanted;
    _shownLayoutKey = _layoutKey;
    _layout->addWidget(next);
    next->show();
    emit screenChanged();
}

}  // namespace kivelo
