#pragma once

#include <QColor>
#include <QObject>

#include <functional>

class QVariantAnimation;
class QWidget;

namespace kivelo {

// Tracks the mouse over a widget and keeps the widget's fill colour for the current hover flag.
// A change of fill (hover, a state change announced with refresh()) takes effect at once, or, with
// `animated`, animates over 150 ms with an ease-out curve; a theme change follows the theme's own
// animation. The widget paints fill().
class HoverBuilder : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 150;

  HoverBuilder(QWidget* target, std::function<QColor(bool hovered)> fillFor, bool animated = true);

  bool hovered() const { return _hovered; }
  QColor fill() const { return _fill; }
  // Animates to the fill of the current state (call after the target's own state changed).
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setHovered(bool hovered);

  QWidget* _target;
  std::function<QColor(bool)> _fillFor;
  QVariantAnimation* _animation;
  bool _animated;
  bool _hovered = false;
  QColor _fill;
};

}  // namespace kivelo
