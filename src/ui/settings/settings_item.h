#pragma once

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace kivelo {

// One row of the settings dialog: a panel with an icon, a title, an optional subtitle and a
// trailing element (a chevron, a refresh icon or a spinner). Without a tap action the row does not
// react to clicks.
class SettingsItem : public QWidget {
  Q_OBJECT

 public:
  enum class Trailing { chevron, refresh, progress };

  SettingsItem(const QString& icon, const QString& title, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);
  QString subtitle() const { return _subtitle; }
  QString title() const { return _title; }
  void setTrailing(Trailing trailing);
  Trailing trailing() const { return _trailing; }
  void setOnTap(std::function<void()> onTap);
  bool isTappable() const { return static_cast<bool>(_onTap); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString _icon;
  QString _title;
  QString _subtitle;
  Trailing _trailing = Trailing::chevron;
  std::function<void()> _onTap;
  bool _hovered = false;
  QVariantAnimation* _spin;
};

}  // namespace kivelo
