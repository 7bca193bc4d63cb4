#pragma once

#include "data/preferences_service.h"
#include "model/core/account/group.h"
#include "reactive/widget_ref.h"
#include "state/navigation_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivelo {

class DesktopSidebar;
class ProviderContainer;
class SettingsDialog;
class TitleBar;

// The main window once a member has signed in and chosen a group: the title bar across the top
// and below it the sidebar, a 1 px divider and the current page. It owns which page is shown
// (only that page exists), the group the title bar and sidebar name, and the sidebar's order.
class DesktopLayout : public QWidget {
  Q_OBJECT

 public:
  // What the layout reaches outside itself. Empty members get the real thing (saved group,
  // analytics, placeholder pages, the group switcher); tests replace what they need.
  struct Services {
    // The saved current group (default: GroupDataSource over a PreferencesService).
    std::function<QCoro::Task<std::optional<Group>>()> loadGroup;
    // The screen view of every page shown (default: analytics' setScreenName, not awaited).
    std::function<void(const QString& screenName)> reportScreenView;
    // Builds a page (default: a placeholder naming it). `layout` is for pages that navigate.
    std::function<QWidget*(DesktopPage page, DesktopLayout* layout)> buildPage;
    // Selects a note on the note page (the note feature's selected-note state; default:
    // nothing).
    std::function<void(const QString& noteId)> selectNote;
    // Opens the group switcher as a modal dialog over `parent` with the current group; the
    // switcher calls `onSwitched` after it has saved the new group and `onLogout` for its
    // logout, each after closing the switcher (default: DesktopGroupSwitcher).
    std::function<void(QWidget* parent, const std::optional<Group>& group, std::function<void()> onSwitched,
                       std::function<void()> onLogout)>
        showGroupSwitcher;
    // Adjusts every settings dialog the layout opens (tests replace its services).
    std::function<void(SettingsDialog* dialog)> prepareSettings;
  };

  DesktopLayout(ProviderContainer& container, std::function<void()> onLogout,
                std::function<void()> onGroupSwitch, Services services = {}, QWidget* parent = nullptr);
  ~DesktopLayout() override;

  DesktopPage currentPage() const { return _currentPage; }
  std::optional<Group> currentGroup() const { return _currentGroup; }
  QList<DesktopPage> pageOrder() const { return _pageOrder; }
  QWidget* currentPageWidget() const { return _pageWidget; }
  DesktopSidebar* sidebar() const { return _sidebar; }
  TitleBar* titleBar() const { return _titleBar; }

  // Shows the page and reports it; selecting the page already shown keeps it and reports again.
  // A page holding unsaved input is asked first (see PageLeaveGuard); if the member stays, nothing
  // changes.
  void onPageSelected(DesktopPage page);
  // Whether the current page may go: true at once when it holds no unsaved input, else the page's
  // own question decides.
  QCoro::Task<bool> mayLeavePage();
  // Takes the order at once, then stores its names. A failed write keeps the order for this run.
  QCoro::Task<void> savePageOrder(QList<DesktopPage> order);
  void showSettings();
  void showGroupSwitcher();

  // The order and group loads of the start (for tests that wait for them).
  QCoro::Task<void> loadCurrentGroup();
  QCoro::Task<void> loadPageOrder();

 signals:
  // The current page widget was replaced.
  void pageChanged(DesktopPage page);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QCoro::Task<void> runLoadCurrentGroup(QPointer<DesktopLayout> self, Services services);
  static QCoro::Task<void> runLoadPageOrder(QPointer<DesktopLayout> self, PreferencesService preferences);
  static QCoro::Task<void> runGroupSwitched(QPointer<DesktopLayout> self);
  static QCoro::Task<bool> runMayLeavePage(QPointer<DesktopLayout> self);
  static QCoro::Task<void> runLeaveThen(QPointer<DesktopLayout> self, std::function<void()> action);
  // Runs `action` once the current page may go (at once when nothing is unsaved).
  void leaveThen(std::function<void()> action);
  bool pageHasUnsavedInput() const;
  void openGroupSwitcher();
  void logScreenView(DesktopPage page);
  void setupNavigationListener();
  void showPage(DesktopPage page);
  void applyPageOrder(const QList<DesktopPage>& order);

  WidgetRef _ref;
  std::function<void()> _onLogout;
  std::function<void()> _onGroupSwitch;
  Services _services;
  PreferencesService _preferencesService;

  DesktopPage _currentPage = DesktopPage::dashboard;
  std::optional<Group> _currentGroup;
  QList<DesktopPage> _pageOrder;

  TitleBar* _titleBar;
  DesktopSidebar* _sidebar;
  QWidget* _pageArea;
  QWidget* _pageWidget = nullptr;
  bool _started = false;
  bool _askingToLeave = false;  // a leave question is open: further requests wait for it
  bool _closeAgreed = false;    // the member agreed to close the window with unsaved input
};

}  // namespace kivelo
