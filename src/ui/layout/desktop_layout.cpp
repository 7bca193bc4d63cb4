#include "ui/layout/desktop_layout.h"

#include "analytics/analytics_providers.h"
#include "data/group_data_source.h"
#include "design_system/app_theme.h"
#include "reactive/launch.h"
#include "reactive/provider_container.h"
#include "ui/layout/desktop_group_switcher.h"
#include "ui/layout/page_leave_guard.h"
#include "ui/layout/page_order.h"
#include "ui/layout/page_placeholder.h"
#include "ui/layout/sidebar.h"
#include "ui/layout/title_bar.h"
#include "ui/settings/settings_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace kivelo {

namespace {

// The 1 px line between the sidebar and the page, in the theme's divider colour.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("layoutDivider"));
    setFixedWidth(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), palette().color(QPalette::Mid)); }
};

QCoro::Task<std::optional<Group>> loadSavedGroup() {
  GroupDataSource source{PreferencesService{}};
  co_return co_await source.getGroup();
}

}  // namespace

DesktopLayout::DesktopLayout(ProviderContainer& container, std::function<void()> onLogout,
                             std::function<void()> onGroupSwitch, Services services, QWidget* parent)
    : QWidget(parent),
      _ref(container, this),
      _onLogout(std::move(onLogout)),
      _onGroupSwitch(std::move(onGroupSwitch)),
      _services(std::move(services)),
      _pageOrder(allDesktopPages()) {
  setObjectName(QStringLiteral("desktopLayout"));
  if (!_services.loadGroup) _services.loadGroup = &loadSavedGroup;
  if (!_services.reportScreenView) {
    // Analytics sends and logs on its own; the layout never waits for it.
    _services.reportScreenView = [this](const QString& name) {
      const std::shared_ptr<AnalyticsManager> analytics = _ref.read(analyticsManagerProvider);
      if (analytics) launch(analytics->setScreenName(name), QStringLiteral("DesktopLayout"));
    };
  }
  if (!_services.showGroupSwitcher) {
    _services.showGroupSwitcher = [](QWidget* parent, const std::optional<Group>& group,
                                     std::function<void()> onSwitched, std::function<void()> onLogout) {
      // Each callback closes the switcher before it hands over to the layout.
      auto holder = std::make_shared<QPointer<DesktopGroupSwitcher>>();
      auto* dialog = new DesktopGroupSwitcher(
          group,
          [holder, onSwitched](const Group&, const QString&) {
            if (*holder) (*holder)->accept();
            onSwitched();
          },
          [holder, onLogout] {
            if (*holder) (*holder)->accept();
            onLogout();
          },
          parent);
      *holder = dialog;
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->open();
    };
  }
  if (!_services.buildPage) {
    _services.buildPage = [](DesktopPage page, DesktopLayout*) -> QWidget* {
      return new PagePlaceholder(page);
    };
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _titleBar = new TitleBar([this] { showGroupSwitcher(); }, this);
  column->addWidget(_titleBar);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _sidebar = new DesktopSidebar({.onPageSelected = [this](DesktopPage page) { onPageSelected(page); },
                                 .onGroupTap = [this] { showGroupSwitcher(); },
                                 .onSettingsTap = [this] { showSettings(); }},
                                this);
  row->addWidget(_sidebar);
  row->addWidget(new Divider(this));
  _pageArea = new QWidget(this);
  _pageArea->setObjectName(QStringLiteral("pageArea"));
  auto* pageBox = new QVBoxLayout(_pageArea);
  pageBox->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_pageArea, 1);
  column->addLayout(row, 1);

  showPage(_currentPage);
  launch(loadCurrentGroup(), QStringLiteral("DesktopLayout"));
  launch(loadPageOrder(), QStringLiteral("DesktopLayout"));
  connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

DesktopLayout::~DesktopLayout() = default;

void DesktopLayout::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  window()->installEventFilter(this);  // a close asks the page first
  if (_started) return;
  _started = true;
  // After the first frame: report the page shown, then start answering navigation requests.
  QTimer::singleShot(0, this, [this] {
    logScreenView(_currentPage);
    setupNavigationListener();
  });
}

void DesktopLayout::paintEvent(QPaintEvent*) {
  // The frameless window is translucent: the layout is the page scaffold under every page, in the
  // theme's surface colour.
  QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}

bool DesktopLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window() && event->type() == QEvent::Close && !_closeAgreed && pageHasUnsavedInput()) {
    // Closing would drop what the page holds: ask, and close again only if the member agrees.
    event->ignore();
    QPointer<DesktopLayout> self(this);
    leaveThen([self] {
      if (!self) return;
      self->_closeAgreed = true;
      self->window()->close();
    });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool DesktopLayout::pageHasUnsavedInput() const {
  const auto* guard = dynamic_cast<const PageLeaveGuard*>(_pageWidget);
  return guard != nullptr && guard->hasUnsavedInput();
}

QCoro::Task<bool> DesktopLayout::mayLeavePage() { return runMayLeavePage(this); }

QCoro::Task<bool> DesktopLayout::runMayLeavePage(QPointer<DesktopLayout> self) {
  if (!self || self->_askingToLeave) co_return false;
  auto* guard = dynamic_cast<PageLeaveGuard*>(self->_pageWidget);
  if (guard == nullptr || !guard->hasUnsavedInput()) co_return true;
  const QPointer<QWidget> page(self->_pageWidget);
  self->_askingToLeave = true;
  const bool yes = co_await guard->confirmLeave();
  if (!self) co_return false;
  self->_askingToLeave = false;
  // The page asked is still the one shown (nothing else replaced it meanwhile).
  co_return yes && page == self->_pageWidget;
}

void DesktopLayout::leaveThen(std::function<void()> action) {
  if (!_askingToLeave && !pageHasUnsavedInput()) {
    action();
    return;
  }
  launch(runLeaveThen(this, std::move(action)), QStringLiteral("DesktopLayout"));
}

QCoro::Task<void> DesktopLayout::runLeaveThen(QPointer<DesktopLayout> self, std::function<void()> action) {
  const bool yes = co_await runMayLeavePage(self);
  if (self && yes) action();
}

void DesktopLayout::onPageSelected(DesktopPage page) {
  if (page == _currentPage) {
    logScreenView(page);
    return;
  }
  // The sidebar shows the page still current until the page has agreed to go.
  _sidebar->setCurrentPage(_currentPage);
  QPointer<DesktopLayout> self(this);
  leaveThen([self, page] {
    if (!self) return;
    self->showPage(page);
    self->logScreenView(page);
  });
}

void DesktopLayout::showPage(DesktopPage page) {
  _currentPage = page;
  _sidebar->setCurrentPage(page);
  QWidget* next = _services.buildPage(page, this);
  if (_pageWidget) {
    _pageArea->layout()->removeWidget(_pageWidget);
    delete _pageWidget;  // leaving a page drops its screen-local state
  }
  _pageWidget = next;
  _pageWidget->setParent(_pageArea);
  _pageArea->layout()->addWidget(_pageWidget);
  _pageWidget->show();
  // A read that failed while the member was elsewhere (or on the page before, which may share its
  // values with this one) is read again now that the member looks: a failure is never kept as the
  // page's answer for the rest of the session.
  _ref.container().readFailedAgain();
  emit pageChanged(page);
}

void DesktopLayout::logScreenView(DesktopPage page) {
  if (_services.reportScreenView) _services.reportScreenView(desktopPageName(page));
}

void DesktopLayout::setupNavigationListener() {
  _ref.watch(navigationRequestProvider, [this](const std::optional<DesktopPage>& request) {
    if (!request) return;
    const DesktopPage page = *request;
    onPageSelected(page);
    QTimer::singleShot(0, this,
                       [this] { _ref.set(navigationRequestProvider, std::optional<DesktopPage>()); });
  });
  _ref.watch(pendingNoteIdProvider, [this](const std::optional<QString>& noteId) {
    if (!noteId || _currentPage == DesktopPage::note) return;
    const QString id = *noteId;
    QPointer<DesktopLayout> self(this);
    leaveThen([self, id] {
      if (!self) return;
      self->showPage(DesktopPage::note);
      self->logScreenView(DesktopPage::note);
      if (self->_services.selectNote) self->_services.selectNote(id);
    });
    QTimer::singleShot(0, this, [this] { _ref.set(pendingNoteIdProvider, std::optional<QString>()); });
  });
}

QCoro::Task<void> DesktopLayout::loadCurrentGroup() {
  return runLoadCurrentGroup(this, _services);
}

QCoro::Task<void> DesktopLayout::runLoadCurrentGroup(QPointer<DesktopLayout> self, Services services) {
  std::optional<Group> group;
  try {
    group = co_await services.loadGroup();
  } catch (...) {
    co_return;  // the title bar keeps what it shows
  }
  if (!self) co_return;
  self->_currentGroup = group;
  self->_titleBar->setGroup(group);
  self->_sidebar->setGroup(group);
}

QCoro::Task<void> DesktopLayout::loadPageOrder() {
  return runLoadPageOrder(this, _preferencesService);
}

QCoro::Task<void> DesktopLayout::runLoadPageOrder(QPointer<DesktopLayout> self,
                                                  PreferencesService preferences) {
  std::optional<QStringList> stored;
  try {
    stored = co_await preferences.loadSidebarOrder();
  } catch (...) {
    co_return;  // the default order stays
  }
  if (!stored || stored->isEmpty() || !self) co_return;
  self->applyPageOrder(PageOrder::restore(*stored));
}

void DesktopLayout::applyPageOrder(const QList<DesktopPage>& order) {
  _pageOrder = order;
  _sidebar->setPageOrder(order);
}

QCoro::Task<void> DesktopLayout::savePageOrder(QList<DesktopPage> order) {
  applyPageOrder(order);
  const QStringList names = desktopPageNames(order);
  co_await _preferencesService.saveSidebarOrder(names);
}

void DesktopLayout::showSettings() {
  // Signing out drops the page: it may ask first.
  QPointer<DesktopLayout> guarded(this);
  auto logout = [guarded] {
    if (guarded && guarded->_onLogout) guarded->leaveThen(guarded->_onLogout);
  };
  auto* dialog = new SettingsDialog(
      _ref.container(), logout, _pageOrder,
      [self = QPointer<DesktopLayout>(this)](QList<DesktopPage> order) {
        if (self) launch(self->savePageOrder(order), QStringLiteral("DesktopLayout"));
      },
      this);
  if (_services.prepareSettings) _services.prepareSettings(dialog);
  dialog->open();
}

void DesktopLayout::showGroupSwitcher() {
  if (!_services.showGroupSwitcher) return;
  QPointer<DesktopLayout> self(this);
  // The switcher's choice replaces every page (and its sign-out drops it): a page holding unsaved
  // input is asked before the switcher opens.
  if (pageHasUnsavedInput() || _askingToLeave) {
    leaveThen([self] {
      if (self) self->openGroupSwitcher();
    });
    return;
  }
  openGroupSwitcher();
}

void DesktopLayout::openGroupSwitcher() {
  QPointer<DesktopLayout> self(this);
  _services.showGroupSwitcher(
      this, _currentGroup, [self] { launch(runGroupSwitched(self), QStringLiteral("DesktopLayout")); },
      [self] {
        if (self && self->_onLogout) self->_onLogout();
      });
}

QCoro::Task<void> DesktopLayout::runGroupSwitched(QPointer<DesktopLayout> self) {
  if (!self) co_return;
  co_await self->loadCurrentGroup();
  if (self && self->_onGroupSwitch) self->_onGroupSwitch();
}

}  // namespace kivelo
