/*
 * Lets the user drag the sidebar pages into a new order. _order is a working copy: a drag changes
 * it through onReorder(), the rows are then rebuilt from it, and save() hands it to the callback.
 * Closing or cancelling drops it. Reset works differently: it clears the stored order at once
 * through PreferencesService and only then puts allDesktopPages() into the copy. The rows sit in a
 * scrolling list inside a clipped box, with a separate border widget on top.
 */
#include "ui/settings/sidebar_order_dialog.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "reactive/launch.h"
#include "ui/layout/page_order.h"
#include "ui/components/fitted_text.h"
#include "ui/layout/sidebar.h"
#include "ui/settings/dialog_button.h"
#include "ui/settings/settings_label.h"
#include "widgets/reorderable_list.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kivelo {

namespace {

constexpr int kBodyWidth = 360;
constexpr int kMaxListHeight = 400;
constexpr int kRowHeight = 44;

// One row: drag handle, the page's icon and label, and its position from 1, placed by the layout
// direction. A label too long for the row is cut with an ellipsis and offered whole as a tooltip.
class NavigationItem : public QWidget, public FittedTextOwner {
 public:
  NavigationItem(DesktopPage page, int position, bool isLast, QWidget* parent)
      : QWidget(parent), _page(page), _position(position), _isLast(isLast) {
    setObjectName(QStringLiteral("orderRow_") + desktopPageName(page));
    setCursor(Qt::OpenHandCursor);
  }

  QSize sizeHint() const override { return {kBodyWidth, kRowHeight}; }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    offerFullTextAsToolTip(this, fittedTexts());
  }

  QList<FittedText> fittedTexts() const override {
    QFont f = font();
    f.setPixelSize(13);
    // At a width of 360 the label runs from 72 to 296, between the icon ending at 58 and the
    // number's box starting at 304.
    return {FittedText::fit(DesktopSidebar::pageLabel(_page), f, mirrored(QRectF(72, 0, width() - 136, height())))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    const AppColors colors = AppTheme::colors();
    painter.fillRect(rect(), colors.secondaryBackground());
    MaterialIcon::paint(painter, mirrored(QRectF(12, (height() - 18) / 2.0, 18, 18)), QStringLiteral("drag_handle"),
                        colors.tertiaryLabel());
    MaterialIcon::paint(painter, mirrored(QRectF(38, (height() - 20) / 2.0, 20, 20)),
                        SidebarOrderDialog::pageIcon(_page), colors.secondaryLabel());
    const FittedText label = fittedTexts().constFirst();
    painter.setFont(label.font);
    painter.setPen(colors.label());
    painter.drawText(label.box, Qt::AlignVCenter | Qt::AlignLeft, label.shown);
    QFont f = font();
    f.setPixelSize(12);
    painter.setFont(f);
    painter.setPen(colors.tertiaryLabel());
    painter.drawText(mirrored(QRectF(width() - 56, 0, 40, height())), Qt::AlignVCenter | Qt::AlignRight,
                     QString::number(_position));
    // The last row has no divider because the box's border already closes the list there.
    if (!_isLast) {
      painter.setPen(QPen(colors.border(), 0.5));
      // The 0.5 px pen is centred 0.25 px above the edge, so the line stays inside the row: 43.5
      // to 44 in a 44 px row.
      painter.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
    }
  }

 private:
  // A place given for left to right, in the layout direction.
  QRectF mirrored(const QRectF& r) const {
    return QRectF(QStyle::visualRect(layoutDirection(), rect(), r.toAlignedRect()));
  }

 private:
  DesktopPage _page;
  int _position;
  bool _isLast;
};

// The list's box: rounded corners that clip the rows, a 1 px border.
class ListBox : public QWidget {
 public:
  explicit ListBox(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("orderListBox")); }
  // The border drawn above the rows; follows the box's size.
  void setBorder(QWidget* border) { _border = border; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The mask also clips the child widgets, which keeps the square rows inside the rounded
    // corners. It depends on the size, so it is rebuilt on each resize.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    if (_border) {
      _border->setGeometry(rect());
      // Keeps the border above the scroll area, which would otherwise cover it.
      _border->raise();
    }
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), AppTheme::colors().secondaryBackground());
  }

 private:
  QWidget* _border = nullptr;
};

class Border : public QWidget {
 public:
  // Lies over the whole list, so it must let mouse events through or the rows could not be
  // dragged.
  explicit Border(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::colors().border(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

}  // namespace

// currentOrder is taken by value and moved into _order, so the caller's list stays untouched.
SidebarOrderDialog::SidebarOrderDialog(QList<DesktopPage> currentOrder,
                                       std::function<void(QList<DesktopPage>)> onSave, QWidget* parent)
    : DialogFrame(kBodyWidth + 48, parent), _order(std::move(currentOrder)), _onSave(std::move(onSave)) {
  setObjectName(QStringLiteral("sidebarOrderDialog"));
  // The texts are set at the end, and again after a change of the language.
  auto* titleRow = new QHBoxLayout;
  auto* title = new SettingsLabel(QString(), 16, QFont::DemiBold, AppColorSlot::label, card());
  titleRow->addWidget(title, 1);
  titleRow->addWidget(closeButton(
      card(), [this] { reject(); }, 20));
  cardLayout()->addLayout(titleRow);
  cardLayout()->addSpacing(12);

  auto* hintRow = new QHBoxLayout;
  auto* hint = new SettingsLabel(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, card());
  hintRow->addWidget(hint, 1);
  auto* reset = new DialogButton(QString(), DialogButton::Style::text, AppColorSlot::blue, card(), 12);
  reset->setObjectName(QStringLiteral("resetButton"));
  reset->setOnTap([this] { launch(resetOrder(), QStringLiteral("SidebarOrderDialog")); });
  hintRow->addWidget(reset);
  cardLayout()->addLayout(hintRow);
  cardLayout()->addSpacing(12);

  auto* box = new ListBox(card());
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(box);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _list = new ReorderableList(scroll);
  scroll->setWidget(_list);
  boxLayout->addWidget(scroll);
  // Grows with the rows up to the cap: five pages give 220 px, while ten would need 440 and get
  // 400 with scrolling.
  box->setFixedHeight(std::min(kMaxListHeight, kRowHeight * static_cast<int>(_order.size())));
  auto* border = new Border(box);
  box->setBorder(border);
  cardLayout()->addWidget(box);
  cardLayout()->addSpacing(20);
  connect(_list, &ReorderableList::reordered, this, &SidebarOrderDialog::onReorder);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new DialogButton(QString(), DialogButton::Style::text,
                                  AppColorSlot::secondaryLabel, card());
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setOnTap([this] { reject(); });
  actions->addWidget(cancel);
  actions->addSpacing(8);
  auto* saveButton =
      new DialogButton(QString(), DialogButton::Style::filled, AppColorSlot::blue, card());
  saveButton->setObjectName(QStringLiteral("saveButton"));
  saveButton->setOnTap([this] { save(); });
  actions->addWidget(saveButton);
  cardLayout()->addLayout(actions);
  // The widget pointers are captured by value because this runs again after the constructor has
  // returned.
  TextBinding::bind(this, [=] {
    title->setText(t().settings().sidebarOrder());
    hint->setText(t().settings().dragToReorder());
    reset->setText(t().settings().reset());
    cancel->setText(t().common().cancel());
    saveButton->setText(t().common().save());
  });

  rebuildRows();
}

QString SidebarOrderDialog::pageIcon(DesktopPage page) {
  switch (page) {
    case DesktopPage::dashboard:
      return QStringLiteral("house");
    case DesktopPage::calendar:
      return QStringLiteral("calendar_today");
    case DesktopPage::todo:
      return QStringLiteral("check_box");
    case DesktopPage::shopping:
      return QStringLiteral("shopping_cart");
    case DesktopPage::note:
      return QStringLiteral("sticky_note_2");
    case DesktopPage::mood:
      return QStringLiteral("mood");
    case DesktopPage::household:
      return QStringLiteral("savings");
    case DesktopPage::chore:
      return QStringLiteral("cleaning_services");
    case DesktopPage::meal:
      return QStringLiteral("restaurant_menu");
    case DesktopPage::album:
      return QStringLiteral("photo_library");
  }
  // A page without a case above gets an empty icon name.
  return {};
}

// Builds new rows for the whole order, since each row takes its position number and last-row flag
// only at construction. Must follow every change of _order, or the list and the copy would
// disagree.
void SidebarOrderDialog::rebuildRows() {
  QList<QWidget*> rows;
  for (int i = 0; i < _order.size(); ++i) {
    // Positions shown start at 1, indexes at 0: the first of three rows gets 1, and the third gets
    // 3 with isLast true.
    rows.append(new NavigationItem(_order.at(i), i + 1, i == _order.size() - 1, _list));
  }
  _list->setRows(rows);
}

// Touches the working copy only, so a drag can still be cancelled.
void SidebarOrderDialog::onReorder(int oldIndex, int newIndex) {
  PageOrder::move(_order, oldIndex, newIndex);
  rebuildRows();
}

// Passes this as a QPointer to a static coroutine, which then has no member access that skips the
// check after the wait.
QCoro::Task<void> SidebarOrderDialog::resetOrder() { return runReset(this); }

QCoro::Task<void> SidebarOrderDialog::runReset(QPointer<SidebarOrderDialog> self) {
  // The temporary service lives until the whole expression ends, so it outlasts the suspension. A
  // false result leaves the rows as they are.
  const bool removed = co_await PreferencesService().resetSidebarOrder();
  // The dialog may have been closed while the store worked; the removal stands either way.
  if (!self || !removed) co_return;
  self->_order = allDesktopPages();
  self->rebuildRows();
}

// Hands over the complete order, moved or not, before closing; without a callback it just closes.
void SidebarOrderDialog::save() {
  if (_onSave) _onSave(_order);
  accept();
}

}  // namespace kivelo
