#pragma once

#include "design_system/app_colors.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace kivelo {

// A dialog action: a text button in a colour, or a filled button (white text on the colour, 8 px
// corners). Without an action it is disabled (a filled one at 50 % opacity); busy, a filled button
// shows a small spinner in place of its text.
class DialogButton : public QWidget {
  Q_OBJECT

 public:
  enum class Style { text, filled };

  DialogButton(const QString& text, Style style, AppColorSlot slot, QWidget* parent = nullptr,
               int pixelSize = 14);

  void setOnTap(std::function<void()> onTap);
  bool isActive() const { return static_cast<bool>(_onTap); }
  void setBusy(bool busy);
  bool isBusy() const { return _busy; }
  QString text() const { return _text; }
  void setText(const QString& text);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QFont textFont() const;

  QString _text;
  Style _style;
  AppColorSlot _slot;
  int _pixelSize;
  std::function<void()> _onTap;
  bool _busy = false;
  bool _hovered = false;
  int _spinAngle = 0;
  QVariantAnimation* _spin = nullptr;
};

}  // namespace kivelo
