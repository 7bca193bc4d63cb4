/*
 * Builds the settings window and runs its manual update check. The members and update rows go
 * through the replaceable Services struct, theme taps go to the theme notifier, and the order and
 * contact rows open their own dialogs. The constructor lays out widgets without text and a binding
 * fills the texts in, so the row pointers must exist before it runs. _checking and _appVersion are
 * the shared state behind the update row, and refreshUpdateRow() must follow a change to either.
 * The check is a coroutine that can outlive the window, so it holds the window only through a
 * QPointer.
 */
#include "ui/settings/settings_dialog.h"

#include "foundation/color_util.h"
#include "data/app_config_data_source.h"
#include "data/auto_updater_service.h"
#include "data/version_check_manager.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "reactive/launch.h"
#include "reactive/provider_container.h"
#include "ui/components/member_list_dialog.h"
#include "ui/settings/contact_dialog.h"
#include "ui/settings/dialog_button.h"
#include "ui/settings/settings_item.h"
#include "ui/settings/settings_label.h"
#include "ui/settings/sidebar_order_dialog.h"
#include "ui/update/recommended_update_dialog.h"
#include "ui/update/up_to_date_dialog.h"
#include "ui/update/update_not_verifiable_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kivelo {

namespace {

constexpr int kSettingsContentWidth = 360;

// Reduces the feed's answer to its version text. An empty text becomes nullopt, so runCheck() has
// a single form of "no version" to test.
QCoro::Task<std::optional<QString>> fetchFeedVersion() {
  // Lives in the coroutine frame, so it stays valid while the fetch below is suspended.
  AppConfigDataSource source;
  const std::optional<LatestVersionInfo> latest = co_await source.fetchLatestVersionFromAppcast();
  if (!latest || latest->version.isEmpty()) co_return std::nullopt;
  co_return latest->version;
}

void openUpToDate(QWidget* parent, const QString& version) {
  auto* dialog = new UpToDateDialog(version, parent);
  // No pointer to the dialog is kept, so closing it has to free it; open() returns at once and the
  // check goes on.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void openNotVerifiable(QWidget* parent, const QString& latest) {
  auto* dialog = new UpdateNotVerifiableDialog(latest, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

// Later closes it; Update closes it and runs the native updater's interactive check.
void openRecommendedUpdate(QWidget* parent, const QString& latest) {
  // The button actions are written before the dialog they close exists, so they reach it through
  // this shared pointer, which is filled in after construction. The QPointer inside turns null
  // once the dialog is destroyed, which the actions test before accept().
  auto holder = std::make_shared<QPointer<RecommendedUpdateDialog>>();
  auto* dialog = new RecommendedUpdateDialog(
      latest,
      [holder] {
        if (*holder) (*holder)->accept();
      },
      [holder] {
        if (*holder) (*holder)->accept();
        launch(AutoUpdaterService::instance().checkForUpdatesInteractively(),
               QStringLiteral("SettingsDialog"));
      },
      parent);
  *holder = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void showMemberList(QWidget* parent) {
  auto* dialog = new MemberListDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

// The theme box: a panel like the rows.
class Panel : public QWidget {
 public:
  explicit Panel(QWidget* parent) : QWidget(parent) {
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::colors().border(), 1));
    painter.setBrush(AppTheme::colors().secondaryBackground());
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole stroke inside the
    // widget: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  }
};

class Icon : public QWidget {
 public:
  Icon(const QString& name, int size, QWidget* parent) : QWidget(parent), _name(name) {
    setFixedSize(size, size);
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    MaterialIcon::paint(painter, QRectF(rect()), _name, AppTheme::colors().label());
  }

 private:
  QString _name;
};

// One choice of the theme box: its icon above its label; the current mode is marked in blue. A
// label wider than the button is cut with an ellipsis and offered whole as the tooltip.
class ThemeModeButton : public QWidget, public FittedTextOwner {
 public:
  ThemeModeButton(const QString& icon, const QString& label, QWidget* parent)
      : QWidget(parent), _icon(icon), _label(label) {
    setFixedHeight(64);
    setCursor(Qt::PointingHandCursor);
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
  }

  void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
  void setLabel(const QString& label) {
    _label = label;
    update();
  }
  void setSelected(bool selected) {
    _selected = selected;
    setProperty("selected", selected);
    // Selection switches the label to demi-bold, which can change whether it fits, so the tooltip
    // is worked out again.
    offerFullTextAsToolTip(this, fittedTexts());
    update();
  }

  QList<FittedText> fittedTexts() const override {
    // A long mode name (Japanese "システム設定に従う") steps down to 10 px before it is cut.
    QFont f = font();
    f.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
    FittedText fitted;
    // Tries 12, 11 and 10 px and stops at the first size that shows the whole label; if none does,
    // the 10 px result with its ellipsis is kept. Painting and the tooltip both use this result,
    // so they agree on what is cut.
    for (int size = 12; size >= 10; --size) {
      f.setPixelSize(size);
      fitted = FittedText::fit(_label, f, QRectF(6, 38, width() - 12, 18));
      if (!fitted.isElided()) break;
    }
    return {fitted};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors colors = AppTheme::colors();
    const QColor accent = colors.blue();
    const QColor content = _selected ? accent : colors.secondaryLabel();
    painter.setPen(QPen(_selected ? accent : colors.border(), 1));
    painter.setBrush(_selected ? withAlpha(accent, 0.1) : QColor(Qt::transparent));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    MaterialIcon::paint(painter, QRectF(width() / 2.0 - 12, 10, 24, 24), _icon, content);
    const FittedText label = fittedTexts().constFirst();
    painter.setFont(label.font);
    painter.setPen(content);
    painter.drawText(label.box, Qt::AlignCenter, label.shown);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    offerFullTextAsToolTip(this, fittedTexts());
  }

 private:
  QString _icon;
  QString _label;
  std::function<void()> _onTap;
  bool _selected = false;
};

}  // namespace

SettingsDialog::SettingsDialog(ProviderContainer& container, std::function<void()> onLogout,
                               QList<DesktopPage> pageOrder,
                               std::function<void(QList<DesktopPage>)> onOrderChanged, QWidget* parent)
    : DialogFrame(kSettingsContentWidth + 48, parent),
      _ref(container, this),
      _onLogout(std::move(onLogout)),
      _pageOrder(std::move(pageOrder)),
      _onOrderChanged(std::move(onOrderChanged)) {
  setObjectName(QStringLiteral("settingsDialog"));
  _appVersion = QCoreApplication::applicationVersion();
  // appVersion stays empty because the line above has already read the version; setServices()
  // calls it only when it is set.
  _services = {.appVersion = {},
               .fetchLatestVersion = &fetchFeedVersion,
               .showUpToDate = &openUpToDate,
               .showRecommendedUpdate = &openRecommendedUpdate,
               .canInstallUpdates = &AutoUpdaterService::canVerifyUpdates,
               .showUpdateNotVerifiable = &openNotVerifiable,
               .openMemberList = &showMemberList};
  // Every text is set in bindTexts(), again after a change of the language.
  // Title row.
  auto* titleRow = new QHBoxLayout;
  auto* title = new SettingsLabel(QString(), 18, QFont::DemiBold, AppColorSlot::label, card());
  titleRow->addWidget(title, 1);
  titleRow->addWidget(closeButton(
      card(), [this] { reject(); }, 22));
  cardLayout()->addLayout(titleRow);
  cardLayout()->addSpacing(16);

  auto* members = new SettingsItem(QStringLiteral("people_outline"), QString(), card());
  members->setObjectName(QStringLiteral("membersRow"));
  members->setOnTap([this] {
    if (_services.openMemberList) _services.openMemberList(this);
  });
  cardLayout()->addWidget(members);
  cardLayout()->addSpacing(8);

  auto* order = new SettingsItem(QStringLiteral("reorder"), QString(), card());
  order->setObjectName(QStringLiteral("sidebarOrderRow"));
  order->setOnTap([this] { openSidebarOrder(); });
  cardLayout()->addWidget(order);
  cardLayout()->addSpacing(8);

  // Theme box.
  auto* themeBox = new Panel(card());
  themeBox->setObjectName(QStringLiteral("themeBox"));
  auto* themeColumn = new QVBoxLayout(themeBox);
  themeColumn->setContentsMargins(16, 12, 16, 12);
  themeColumn->setSpacing(12);
  auto* themeHeader = new QHBoxLayout;
  themeHeader->setSpacing(12);
  themeHeader->addWidget(new Icon(QStringLiteral("palette"), 22, themeBox));
  auto* themeTitle = new SettingsLabel(QString(), 14, QFont::Normal, AppColorSlot::label, themeBox);
  themeHeader->addWidget(themeTitle, 1);
  themeColumn->addLayout(themeHeader);
  auto* themeRow = new QHBoxLayout;
  themeRow->setSpacing(8);
  // rebuildThemeButtons() matches buttons to modes by position, so this order must stay the same
  // as its list.
  for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
    auto* button = new ThemeModeButton(themeModeIcon(mode), QString(), themeBox);
    TextBinding::bind(button, [button, mode] { button->setLabel(themeModeLabel(mode)); });
    button->setObjectName(QStringLiteral("themeButton_") + ThemeModeNotifier::text(mode));
    button->setOnTap([this, mode] {
      // The tap only asks for the new mode; the buttons change when the watch at the end of the
      // constructor reports it.
      launch(_ref.notifier(themeModeProvider).setThemeMode(mode), QStringLiteral("SettingsDialog"));
    });
    _themeButtons.append(button);
    themeRow->addWidget(button, 1);
  }
  themeColumn->addLayout(themeRow);
  cardLayout()->addWidget(themeBox);
  cardLayout()->addSpacing(8);

  auto* update =
      new SettingsItem(QStringLiteral("system_update"), QString(), card());
  update->setObjectName(QStringLiteral("updateRow"));
  // Must be set before the binding below, whose refreshUpdateRow() call uses it without a null
  // check.
  _updateRow = update;
  cardLayout()->addWidget(update);
  cardLayout()->addSpacing(24);

  auto* contact = new SettingsItem(QStringLiteral("mail_outline"), QString(), card());
  contact->setObjectName(QStringLiteral("contactRow"));
  contact->setOnTap([this] { openContact(); });
  cardLayout()->addWidget(contact);
  cardLayout()->addSpacing(20);

  // Actions.
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* logout = new DialogButton(QString(), DialogButton::Style::text, AppColorSlot::red, card());
  logout->setObjectName(QStringLiteral("logoutButton"));
  logout->setOnTap([this] {
    // Copied first, so the call after accept() does not read a member of the closed dialog.
    const auto onLogout = _onLogout;
    accept();  // the dialog closes before the sign-out starts
    if (onLogout) onLogout();
  });
  actions->addWidget(logout);
  actions->addSpacing(8);
  auto* close =
      new DialogButton(QString(), DialogButton::Style::filled, AppColorSlot::blue, card());
  close->setObjectName(QStringLiteral("closeButton"));
  close->setOnTap([this] { accept(); });
  actions->addWidget(close);
  cardLayout()->addLayout(actions);

  // Copies the widget pointers, since the constructor's locals are gone when the language changes
  // later. The update row's subtitle also holds translated text, hence the refresh at the end.
  TextBinding::bind(this, [=, this] {
    const auto& texts = t().settings();
    title->setText(texts.title());
    members->setTitle(texts.member().title());
    order->setTitle(texts.sidebarOrder());
    themeTitle->setText(texts.appearance().theme());
    update->setTitle(texts.autoUpdate().checkForUpdates());
    contact->setTitle(texts.contact().title());
    logout->setText(t().auth().logout());
    close->setText(t().common().close());
    refreshUpdateRow();
  });

  // watch() gives the current mode and calls back for later ones, so the first marking has to be
  // done by hand.
  const ThemeMode mode = _ref.watch(themeModeProvider, [this](ThemeMode next) { rebuildThemeButtons(next); });
  rebuildThemeButtons(mode);
}

// Takes the version before the refresh, because the row's subtitle and its tap action both depend
// on it. An empty appVersion leaves the version as it was.
void SettingsDialog::setServices(Services services) {
  _services = std::move(services);
  if (_services.appVersion) _appVersion = _services.appVersion();
  refreshUpdateRow();
}

bool SettingsDialog::canCheckForUpdates() const {
  return !_checking && !_appVersion.isEmpty() && static_cast<bool>(_services.fetchLatestVersion);
}

QString SettingsDialog::themeModeLabel(ThemeMode mode) {
  const auto& appearance = t().settings().appearance();
  switch (mode) {
    case ThemeMode::light:
      return appearance.light();
    case ThemeMode::dark:
      return appearance.dark();
    case ThemeMode::system:
      break;
  }
  return appearance.system();
}

QString SettingsDialog::themeModeIcon(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return QStringLiteral("light_mode");
    case ThemeMode::dark:
      return QStringLiteral("dark_mode");
    case ThemeMode::system:
      break;
  }
  return QStringLiteral("settings_brightness");
}

// Marks the button whose position in the list holds the given mode and clears the others. The
// casts hold because the constructor appends nothing but ThemeModeButton to _themeButtons.
void SettingsDialog::rebuildThemeButtons(ThemeMode mode) {
  const QList<ThemeMode> modes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};
  for (int i = 0; i < _themeButtons.size(); ++i) {
    static_cast<ThemeModeButton*>(_themeButtons.at(i))->setSelected(modes.at(i) == mode);
  }
}

// Brings the row in line with _checking and _appVersion. While a check runs it shows the spinner
// and has no tap action; the same call after the check restores the refresh icon and the action.
void SettingsDialog::refreshUpdateRow() {
  auto* row = static_cast<SettingsItem*>(_updateRow);
  row->setSubtitle(_appVersion.isEmpty() ? QString()
                                         : t().settings().autoUpdate().currentVersion(_appVersion));
  row->setTrailing(_checking ? SettingsItem::Trailing::progress : SettingsItem::Trailing::refresh);
  if (canCheckForUpdates()) {
    row->setOnTap([this] { launch(checkForUpdates(), QStringLiteral("SettingsDialog")); });
  } else {
    row->setOnTap({});
  }
}

// A plain function, not a coroutine: the guard and the flag take effect in the call itself. A
// refused call returns a task that does nothing.
QCoro::Task<void> SettingsDialog::checkForUpdates() {
  if (!canCheckForUpdates()) return []() -> QCoro::Task<void> { co_return; }();
  // Set before runCheck(), which clears it at its end. A QCoro task starts running when it is
  // called, so if the fetch finished without suspending, an assignment made after the call would
  // leave the flag set for good.
  _checking = true;
  refreshUpdateRow();
  return runCheck(this, _services, _appVersion);
}

// Static, with every argument held by value, so it needs nothing from the dialog while suspended.
// A setServices() call in the meantime does not change a check that is under way.
QCoro::Task<void> SettingsDialog::runCheck(QPointer<SettingsDialog> self, Services services,
                                           QString version) {
  std::exception_ptr failure;
  try {
    const std::optional<QString> latest = co_await services.fetchLatestVersion();
    // The dialog can be destroyed during the fetch; then no answer is shown, as its parent is
    // gone.
    if (self) {
      if (latest && VersionCheckManager::isVersionLower(version, *latest)) {
        // Once a newer version is found, a build that cannot install it stops here: with
        // showUpdateNotVerifiable empty nothing opens, and it does not fall through to the
        // recommended dialog.
        if (services.canInstallUpdates && !services.canInstallUpdates()) {
          if (services.showUpdateNotVerifiable) services.showUpdateNotVerifiable(self, *latest);
        } else if (services.showRecommendedUpdate) {
          services.showRecommendedUpdate(self, *latest);
        }
      } else if (services.showUpToDate) {
        services.showUpToDate(self, version);
      }
    }
  } catch (...) {
    // Kept until the flag and the spinner are reset; rethrown at once, a failed fetch would leave
    // the row without a tap action.
    failure = std::current_exception();
  }
  if (self) {
    self->_checking = false;
    self->refreshUpdateRow();
  }
  if (failure) std::rethrow_exception(failure);
}

void SettingsDialog::openSidebarOrder() {
  // The dialog edits its own copy of the order; dragged changes come back only through
  // _onOrderChanged.
  auto* dialog = new SidebarOrderDialog(_pageOrder, _onOrderChanged, this);
  dialog->open();
}

void SettingsDialog::openContact() {
  auto* dialog = new ContactDialog(this);
  dialog->open();
}

}  // namespace kivelo
