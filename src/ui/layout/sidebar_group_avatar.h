#pragma once

#include "model/core/account/group.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivelo {

class HoverBuilder;

// The current group's picture above the sidebar's settings item: the group's picture, else the
// first letter of its name, else a group icon. A click opens the group switcher.
class SidebarGroupAvatar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 40;

  explicit SidebarGroupAvatar(std::function<void()> onTap, QWidget* parent = nullptr);

  void setGroup(const std::optional<Group>& group);
  // The letter shown without a picture, or empty when the group icon is shown.
  QString fallbackLetter() const;
  bool showsPicture() const { return !_picture.isNull(); }
  const HoverBuilder* hover() const { return _hover; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void loadPicture(const QString& url);

  std::function<void()> _onTap;
  std::optional<Group> _group;
  QString _pictureKey;
  QPixmap _picture;
  HoverBuilder* _hover;
  bool _listening = false;
};

}  // namespace kivelo
