#include "ui/layout/sidebar.h"

#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "ui/layout/sidebar_group_avatar.h"
#include "ui/layout/sidebar_item.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

// Outside the namespace: the resource initialiser of a static library has a global name.
static void initLayoutIconResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(layout_icons);
    return true;
  }();
  Q_UNUSED(registered);
}

namespace kivelo {

namespace {

constexpr int kSidebarItemSpacing = 4;

QString svgPath(const char* name) {
  return QStringLiteral(":/layout/icons/") + QLatin1String(name);
}

void initResources() {
  initLayoutIconResources();
}

}  // namespace

QString DesktopSidebar::pageLabel(DesktopPage page) {
  const auto& pages = t().settings().pages();
  switch (page) {
    case DesktopPage::dashboard:
      return pages.home();
    case DesktopPage::calendar:
      return pages.calendar();
    case DesktopPage::todo:
      return pages.todo();
    case DesktopPage::shopping:
      return pages.shopping();
    case DesktopPage::note:
      return pages.note();
    case DesktopPage::mood:
      return pages.mood();
    case DesktopPage::household:
      return pages.household();
    case DesktopPage::chore:
      return pages.chore();
    case DesktopPage::meal:
      return pages.meal();
    case DesktopPage::album:
      return pages.album();
  }
  return {};
}

SidebarItem* DesktopSidebar::makeItem(DesktopPage page, std::function<void()> onTap, QWidget* parent) {
  initResources();
  using Kind = SidebarItem::IconKind;
  const auto& pages = t().settings().pages();
  struct Look {
    Kind kind;
    QString icon;
    QString label;
  };
  const Look look = [&]() -> Look {
    switch (page) {
      case DesktopPage::dashboard:
        return {Kind::svg, svgPath("home.svg"), pages.home()};
      case DesktopPage::calendar:
        return {Kind::svg, svgPath("calendar-lines.svg"), pages.calendar()};
      case DesktopPage::todo:
        return {Kind::svg, svgPath("checkbox.svg"), pages.todo()};
      case DesktopPage::shopping:
        return {Kind::svg, svgPath("shopping-cart.svg"), pages.shopping()};
      case DesktopPage::note:
        return {Kind::svg, svgPath("memo-pad.svg"), pages.note()};
      case DesktopPage::mood:
        return {Kind::glyph, QStringLiteral("mood"), pages.mood()};
      case DesktopPage::household:
        return {Kind::svg, svgPath("piggy-bank.svg"), pages.household()};
      case DesktopPage::chore:
        return {Kind::glyph, QStringLiteral("cleaning_services"), pages.chore()};
      case DesktopPage::meal:
        return {Kind::glyph, QStringLiteral("restaurant_menu"), pages.meal()};
      case DesktopPage::album:
        return {Kind::glyph, QStringLiteral("photo_library"), pages.album()};
    }
    return {Kind::glyph, QString(), QString()};
  }();
  auto* item = new SidebarItem(look.kind, look.icon, look.label, std::move(onTap), parent);
  TextBinding::bind(item, [item, page] { item->setLabel(pageLabel(page)); });
  item->setObjectName(QStringLiteral("sidebarItem_") + desktopPageName(page));
  return item;
}

DesktopSidebar::DesktopSidebar(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _callbacks(std::move(callbacks)), _order(allDesktopPages()) {
  initResources();
  setObjectName(QStringLiteral("sidebar"));
  setFixedWidth(kWidth);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 12, 0, 12);
  column->setSpacing(0);

  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("sidebarScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _scroll->setWidgetResizable(true);
  _scroll->viewport()->setAutoFillBackground(false);
  _itemsBox = new QWidget(_scroll);
  _itemsBox->setAutoFillBackground(false);
  _itemsColumn = new QVBoxLayout(_itemsBox);
  _itemsColumn->setContentsMargins(0, 0, 0, 0);
  _itemsColumn->setSpacing(kSidebarItemSpacing);
  _scroll->setWidget(_itemsBox);
  _itemsBox->setAutoFillBackground(false);  // setWidget() turned it on; the column's fill shows through
  // An item whose label takes another line (a new language) asks the box, not the sidebar, for room.
  _itemsBox->installEventFilter(this);
  column->addWidget(_scroll, 1);

  column->addSpacing(8);
  _avatar = new SidebarGroupAvatar(
      [this] {
        if (_callbacks.onGroupTap) _callbacks.onGroupTap();
      },
      this);
  column->addWidget(_avatar, 0, Qt::AlignLeading);
  column->addSpacing(8);
  _settingsItem = new SidebarItem(
      SidebarItem::IconKind::svg, svgPath("settings-sliders.svg"), t().settings().title(),
      [this] {
        if (_callbacks.onSettingsTap) _callbacks.onSettingsTap();
      },
      this);
  _settingsItem->setObjectName(QStringLiteral("sidebarSettingsItem"));
  TextBinding::bind(_settingsItem, [item = _settingsItem] { item->setLabel(t().settings().title()); });
  // The items' column keeps its width beside a scroll bar (see fitItems()).
  _settingsItem->setFixedWidth(kWidth);
  column->addWidget(_settingsItem, 0, Qt::AlignLeading);

  rebuildItems();
  connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

void DesktopSidebar::setCurrentPage(DesktopPage page) {
  _current = page;
  for (auto it = _items.cbegin(); it != _items.cend(); ++it) it.value()->setSelected(it.key() == page);
}

void DesktopSidebar::setPageOrder(const QList<DesktopPage>& order) {
  if (order == _order) return;
  _order = order;
  rebuildItems();
}

void DesktopSidebar::setGroup(const std::optional<Group>& group) {
  _avatar->setGroup(group);
}

void DesktopSidebar::rebuildItems() {
  // Items are kept per page and only put into the new order, so hover and selection survive.
  while (_itemsColumn->count() > 0) delete _itemsColumn->takeAt(0);
  for (DesktopPage page : _order) {
    SidebarItem* item = _items.value(page);
    if (!item) {
      item = makeItem(
          page,
          [this, page] {
            if (_callbacks.onPageSelected) _callbacks.onPageSelected(page);
          },
          _itemsBox);
      _items.insert(page, item);
    }
    item->setSelected(page == _current);
    _itemsColumn->addWidget(item);
  }
  _itemsColumn->addStretch(1);
  fitItems();
  _itemsColumn->activate();  // the new order is in place before anything else happens
}

void DesktopSidebar::fitItems() {
  // The settings item is always the column's 72 px wide: it takes the height its label needs there
  // (the column's layout would otherwise hold it at the height of its first label).
  if (_settingsItem->height() != _settingsItem->nominalHeight() ||
      _settingsItem->minimumHeight() != _settingsItem->nominalHeight())
    _settingsItem->setFixedHeight(_settingsItem->nominalHeight());
  if (_items.isEmpty()) return;
  const QMargins margins = layout()->contentsMargins();
  // What the column holds besides the page items: its margins, the avatar and the settings item
  // with the space around them.
  const int room = height() - margins.top() - margins.bottom() - 8 - _avatar->minimumHeight() - 8;
  const int count = int(_order.size());
  int needed = _settingsItem->nominalHeight() + kSidebarItemSpacing * (count - 1);
  for (DesktopPage page : _order) needed += _items.value(page)->nominalHeight();
  // A scroll bar shown once (while the window was shorter, or before the labels took their
  // language) narrows the items, and labels that then take a second line would keep it needed:
  // whether it shows is decided at the column's full width.
  const bool scrolls = needed > room;
  _scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // The bar takes room of its own beside the items instead of theirs: over them it covered the
  // ends of their labels, and items narrowed by it cut most labels of a language with long words.
  const int bar = scrolls ? _scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                          _scroll->verticalScrollBar())
                          : 0;
  // Taken on the next turn: this runs inside the column's own layout pass as well (an item that
  // changed height), which would place the items again at the old width afterwards.
  if (kWidth + bar == _wantedWidth) return;
  _wantedWidth = kWidth + bar;
  QMetaObject::invokeMethod(
      this, [this] { setFixedWidth(_wantedWidth); }, Qt::QueuedConnection);
}

void DesktopSidebar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitItems();
}

bool DesktopSidebar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _itemsBox && event->type() == QEvent::LayoutRequest) fitItems();
  return QWidget::eventFilter(watched, event);
}

bool DesktopSidebar::event(QEvent* event) {
  // A label that takes another line in a new language, or a new font, changes what fits.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::LayoutRequest)
    fitItems();
  return QWidget::event(event);
}

void DesktopSidebar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::colors().background());
}

}  // namespace kivelo
