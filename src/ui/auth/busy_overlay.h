#pragma once

#include <QWidget>

namespace kivelo {

// A layer over its parent while something runs: black at 26 % opacity with a spinner in the
// middle. It covers the parent's whole area and swallows the mouse, so nothing below it can be
// clicked; it is hidden until shown.
class BusyOverlay : public QWidget {
    Q_OBJECT

public:
    explicit BusyOverlay(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace kivelo
