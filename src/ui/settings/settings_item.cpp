/*
 * Paints one settings row by hand and reports taps on it. Setters store a value and ask for a
 * repaint; the places of icon, texts and trailing element are worked out afresh from the current
 * size on each use, so nothing positional is stored. Those places are written for left to right
 * and pass through mirrored() just before use. Painting and the tooltip share fittedTexts(), so
 * they agree on what is cut.
 */
#include "ui/settings/settings_item.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>

namespace kivelo {

namespace {

constexpr int kRadius = 10;
constexpr int kIconSize = 22;

}  // namespace

SettingsItem::SettingsItem(const QString& icon, const QString& title, QWidget* parent)
    : QWidget(parent), _icon(icon), _title(title), _spin(new QVariantAnimation(this)) {
  // The height is fixed to sizeHint(), so setTitle() and setSubtitle() call updateGeometry() to
  // let the layout ask again: adding a subtitle takes the row from 52 to 62.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _spin->setStartValue(0);
  _spin->setEndValue(360);
  _spin->setDuration(900);
  // Turns once every 900 ms without end until setTrailing() stops it.
  _spin->setLoopCount(-1);
  connect(_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

void SettingsItem::setTitle(const QString& title) {
  _title = title;
  updateGeometry();
  update();
}

void SettingsItem::setSubtitle(const QString& subtitle) {
  _subtitle = subtitle;
  offerFullTextAsToolTip(this, fittedTexts());
  updateGeometry();
  update();
}

void SettingsItem::setTrailing(Trailing trailing) {
  _trailing = trailing;
  if (trailing == Trailing::progress)
    _spin->start();
  else
    _spin->stop();
  update();
}

void SettingsItem::setOnTap(std::function<void()> onTap) {
  _onTap = std::move(onTap);
  setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

QSize SettingsItem::sizeHint() const {
  return {360, _subtitle.isEmpty() ? 52 : 62};
}

QRectF SettingsItem::iconRect() const {
  return QRectF(16, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
}

QRectF SettingsItem::trailingRect() const {
  return QRectF(width() - 16 - 20, (height() - 20) / 2.0, 20, 20);
}

// Whole pixels first, then flipped within the row: in a 360 px right-to-left row the icon at 16 to
// 38 lands at 322 to 344.
QRectF SettingsItem::mirrored(const QRectF& r) const {
  return QRectF(QStyle::visualRect(layoutDirection(), rect(), r.toAlignedRect()));
}

QList<FittedText> SettingsItem::fittedTexts() const {
  // At a width of 360 the icon ends at 38 and the trailing element starts at 324, so the text runs
  // from 52 to 312.
  const qreal textLeft = iconRect().right() + 14;
  const qreal textWidth = trailingRect().left() - 12 - textLeft;
  QFont titleFont = font();
  titleFont.setPixelSize(14);
  if (_subtitle.isEmpty()) {
    return {FittedText::fit(_title, titleFont, mirrored(QRectF(textLeft, 0, textWidth, height())))};
  }
  QFont subtitleFont = font();
  subtitleFont.setPixelSize(12);
  return {FittedText::fit(_title, titleFont, mirrored(QRectF(textLeft, 10, textWidth, 22))),
          FittedText::fit(_subtitle, subtitleFont, mirrored(QRectF(textLeft, 32, textWidth, 18)))};
}

void SettingsItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  offerFullTextAsToolTip(this, fittedTexts());
}

void SettingsItem::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) update();
  QWidget::changeEvent(event);
}

void SettingsItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppColors colors = AppTheme::colors();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(colors.border(), 1));
  painter.setBrush(colors.secondaryBackground());
  painter.drawRoundedRect(box, kRadius, kRadius);
  if (_hovered && _onTap) {
    // A tappable row under the mouse takes the faint hover fill over its panel.
    painter.setBrush(colors.quaternaryFill());
    painter.drawRoundedRect(box, kRadius, kRadius);
  }

  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  MaterialIcon::paint(painter, mirrored(iconRect()), _icon, colors.label());

  // The text starts at the row's start whatever script it is written in.
  painter.setLayoutDirection(layoutDirection());
  const QList<FittedText> texts = fittedTexts();
  // Matches the order of fittedTexts(), which gives at most two entries; a third would need a
  // colour here.
  const QColor textColors[] = {colors.label(), colors.secondaryLabel()};
  for (qsizetype i = 0; i < texts.size(); ++i) {
    painter.setFont(texts.at(i).font);
    painter.setPen(textColors[i]);
    painter.drawText(texts.at(i).box, Qt::AlignVCenter | Qt::AlignLeft, texts.at(i).shown);
  }

  const QRectF trailing = mirrored(trailingRect());
  switch (_trailing) {
    case Trailing::chevron:
      MaterialIcon::paint(painter, trailing,
                          rightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                          colors.tertiaryLabel());
      break;
    case Trailing::refresh:
      MaterialIcon::paint(painter, trailing, QStringLiteral("refresh"), colors.tertiaryLabel());
      break;
    case Trailing::progress: {
      QPen pen(colors.blue(), 2);
      pen.setCapStyle(Qt::RoundCap);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // drawArc() counts sixteenths of a degree, counter-clockwise. The negated start makes the
      // spinner turn clockwise: at a value of 90 it starts at -1440 and spans 4320, three quarters
      // of a circle.
      painter.drawArc(trailing.adjusted(2, 2, -2, -2), -_spin->currentValue().toInt() * 16, 270 * 16);
      break;
    }
  }
}

void SettingsItem::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) {
    // Called through a copy because the action can replace _onTap while it runs: the update row's
    // action starts a check, which calls setOnTap({}) on this same row.
    const auto onTap = _onTap;
    onTap();
  }
}

void SettingsItem::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void SettingsItem::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

}  // namespace kivelo
