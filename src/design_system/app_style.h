#pragma once

#include <QProxyStyle>

namespace kivelo {

// The application style: the platform style with the client's scroll bars (thin, rounded, no
// arrow buttons, in the theme's colours read at paint time, so they follow a theme change
// without any widget doing anything). Every widget passes through polish() here, so the rules
// that hold for every control of the client are applied there: the scroll bars keep this look
// under any style sheet, and the wheel turns a drop-down, spin box or slider only while it has
// the keyboard focus (WheelGuard).
class AppStyle : public QProxyStyle {
  Q_OBJECT

 public:
  static constexpr int kScrollBarExtent = 10;

  AppStyle();

  // Makes it the application's style (once a QApplication exists).
  static void install();

  using QProxyStyle::polish;
  void polish(QWidget* widget) override;

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  // Text of labels and controls placed by the height its glyphs take (DrawnText): a line drawn
  // from a face with deeper descents than the first one keeps its lower strokes.
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                    const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace kivelo
