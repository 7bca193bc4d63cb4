#pragma once

#include "model/core/account/group.h"
#include "state/navigation_state.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace kivelo {

class SidebarGroupAvatar;
class SidebarItem;

// The 72 px navigation column at the left of the desktop: one item per page in the given order
// (scrolling when the window is too low, its scroll bar then widening the column beside the items),
// and pinned at the bottom the group avatar and the settings item. It keeps no state of its own
// beyond what the layout hands it.
class DesktopSidebar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 72;

  struct Callbacks {
    std::function<void(DesktopPage)> onPageSelected;
    std::function<void()> onGroupTap;
    std::function<void()> onSettingsTap;
  };

  explicit DesktopSidebar(Callbacks callbacks, QWidget* parent = nullptr);

  void setCurrentPage(DesktopPage page);
  void setPageOrder(const QList<DesktopPage>& order);
  void setGroup(const std::optional<Group>& group);

  QList<DesktopPage> pageOrder() const { return _order; }
  SidebarItem* item(DesktopPage page) const { return _items.value(page); }
  SidebarItem* settingsItem() const { return _settingsItem; }
  SidebarGroupAvatar* groupAvatar() const { return _avatar; }

  // The page's label in the current locale ("Home", "Calendar", ...).
  static QString pageLabel(DesktopPage page);
  // The picture or glyph and the label of a page's item.
  static SidebarItem* makeItem(DesktopPage page, std::function<void()> onTap, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuildItems();
  // Shows the scroll bar only when the items, measured at the column's full width, do not fit.
  void fitItems();

  Callbacks _callbacks;
  QList<DesktopPage> _order;
  DesktopPage _current = DesktopPage::dashboard;
  QMap<DesktopPage, SidebarItem*> _items;
  QScrollArea* _scroll;
  QWidget* _itemsBox;
  QVBoxLayout* _itemsColumn;
  SidebarGroupAvatar* _avatar;
  SidebarItem* _settingsItem;
  // The column's width: wider by the scroll bar while the pages scroll.
  int _wantedWidth = kWidth;
};

}  // namespace kivelo
