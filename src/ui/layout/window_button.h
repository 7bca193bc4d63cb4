#pragma once

#include <QWidget>

#include <functional>

namespace kivelo {

class HoverBuilder;

// One of the title bar's minimise, maximise and close buttons: a 46 px wide click target the
// height of the bar, drawing a 46 x 32 box around a 16 px icon. Hovered, the box takes a faint
// fill, or red with a white icon for the close button.
class WindowButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 46;
  static constexpr int kBoxHeight = 32;
  static constexpr int kIconSize = 16;

  WindowButton(const QString& iconName, std::function<void()> onPressed, bool isClose,
               QWidget* parent = nullptr);

  bool isClose() const { return _isClose; }
  const HoverBuilder* hover() const { return _hover; }
  // The icon colour for the current hover state.
  QColor iconColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QString _iconName;
  std::function<void()> _onPressed;
  bool _isClose;
  HoverBuilder* _hover;
};

}  // namespace kivelo
