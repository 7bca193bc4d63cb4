#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

class QVBoxLayout;

namespace kivelo {

// A modal dialog drawn inside the window: it covers its parent window with a dimmed barrier and
// centres a card with rounded corners on it. A click on the barrier or Escape closes it unless it
// is made non-dismissible. Subclasses fill card() through cardLayout().
class DialogFrame : public QDialog {
  Q_OBJECT

 public:
  DialogFrame(int cardWidth, QWidget* parent, int cornerRadius = 12);

  QWidget* card() const { return _card; }
  QVBoxLayout* cardLayout() const { return _cardLayout; }
  void setDismissible(bool dismissible) { _dismissible = dismissible; }

  // A square close button with a cross icon.
  static QWidget* closeButton(QWidget* parent, std::function<void()> onPressed, int iconSize = 20);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitToParent();

  QWidget* _card;
  QVBoxLayout* _cardLayout;
  bool _dismissible = true;
};

}  // namespace kivelo
