#pragma once

#include <QPointer>
#include <QWidget>

namespace kivelo {

// The dimmed layer between a dialog and the window below it: it covers the whole window, takes
// every click meant for the screen underneath and reports it, so a dismissible dialog can close
// on a click outside it.
class DialogBarrier : public QWidget
{
    Q_OBJECT

public:
    explicit DialogBarrier(QWidget* window);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> _window;
};

}  // namespace kivelo
