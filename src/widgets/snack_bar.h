#pragma once

#include <QColor>
#include <QWidget>

namespace kivelo {

// A short message at the bottom of the window: white text on a coloured bar (green for success,
// red for failure by convention) that goes away by itself. A new message replaces the one shown.
class SnackBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultDurationMs = 4000;

  // Shows the message over the window of `anchor`; returns the bar (owned by that window), or
  // nullptr (showing nothing) when there is no anchor.
  static SnackBar* show(QWidget* anchor, const QString& text, const QColor& background,
                        int durationMs = kDefaultDurationMs);

  QString text() const { return _text; }
  // The message as drawn: wrapped onto up to four lines, cut with an ellipsis only beyond them.
  QString shownText() const;
  QColor background() const { return _background; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SnackBar(QWidget* window, const QString& text, const QColor& background);
  void place();

  QString _text;
  QColor _background;
};

}  // namespace kivelo
