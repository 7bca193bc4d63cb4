#pragma once

#include "model/core/account/group.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace kivelo {

class WindowButton;

// The 52 px bar across the top of the desktop window: the window's drag area (double-click
// toggles maximised), the current group's name that opens the group switcher, and the minimise,
// maximise and close buttons.
class TitleBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 52;

  explicit TitleBar(std::function<void()> onGroupTap, QWidget* parent = nullptr);

  void setGroup(const std::optional<Group>& group);
  // The text of the group name button: the group's name, or "kivelo" without a group.
  QString groupText() const;

  // Maximises the window, or restores it when it is maximised.
  static void toggleMaximised(QWidget* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QWidget* _groupButton;
  QLabel* _groupLabel;
};

}  // namespace kivelo
