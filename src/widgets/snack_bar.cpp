#include "widgets/snack_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace kivelo {

namespace {

constexpr int kMargin = 16;
constexpr int kPaddingH = 16;
constexpr int kHeight = 48;
constexpr int kMaxWidth = 560;

}  // namespace

SnackBar* SnackBar::show(QWidget* anchor, const QString& text, const QColor& background, int durationMs) {
  if (anchor == nullptr) return nullptr;
  QWidget* window = anchor->window();
  for (SnackBar* old : window->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
    old->deleteLater();
  auto* bar = new SnackBar(window, text, background);
  bar->QWidget::show();
  bar->raise();
  QTimer::singleShot(durationMs, bar, &QObject::deleteLater);
  return bar;
}

SnackBar::SnackBar(QWidget* window, const QString& text, const QColor& background)
    : QWidget(window), _text(text), _background(background) {
  setObjectName(QStringLiteral("snackBar"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  window->installEventFilter(this);
  place();
}

void SnackBar::place() {
  const QWidget* window = parentWidget();
  QFont f = font();
  f.setPixelSize(14);
  const int textWidth = QFontMetrics(f).horizontalAdvance(_text) + 2 * kPaddingH;
  const int width = std::min({kMaxWidth, window->width() - 2 * kMargin, std::max(textWidth, 240)});
  setGeometry((window->width() - width) / 2, window->height() - kHeight - kMargin, width, kHeight);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_background);
  painter.drawRoundedRect(QRectF(rect()), 8, 8);
  QFont f = font();
  f.setPixelSize(14);
  painter.setFont(f);
  painter.setPen(Qt::white);
  const QRect textRect = rect().adjusted(kPaddingH, 0, -kPaddingH, 0);
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetrics(f).elidedText(_text, Qt::ElideRight, textRect.width()));
}

}  // namespace kivelo
