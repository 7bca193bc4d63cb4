/*
 * Provides a modal dialog that lies over its parent's whole window as a translucent barrier, with
 * a rounded card in the middle for the content. Showing the dialog and any later move or resize of
 * that window both lead to fitToParent(), which keeps the two aligned. Barrier clicks and Escape
 * end in rejection unless dismissal is switched off; the close button only runs the callback it
 * was given.
 */
#include "ui/settings/dialog_frame.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kivelo {

namespace {

class Card : public QWidget {
 public:
  Card(int radius, QWidget* parent) : QWidget(parent), _radius(radius) {
    setObjectName(QStringLiteral("dialogCard"));
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::colors().background());
    painter.drawRoundedRect(QRectF(rect()), _radius, _radius);
  }
  // Stops presses that the card's children ignore from travelling up to the dialog, whose handler
  // deals with barrier clicks.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

 private:
  int _radius;
};

class IconButton : public QWidget {
 public:
  IconButton(int iconSize, std::function<void()> onPressed, QWidget* parent)
      : QWidget(parent), _iconSize(iconSize), _onPressed(std::move(onPressed)) {
    // Leaves 6 pixels around the icon for the hover circle: an icon of 20 gives a button of 32.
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
  // Painting asks underMouse(), so entering and leaving need only a repaint.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  int _iconSize;
  std::function<void()> _onPressed;
};

}  // namespace

DialogFrame::DialogFrame(int cardWidth, QWidget* parent, int cornerRadius)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
  setModal(true);
  // Without this the half-transparent barrier would not let the window behind show through.
  setAttribute(Qt::WA_TranslucentBackground);
  // Closing deletes the dialog, so it must be created with new, and pointers to it must not be
  // used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  _card = new Card(cornerRadius, this);
  _card->setFixedWidth(cardWidth);
  _cardLayout = new QVBoxLayout(_card);
  _cardLayout->setContentsMargins(24, 20, 24, 20);
  _cardLayout->setSpacing(0);
  outer->addWidget(_card, 0, Qt::AlignCenter);
  // The filter goes on the top-level window, because the parent may be a nested widget that does
  // not move when the window does.
  if (parent) parent->window()->installEventFilter(this);
}

QWidget* DialogFrame::closeButton(QWidget* parent, std::function<void()> onPressed, int iconSize) {
  auto* button = new IconButton(iconSize, std::move(onPressed), parent);
  button->setObjectName(QStringLiteral("closeIconButton"));
  return button;
}

// The dialog is a window of its own and needs screen coordinates, hence the mapping of the
// window's client origin. Without a parent it keeps its own geometry.
void DialogFrame::fitToParent() {
  if (QWidget* owner = parentWidget()) {
    const QWidget* top = owner->window();
    setGeometry(QRect(top->mapToGlobal(QPoint(0, 0)), top->size()));
  }
}

void DialogFrame::showEvent(QShowEvent* event) {
  fitToParent();
  QDialog::showEvent(event);
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move) fitToParent();
  // The event is only observed here; the window still handles its own move or resize.
  return QDialog::eventFilter(watched, event);
}

void DialogFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void DialogFrame::mousePressEvent(QMouseEvent* event) {
  if (_dismissible && !_card->geometry().contains(event->position().toPoint())) reject();
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
  // QDialog would reject on Escape, so the key is dropped before it gets there; other keys keep
  // their usual dialog behaviour.
  if (event->key() == Qt::Key_Escape && !_dismissible) return;
  QDialog::keyPressEvent(event);
}

}  // namespace kivelo
