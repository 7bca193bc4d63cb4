#pragma once

#include "ui/components/fitted_text.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace kivelo {

// One row of the settings dialog: a panel with an icon, a title, an optional subtitle and a
// trailing element (a chevron, a refresh icon or a spinner). Without a tap action the row does not
// react to clicks. Everything is placed by the layout direction (the icon at the start, the
// trailing element at the end), and a title or subtitle too long for the row is cut with an
// ellipsis and offered whole as the tooltip.
class SettingsItem : public QWidget, public FittedTextOwner {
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
  QList<FittedText> fittedTexts() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString _icon;
  QString _title;
  QString _subtitle;
  Trailing _trailing = Trailing::chevron;
  std::function<void()> _onTap;
  bool _hovered = false;
  QVariantAnimation* _spin;

  // Where the parts go in a left-to-right row of the current size; mirrored when painted.
  QRectF iconRect() const;
  QRectF trailingRect() const;
  // A place given for left to right, in the layout direction.
  QRectF mirrored(const QRectF& r) const;
};

}  // namespace kivelo
