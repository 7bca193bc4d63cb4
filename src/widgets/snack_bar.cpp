#include "widgets/snack_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kivelo {

namespace {

constexpr int kMargin = 16;
constexpr int kPaddingH = 16;
constexpr int kPaddingV = 12;
constexpr int kHeight = 48;
constexpr int kMaxWidth = 720;
// A message longer than a line wraps onto more lines, up to this many (then it is cut with an
// ellipsis): cut after one line, 'Deleted "…" for this ev…' hid which deletion it reported.
constexpr int kMaxLines = 4;

QFont snackFont(const QWidget* widget) {
  QFont f = widget->font();
  f.setPixelSize(14);
  return f;
}

// The message as shown in `width` (wrapped, cut after kMaxLines) and the height it takes.
struct SnackLines {
  QString text;
  int height = 0;
};

SnackLines snackLines(const QString& message, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  QStringList lines;
  QTextLayout layout(message, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  int height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (lines.size() == kMaxLines) {
      lines.last() = metrics.elidedText(lines.last() + message.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    lines.append(message.mid(line.textStart(), line.textLength()).trimmed());
    height += int(std::ceil(std::max<qreal>(line.height(), metrics.height())));
  }
  layout.endLayout();
  return {lines.join(QLatin1Char('\n')), height};
}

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
  const QFont f = snackFont(this);
  // Rounded up, and a pixel more: a line exactly as wide as its text wraps its last word.
  const int textWidth = int(std::ceil(QFontMetricsF(f).horizontalAdvance(_text))) + 1 + 2 * kPaddingH;
  const int width = std::max(0, std::min({kMaxWidth, window->width() - 2 * kMargin, std::max(textWidth, 240)}));
  const int height = std::max(kHeight, snackLines(_text, f, width - 2 * kPaddingH).height + 2 * kPaddingV);
  setGeometry((window->width() - width) / 2, window->height() - height - kMargin, width, height);
}

QString SnackBar::shownText() const {
  return snackLines(_text, snackFont(this), width() - 2 * kPaddingH).text;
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
  const QFont f = snackFont(this);
  painter.setFont(f);
  painter.setPen(Qt::white);
  const QRect textRect = rect().adjusted(kPaddingH, 0, -kPaddingH, 0);
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

}  // namespace kivelo
