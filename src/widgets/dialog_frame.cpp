#include "widgets/dialog_frame.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace kivelo {

namespace {

constexpr int kShadowSteps = 10;
constexpr int kShadowRingAlpha = 2;
constexpr int kShadowDrop = 4;  // how far the rings sit below the card

class Card : public QWidget {
 public:
  Card(int radius, QWidget* parent) : QWidget(parent), _radius(radius) {
    setObjectName(QStringLiteral("dialogCard"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors colors = AppTheme::colors();
    painter.setPen(QPen(colors.separator(), 1));
    painter.setBrush(colors.background());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

 private:
  int _radius;
};

class IconButton : public QWidget {
 public:
  IconButton(int iconSize, std::function<void()> onPressed, QWidget* parent)
      : QWidget(parent), _iconSize(iconSize), _onPressed(std::move(onPressed)) {
    setFixedSize(iconSize + 12, iconSize + 12);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(AppTheme::colors().quaternaryFill());
      painter.drawEllipse(QRectF(rect()));
    }
    QRectF icon(0, 0, _iconSize, _iconSize);
    icon.moveCenter(QRectF(rect()).center());
    MaterialIcon::paint(painter, icon, QStringLiteral("close"), AppTheme::colors().secondaryLabel());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onPressed)
      _onPressed();
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  int _iconSize;
  std::function<void()> _onPressed;
};

// Frames opened later lie above earlier ones; any other widget added to the window lies below all.
int gOpenCount = 0;

void restackFrames(QWidget* window) {
  QList<DialogFrame*> frames = window->findChildren<DialogFrame*>(QString(), Qt::FindDirectChildrenOnly);
  std::sort(frames.begin(), frames.end(), [](DialogFrame* a, DialogFrame* b) {
    return a->property("kiveloOpenOrder").toInt() < b->property("kiveloOpenOrder").toInt();
  });
  for (DialogFrame* frame : frames)
    if (frame->isVisible()) frame->raise();
}

}  // namespace

DialogFrame::DialogFrame(int cardWidth, QWidget* parent, int cornerRadius)
    : QDialog(parent ? parent->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      _cardWidth(cardWidth),
      _cornerRadius(cornerRadius),
      _opener(parent) {
  if (parent) {
    // A child of the window: drawn by us over the window's content, no window manager involved.
    setWindowFlags(Qt::Widget);
    parent->window()->installEventFilter(this);
    // The dialog belongs to whatever opened it: it goes when its opener goes.
    connect(parent, &QObject::destroyed, this, &QObject::deleteLater);
    // Opened with open() and forgotten: it goes once closed (see done()).
    setAttribute(Qt::WA_DeleteOnClose);
  }
  // Where the keyboard was when the dialog was made: a field of it given the focus before it shows
  // takes the keyboard at once (the window is active), so by showEvent() it is already gone.
  if (QWidget* focused = QApplication::focusWidget(); parent && focused && focused->window() == parent->window())
    _focusBefore = focused;
  setModal(true);
  setFocusPolicy(Qt::ClickFocus);
  auto* outer = new QVBoxLayout(this);
  outer->setSizeConstraint(QLayout::SetNoConstraint);
  const int margin = parent ? kWindowMargin : 0;
  outer->setContentsMargins(margin, margin, margin, margin);
  _card = new Card(cornerRadius, this);
  _card->setFixedWidth(cardWidth);
  // The shadow lies outside the card: see eventFilter().
  _card->installEventFilter(this);
  _cardLayout = new QVBoxLayout(_card);
  _cardLayout->setContentsMargins(24, 20, 24, 20);
  _cardLayout->setSpacing(0);
  outer->addWidget(_card, 0, parent ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignCenter);
}

QWidget* DialogFrame::closeButton(QWidget* parent, std::function<void()> onPressed, int iconSize) {
  auto* button = new IconButton(iconSize, std::move(onPressed), parent);
  button->setObjectName(QStringLiteral("closeIconButton"));
  return button;
}

void DialogFrame::done(int result) {
  // Openers wait for the answer through queued connections (co_await qCoro(dialog,
  // &QDialog::finished)), which the frame's own deletion would cancel: closing deletes it at once
  // with WA_DeleteOnClose, before `finished` is even emitted, and the queued answer dies with it.
  // The opener would never resume: a picked date or a confirmed deletion did nothing. So the frame
  // goes only after what its answer set off has run, and an opener can still read its choice.
  const bool deleteAfter = testAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_DeleteOnClose, false);
  QDialog::done(result);
  if (deleteAfter) QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
}

void DialogFrame::setOwnsEnter(QWidget* field) { field->setProperty("kiveloOwnsEnter", true); }

void DialogFrame::requestDismiss() {
  if (!_dismissible) return;
  if (_unsavedInput && _unsavedInput()) return;
  reject();
}

void DialogFrame::fitToWindow() {
  if (isWindow()) {
    _card->setMaximumHeight(_cardMaximumHeight);
    return;
  }
  const QWidget* top = parentWidget();
  setGeometry(top->rect());
  const QSize room = top->size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
  _card->setFixedWidth(std::max(0, std::min(_cardWidth, room.width())));
  _card->setMaximumHeight(std::max(0, std::min(_cardMaximumHeight, room.height())));
  placeCard(true);
}

int DialogFrame::wantedCardHeight() const {
  int wanted = _card->hasHeightForWidth() ? _card->heightForWidth(_card->width()) : -1;
  if (wanted < 0) wanted = _card->sizeHint().height();
  return std::clamp(wanted, _card->minimumHeight(), _card->maximumHeight());
}

void DialogFrame::placeCard(bool centre) {
  if (isWindow()) return;
  const int wanted = wantedCardHeight();
  int top = _cardTop;
  if (centre || top < 0) top = (height() - wanted) / 2;
  if (top + wanted > height() - kWindowMargin) top = height() - kWindowMargin - wanted;
  top = std::max(kWindowMargin, top);
  if (top == _cardTop) return;
  _cardTop = top;
  layout()->setContentsMargins(kWindowMargin, top, kWindowMargin, kWindowMargin);
}

bool DialogFrame::event(QEvent* event) {
  // The card's content changed size. Under the pointer its top stays (a choice that shows more
  // fields must not move the control just clicked away from the pointer) unless it would now pass
  // the window's bottom; elsewhere (content that arrived after opening) it centres again.
  if (event->type() == QEvent::LayoutRequest && isVisible()) placeCard(!_card->underMouse());
  return QDialog::event(event);
}

void DialogFrame::disarmDefaultButtons() {
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
}

void DialogFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  disarmDefaultButtons();
  if (isWindow()) {
    fitToWindow();
    return;
  }
  setProperty("kiveloOpenOrder", ++gOpenCount);
  fitToWindow();
  raise();
  QWidget* focused = QApplication::focusWidget();
  if (!isAncestorOf(focused)) _focusBefore = focused;
  // The field chosen before showing (focusWidget() remembers it), or the dialog itself, so that
  // the keyboard never stays on the screen underneath.
  QWidget* wanted = focusWidget();
  if (wanted && wanted != this && isAncestorOf(wanted))
    wanted->setFocus(Qt::PopupFocusReason);
  else
    setFocus(Qt::PopupFocusReason);
}

// The widget that had the keyboard before the frame opened, while it can still take it. It may be
// gone, hidden or in a frame that closed meanwhile (a dialog that closed itself to open this one):
// then the opener, or the frame the opener lies in, or the topmost frame still open. Left without
// the focus, the window gave Escape to nobody, so the dialog underneath no longer closed on it,
// and the first click on the page below went to taking the focus back.
QWidget* DialogFrame::focusAfterClose() const {
  const auto usable = [this](QWidget* w) {
    return w != nullptr && w != this && !isAncestorOf(w) && w->isVisible() && w->isEnabled();
  };
  if (usable(_focusBefore)) return _focusBefore;
  QWidget* window = parentWidget();
  if (usable(_opener)) {
    for (QWidget* w = _opener; w && w != window; w = w->parentWidget()) {
      if (auto* frame = qobject_cast<DialogFrame*>(w)) {
        QWidget* inside = frame->focusWidget();
        return usable(inside) && frame->isAncestorOf(inside) ? inside : frame;
      }
    }
    return _opener;
  }
  if (window == nullptr) return nullptr;
  DialogFrame* top = nullptr;
  for (DialogFrame* frame : window->findChildren<DialogFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (frame == this || !frame->isVisible()) continue;
    if (!top || frame->property("kiveloOpenOrder").toInt() > top->property("kiveloOpenOrder").toInt()) top = frame;
  }
  return top ? static_cast<QWidget*>(top) : window;
}

void DialogFrame::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (isWindow()) return;
  if (QWidget* target = focusAfterClose()) target->setFocus(Qt::PopupFocusReason);
}

QRect DialogFrame::shadowBounds(const QRect& card) {
  // The widest ring, dropped as paintEvent() draws it, and a pixel of its smoothed edge.
  const int reach = kShadowSteps + 1;
  return card.adjusted(-reach, -reach + kShadowDrop, reach, reach + kShadowDrop);
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
  // The card moved or changed size (its content grew, a row showed or went, the window's centre
  // moved): Qt repaints the card and the frame's part it uncovered, not the shadow around it. The
  // rings of the old place stayed on screen beside the new ones, a faint square-cut second shadow
  // under the card's bottom edge and at its corners, and the new ones were not drawn where the
  // old card had not been. So the frame draws both places again.
  if (watched == _card && !isWindow() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    QRegion stale(shadowBounds(_card->geometry()));
    if (!_paintedCard.isNull()) stale += shadowBounds(_paintedCard);
    update(stale);
  }
  if (watched == parentWidget() && !isWindow()) {
    if (event->type() == QEvent::Resize) fitToWindow();
    if (event->type() == QEvent::ChildAdded && isVisible()) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child != this && child->isWidgetType()) restackFrames(parentWidget());
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool DialogFrame::focusNextPrevChild(bool next) {
  // While it closes, the focus may leave as usual.
  if (!isVisible()) return QDialog::focusNextPrevChild(next);
  QList<QWidget*> chain;
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      chain.append(w);
  }
  if (chain.isEmpty()) return true;
  const qsizetype at = chain.indexOf(QApplication::focusWidget());
  qsizetype target = 0;
  if (at < 0)
    target = next ? 0 : chain.size() - 1;
  else
    target = (at + (next ? 1 : chain.size() - 1)) % chain.size();
  chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void DialogFrame::paintEvent(QPaintEvent*) {
  if (isWindow()) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 138));
  // A soft shadow under the card: rings of a faint dark, widening and dropping a little, rounded
  // like the card (with tighter corners than the card's, the rings' corners showed past its own).
  // The rings overlap, so each is very faint: together they give black at about 8 % along the
  // card's edge, fading out over the rings' width. Stronger rings added up to a hard dark band
  // under the card's bottom edge and dark square-looking corners under its rounded ones.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  _paintedCard = _card->geometry();
  const QRectF card = QRectF(_paintedCard);
  for (int i = kShadowSteps; i >= 1; --i) {
    painter.setBrush(QColor(0, 0, 0, kShadowRingAlpha));
    const QRectF ring = card.adjusted(-i, -i + kShadowDrop, i, i + kShadowDrop);
    painter.drawRoundedRect(ring, _cornerRadius + i, _cornerRadius + i);
  }
}

void DialogFrame::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!_card->geometry().contains(event->position().toPoint())) requestDismiss();
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
  event->accept();
  if (event->matches(QKeySequence::Cancel)) {
    if (_escapeCancels && _dismissible)
      reject();
    else
      requestDismiss();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    QWidget* focused = QApplication::focusWidget();
    // A button that has the focus acts on Enter itself.
    if (auto* button = qobject_cast<QAbstractButton*>(focused); button && isAncestorOf(button)) {
      if (button->isEnabled()) button->click();
      return;
    }
    // Enter is a new line in a multi-line field (those take it before it gets here; a read-only
    // one lets it through) or a field's own action.
    if (focused && (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused) ||
                    focused->property("kiveloOwnsEnter").toBool()))
      return;
    if (_mainAction && isAncestorOf(_mainAction) && _mainAction->isEnabled() && _mainAction->isVisibleTo(this) &&
        !event->isAutoRepeat())
      _mainAction->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace kivelo
