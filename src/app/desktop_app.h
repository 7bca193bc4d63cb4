#pragma once

#include "ui/auth/desktop_auth_state.h"
#include "app/desktop_screens.h"
#include "data/version_check_info.h"
#include "ui/update/update_dialog.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace kivelo {

class AnalyticsManager;
class DesktopAuthGateway;
class PreferencesService;
class ProviderContainer;
class UrlOpener;
class VersionCheckManager;

// The root of the window: decides for the whole run which screen fills it. A maintenance report
// wins over everything; a forced update keeps the loading screen under its dialog; otherwise the
// sign-in state picks loading, login, group list or the desktop layout. The maintenance and
// version checks and the sign-in check run side by side from the start; whichever answers last
// decides.
class DesktopApp : public QWidget
{
    Q_OBJECT

public:
    struct Dependencies
    {
        // Holds analyticsManagerProvider; needed unless `analytics` is given.
        ProviderContainer* container = nullptr;
        std::shared_ptr<DesktopAuthGateway> auth;
        std::shared_ptr<PreferencesService> preferences;
        // Built over a new AppConfigDataSource and `preferences` when not given.
        std::shared_ptr<VersionCheckManager> versionCheckManager;
        std::shared_ptr<UrlOpener> urlOpener;
        std::shared_ptr<AnalyticsManager> analytics;
        DesktopScreens screens = DesktopScreens::placeholders();
    };

    explicit DesktopApp(Dependencies dependencies, QWidget* parent = nullptr);
    ~DesktopApp() override;

    DesktopAuthState authState() const { return _authState; }
    bool isMaintenanceMode() const { return _isMaintenanceMode; }
    std::optional<VersionCheckInfo> versionCheckInfo() const { return _versionCheckInfo; }
    QWidget* currentScreen() const { return _screen; }
    UpdateDialog* updateDialog() const { return _updateDialog; }
    int layoutKey() const { return _layoutKey; }

    // Called by the group list page after it saved the group id and the member id.
    void onGroupSelected(const QString& groupId, const QString& memberId);
    // Called by the desktop layout after the group switcher saved the new ids.
    void onGroupSwitch();
    // Signs out, removes the saved ids (also when the sign-out failed) and shows the login page.
    QCoro::Task<void> onLogout();

signals:
    // After every change of the shown screen.
    void screenChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Drops every value of the household shown (see ProviderContainer::forgetHouseholdValues).
    void forgetHousehold();
    enum class Screen { none, maintenance, loading, login, groupList, layout };

    QCoro::Task<void> checkAuthState();
    void listenToAuthChanges();
    QCoro::Task<void> handleSignedIn();
    void onLoginSuccess(bool hasMemberRows);
    QCoro::Task<void> checkMaintenanceAndVersion();
    void showUpdateDialogIfNeeded(VersionCheckInfo info);
    void openUpdateDialog(VersionCheckInfo info);
    void afterFirstFrame();
    void logAppOpen();
    std::shared_ptr<AnalyticsManager> analytics();

    Screen chooseScreen() const;
    void rebuild();
    QWidget* buildScreen(Screen screen);

    Dependencies _deps;
    DesktopAuthState _authState = DesktopAuthState::checking;
    bool _isMaintenanceMode = false;
    std::optional<QString> _maintenanceMessage;
    std::optional<VersionCheckInfo> _versionCheckInfo;
    int _layoutKey = 0;

    QVBoxLayout* _layout;
    QPointer<QWidget> _screen;
    Screen _shown = Screen::none;
    int _shownLayoutKey = -1;
    QPointer<UpdateDialog> _updateDialog;
    bool _appOpenLogged = false;
};

}  // namespace kivelo
