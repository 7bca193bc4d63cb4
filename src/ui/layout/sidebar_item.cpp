/*
 * Paints one sidebar entry, an icon above a wrapped label, and reports the height that label
 * needs. labelAt() does the wrapping for a given width, and the height, the tool tip and the
 * painted text all come from it, so they agree. Whatever alters the wrapping (text, selection,
 * width) must therefore refresh the tool tip, and a change of text or selection must also announce
 * new geometry. In the sidebar that announcement leads to fitItems(), which adds up the items'
 * nominal heights to decide on the scroll bar.
 */
#include "ui/layout/sidebar_item.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "ui/layout/hover_builder.h"

#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace kivelo {

namespace {

constexpr int kMargin = 8;   // outside the box, left and right
constexpr int kGap = 4;
constexpr int kItemRadius = 8;
constexpr int kLabelPixelSize = 10;
// The label takes as many lines as it needs.
constexpr int kMaxLabelLines = 1000;
// Must match DesktopSidebar::kWidth, since fitItems() relies on heights measured at this width.
constexpr int kNominalWidth = 72;

}  // namespace

SidebarItem::SidebarItem(IconKind kind, const QString& icon, const QString& label,
                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _kind(kind), _icon(icon), _label(label), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // The label is painted, so screen readers get it as the name.
  setAccessibleName(label);
  _hover = new HoverBuilder(this, [this](bool hovered) {
    const AppColors colors = AppTheme::colors();
    // Selection wins over hover: a selected item keeps the same fill under the pointer.
    if (_selected) return colors.tertiaryFill();
    return hovered ? colors.quaternaryFill() : QColor(Qt::transparent);
  });
}

void SidebarItem::setSelected(bool selected) {
  if (_selected == selected) return;
  // Changed before the calls below, because the fill function and labelFont() both read it.
  _selected = selected;
  _hover->refresh();
  // A selected label is set in a heavier weight, so it can run wider and wrap differently; the
  // tool tip and the height are worked out again.
  offerFullTextAsToolTip(this, fittedTexts());
  updateGeometry();
  update();
}

void SidebarItem::setLabel(const QString& label) {
  _label = label;
  setAccessibleName(label);
  offerFullTextAsToolTip(this, fittedTexts());
  updateGeometry();
  update();
}

QColor SidebarItem::iconColor() const {
  return _selected ? AppTheme::colors().blue() : AppTheme::colors().secondaryLabel();
}

QFont SidebarItem::labelFont() const {
  QFont font = this->font();
  font.setPixelSize(kLabelPixelSize);
  font.setWeight(_selected ? QFont::DemiBold : QFont::Medium);
  return font;
}

int SidebarItem::heightForWidth(int width) const {
  const FittedText label = labelAt(width);
  // The fixed parts add up to 8 + 22 + 4 + 8 = 42 px. The label height is rounded up so its last
  // line is not cut: 11.4 px counts as 12 and gives 54.
  return kPadding + kIconSize + kGap + qCeil(label.box.height()) + kPadding;
}

int SidebarItem::nominalHeight() const { return heightForWidth(kNominalWidth); }

QSize SidebarItem::sizeHint() const { return {kNominalWidth, nominalHeight()}; }

// The width can shrink to 2 * 8 + 22 = 38 px, just the icon and its margins, while the height
// stays the one for the full width.
QSize SidebarItem::minimumSizeHint() const { return {2 * kMargin + kIconSize, nominalHeight()}; }

void SidebarItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // fittedTexts() wraps at the current width, so the tool tip has to follow each resize.
  offerFullTextAsToolTip(this, fittedTexts());
}

QImage SidebarItem::tintedSvg(const QString& path, int size, const QColor& color, qreal devicePixelRatio) {
  // Rendered in device pixels to stay sharp: size 22 at a ratio of 1.5 gives a 33 px image.
  const int pixels = qRound(size * devicePixelRatio);
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // SourceIn keeps the alpha already drawn and replaces the colour, so the SVG's own colours do
    // not matter and its antialiased edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
  }
  // Set only after painting. With the ratio already on the image, the painter would scale its
  // coordinates and the 33 px rectangle would overshoot the image.
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

FittedText SidebarItem::labelAt(qreal itemWidth) const {
  // Within the box, under the icon.
  const QRectF labelBox(kMargin, kPadding + kIconSize + kGap, itemWidth - 2 * kMargin, 0);
  // Lines end between words; a word wider than the box goes on on the next line.
  return FittedText::wrap(_label, labelFont(), labelBox, kMaxLabelLines, FittedText::Breaks::betweenWordsOrAnywhere);
}

QList<FittedText> SidebarItem::fittedTexts() const { return {labelAt(width())}; }

void SidebarItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(kMargin, 0, -kMargin, 0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_hover->fill());
  painter.drawRoundedRect(box, kItemRadius, kItemRadius);

  const QColor color = iconColor();
  const QRectF iconRect(box.center().x() - kIconSize / 2.0, box.top() + kPadding, kIconSize, kIconSize);
  if (_kind == IconKind::svg) {
    // Rendering a 22 px SVG is cheap, but a page switch repaints every item: keep the last few.
    static QHash<QString, QImage> cache;
    const qreal ratio = devicePixelRatioF();
    // The key holds what varies between images: icon, colour and pixel ratio. A selection or theme
    // change thus finds or adds another entry instead of reusing a wrongly coloured one.
    const QString key =
        _icon + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(ratio);
    auto it = cache.find(key);
    if (it == cache.end()) {
      // Bounds the cache shared by all items. It is emptied before the insert, so the iterator
      // taken from insert() stays valid for the drawing below.
      if (cache.size() > 256) cache.clear();
      it = cache.insert(key, tintedSvg(_icon, kIconSize, color, ratio));
    }
    painter.drawImage(iconRect.topLeft(), *it);
  } else {
    MaterialIcon::paint(painter, iconRect, _icon, color);
  }

  // fittedTexts() returns exactly one entry, so taking the first needs no check.
  const FittedText label = fittedTexts().constFirst();
  painter.setFont(label.font);
  painter.setPen(_selected ? AppTheme::colors().label() : AppTheme::colors().secondaryLabel());
  painter.drawText(label.box, Qt::AlignHCenter | Qt::AlignTop, label.shown);
}

void SidebarItem::mouseReleaseEvent(QMouseEvent* event) {
  // The box answers clicks, not the margins beside it.
  const QRectF box = QRectF(rect()).adjusted(kMargin, 0, -kMargin, 0);
  if (event->button() == Qt::LeftButton && box.contains(event->position()) && _onTap) _onTap();
}

}  // namespace kivelo
