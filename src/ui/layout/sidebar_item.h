#pragma once

#include "ui/components/fitted_text.h"

#include <QWidget>

#include <functional>

namespace kivelo {

class HoverBuilder;

// One entry of the sidebar: a 22 px icon over a 10 px label in a box with rounded corners.
// The icon is either an SVG picture drawn in one colour or a glyph of the icon font. Selected,
// the box is filled and the icon turns blue; hovered, an unselected box takes a faint fill. A
// label wider than the box takes as many lines as it needs, breaking between words where it can
// and inside a word wider than the box. The item takes the width it is given and the height its
// label needs at that width.
class SidebarItem : public QWidget, public FittedTextOwner {
  Q_OBJECT

 public:
  enum class IconKind { svg, glyph };

  static constexpr int kIconSize = 22;
  static constexpr int kPadding = 8;  // inside the box, above and below

  SidebarItem(IconKind kind, const QString& icon, const QString& label, std::function<void()> onTap,
              QWidget* parent = nullptr);

  IconKind iconKind() const { return _kind; }
  QString icon() const { return _icon; }
  QString label() const { return _label; }
  bool isSelected() const { return _selected; }
  void setSelected(bool selected);
  void setLabel(const QString& label);
  // The item's height at the sidebar's full width, whatever width it has now.
  int nominalHeight() const;

  const HoverBuilder* hover() const { return _hover; }
  QColor iconColor() const;

  QSize sizeHint() const override;
  // Narrower than the sidebar where a scroll bar takes part of it: an item kept at the full width
  // lay under the bar, which covered the ends of its label.
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QList<FittedText> fittedTexts() const override;

  // An SVG picture with every shape filled in `color`.
  static QImage tintedSvg(const QString& path, int size, const QColor& color, qreal devicePixelRatio);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QFont labelFont() const;
  // The label as it fits an item of `itemWidth`.
  FittedText labelAt(qreal itemWidth) const;

  IconKind _kind;
  QString _icon;
  QString _label;
  std::function<void()> _onTap;
  bool _selected = false;
  HoverBuilder* _hover;
};

}  // namespace kivelo
