/*
 * Draws the scroll bars itself and leaves other controls to the Fusion style, apart from how their
 * text is placed and coloured. sliderRect() computes the thumb; subControlRect() derives the parts
 * of the bar from it, and drawComplexControl() paints the thumb where subControlRect() puts it, so
 * what is seen and what reacts to the mouse agree. polish() prepares each widget, keeping style
 * sheets from taking over the bars.
 */
#include "design_system/app_style.h"

#include "design_system/app_theme.h"
#include "design_system/drawn_text.h"
#include "design_system/wheel_guard.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace kivelo {

namespace {

// In pixels. sliderRect() and pixelMetric() share it, so the reported minimum matches the one
// drawn.
constexpr int kMinimumSlider = 24;

// The slider's place along the whole groove (there are no arrow buttons to leave room for).
QRect sliderRect(const QStyleOptionSlider& bar) {
  const bool horizontal = bar.orientation == Qt::Horizontal;
  const int length = horizontal ? bar.rect.width() : bar.rect.height();
  // 64-bit, because maximum minus minimum can exceed an int, as can length times pageStep below.
  const qint64 range = qint64(bar.maximum) - bar.minimum;
  int sliderLength = length;
  // The thumb takes the visible share of the content: a 400 px groove with range 0 to 900 and page
  // step 100 gives 400 * 100 / 1000 = 40 px. At a range of 9900 that would be 4 px, so it is
  // raised to 24. The inner min() keeps the bounds in order for grooves shorter than 24 px, since
  // std::clamp needs low <= high. With an empty range the thumb fills the groove.
  if (range > 0) {
    sliderLength = int(qint64(length) * bar.pageStep / (range + bar.pageStep));
    sliderLength = std::clamp(sliderLength, std::min(kMinimumSlider, length), length);
  }
  // The thumb travels only the length it does not cover: with 400 and 40 px, position 450 of 900
  // lies at 180 of 360.
  const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                    length - sliderLength, bar.upsideDown);
  return horizontal ? QRect(bar.rect.x() + start, bar.rect.y(), sliderLength, bar.rect.height())
                    : QRect(bar.rect.x(), bar.rect.y() + start, bar.rect.width(), sliderLength);
}

// A style sheet of a scroll area or a form that reaches its scroll bars (a background for "every
// widget inside", "QScrollArea > QWidget > QWidget") makes the style sheet engine draw them
// itself: the old bar with arrow buttons. A sheet of the bar's own always wins over the ones
// around it, and this one leaves nothing for that engine to draw, so the bar is ours again.
const QString kScrollBarOwnSheet = QStringLiteral(
    "QScrollBar { background: none; border-style: native; margin: 0px; padding: 0px; }");

void keepScrollBarLook(QScrollBar* bar) {
  // Setting the sheet can polish the bar again; the sheet is no longer empty then, so that second
  // pass ends here.
  if (!bar->styleSheet().isEmpty()) return;  // ours already, or styled on purpose
  // The style sheet engine's class is private to Qt, hence the test by name. Bars that no sheet
  // reaches need nothing.
  if (!bar->style()->inherits("QStyleSheetStyle")) return;
  bar->setStyleSheet(kScrollBarOwnSheet);
}

}  // namespace

// The proxy takes ownership of the Fusion style.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::install() {
  // The cast also yields null when there is no application object or only a non-widget one.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (qobject_cast<AppStyle*>(QApplication::style())) return;
  // QApplication takes ownership of the style.
  QApplication::setStyle(new AppStyle);
}

void AppStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (auto* bar = qobject_cast<QScrollBar*>(widget)) keepScrollBarLook(bar);
  WheelGuard::apply(widget);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  if (metric == PM_ScrollBarExtent) return kScrollBarExtent;
  if (metric == PM_ScrollBarSliderMin) return kMinimumSlider;
  // No overlap: the bar sits beside the content instead of covering it.
  if (metric == PM_ScrollView_ScrollBarOverlap) return 0;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

void AppStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                            const QString& text, QPalette::ColorRole textRole) const {
  if (text.isEmpty()) return;
  // The pen is changed below and must be put back, since callers go on using the painter. With
  // NoRole the text is drawn in the caller's pen.
  const QPen saved = painter->pen();
  if (textRole != QPalette::NoRole) painter->setPen(QPen(palette.brush(textRole), saved.widthF()));
  // Etched text is a light copy moved one pixel right and down, drawn first so that the real text
  // lies on top.
  if (!enabled && proxy()->styleHint(SH_EtchDisabledText)) {
    const QPen pen = painter->pen();
    painter->setPen(palette.light().color());
    DrawnText::draw(*painter, QRectF(rect.adjusted(1, 1, 1, 1)), flags, text);
    painter->setPen(pen);
  }
  DrawnText::draw(*painter, QRectF(rect), flags, text);
  painter->setPen(saved);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
  // A click in the groove jumps there, as on the platforms whose look the client follows.
  if (hint == SH_ScrollBar_LeftClickAbsolutePosition) return true;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                               const QWidget* widget) const {
  if (control != CC_ScrollBar) return QProxyStyle::subControlRect(control, option, sub, widget);
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (!bar) return QProxyStyle::subControlRect(control, option, sub, widget);
  // Computed left to right; the mirroring for right-to-left layouts happens once, in the return
  // statement.
  const QRect slider = sliderRect(*bar);
  const bool horizontal = bar->orientation == Qt::Horizontal;
  QRect result;
  // Page areas and slider tile the groove without gaps. QRect::right() is the last pixel inside,
  // hence the + 1: with a groove of 0 to 399 and a slider of 180 to 219, the areas are 180, 40 and
  // 180 px wide.
  switch (sub) {
    case SC_ScrollBarAddLine:
    case SC_ScrollBarSubLine:
      break;  // no arrow buttons
    case SC_ScrollBarGroove:
      result = bar->rect;
      break;
    case SC_ScrollBarSlider:
      result = slider;
      break;
    case SC_ScrollBarSubPage:
      result = horizontal ? QRect(bar->rect.left(), bar->rect.top(), slider.left() - bar->rect.left(),
                                  bar->rect.height())
                          : QRect(bar->rect.left(), bar->rect.top(), bar->rect.width(),
                                  slider.top() - bar->rect.top());
      break;
    case SC_ScrollBarAddPage:
      result = horizontal ? QRect(slider.right() + 1, bar->rect.top(), bar->rect.right() - slider.right(),
                                  bar->rect.height())
                          : QRect(bar->rect.left(), slider.bottom() + 1, bar->rect.width(),
                                  bar->rect.bottom() - slider.bottom());
      break;
    default:
      break;
  }
  return visualRect(bar->direction, bar->rect, result);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // Nothing to scroll, so no thumb is drawn; the bar's space stays as it is.
  if (bar->minimum == bar->maximum) return;
  const AppColors colors = AppTheme::colors();
  const bool active = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_MouseOver);
  const bool pressed = (bar->state & State_Sunken) && (bar->activeSubControls & SC_ScrollBarSlider);
  QColor thumb = colors.secondaryLabel();
  // This replaces the alpha of secondaryLabel instead of scaling it. Pressed wins over hovered.
  thumb.setAlphaF(pressed ? 0.7 : active ? 0.55 : 0.35);
  // Asked through subControlRect(), not sliderRect(), to get the mirrored place in right-to-left
  // layouts.
  const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
  // The 2 px inset leaves a 6 px thumb in the 10 px bar, with a radius of 3 for fully round ends.
  const QRectF shape = QRectF(slider).adjusted(2, 2, -2, -2);
  const qreal radius = std::min(shape.width(), shape.height()) / 2.0;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(thumb);
  painter->drawRoundedRect(shape, radius, radius);
  painter->restore();
}

}  // namespace kivelo
