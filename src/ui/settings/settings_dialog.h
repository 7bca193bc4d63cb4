#pragma once

#include "reactive/widget_ref.h"
#include "state/navigation_state.h"
#include "state/theme_mode_notifier.h"
#include "widgets/dialog_frame.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

namespace kivelo {

class ProviderContainer;

// The client's settings: members, sidebar order, theme mode, a manual update check, the contact
// form and logout. Sub-dialogs open above it.
class SettingsDialog : public DialogFrame {
  Q_OBJECT

 public:
  // What the dialog reaches in other features. It starts with the real ones (release feed,
  // update dialogs, native updater, member list); tests replace them with setServices(). A tap
  // on a row whose service is empty does nothing.
  struct Services {
    // The running client's version text (default: the application's version).
    std::function<QString()> appVersion;
    // The newest Windows version of the release feed, or nothing.
    std::function<QCoro::Task<std::optional<QString>>()> fetchLatestVersion;
    // The two answers of the update check, opened over `parent` without waiting.
    std::function<void(QWidget* parent, const QString& runningVersion)> showUpToDate;
    std::function<void(QWidget* parent, const QString& latestVersion)> showRecommendedUpdate;
    // Whether this build can install an update (none: it can); when it cannot, a newer version
    // is answered with `showUpdateNotVerifiable` instead of an offer to download.
    std::function<bool()> canInstallUpdates;
    std::function<void(QWidget* parent, const QString& latestVersion)> showUpdateNotVerifiable;
    std::function<void(QWidget* parent)> openMemberList;
  };

  SettingsDialog(ProviderContainer& container, std::function<void()> onLogout, QList<DesktopPage> pageOrder,
                 std::function<void(QList<DesktopPage>)> onOrderChanged, QWidget* parent = nullptr);

  const Services& services() const { return _services; }
  void setServices(Services services);

  QString appVersion() const { return _appVersion; }
  bool isChecking() const { return _checking; }
  // A check needs the running version: without it every feed version would look newer.
  bool canCheckForUpdates() const;

  static QString themeModeLabel(ThemeMode mode);
  static QString themeModeIcon(ThemeMode mode);

  QCoro::Task<void> checkForUpdates();

 private:
  static QCoro::Task<void> runCheck(QPointer<SettingsDialog> self, Services services, QString version);
  void openSidebarOrder();
  void openContact();
  void rebuildThemeButtons(ThemeMode mode);
  void refreshUpdateRow();

  WidgetRef _ref;
  std::function<void()> _onLogout;
  QList<DesktopPage> _pageOrder;
  std::function<void(QList<DesktopPage>)> _onOrderChanged;
  Services _services;
  QString _appVersion;
  bool _checking = false;

  QWidget* _updateRow = nullptr;
  QList<QWidget*> _themeButtons;
};

}  // namespace kivelo
