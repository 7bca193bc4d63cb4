#include "platform/main_window_controller.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace kivelo {

MainWindowController::MainWindowController(QWidget* window) : _window(window) {}

QPoint MainWindowController::centredPosition(const QSize& size, const QRect& available)
{
    return {available.left() + (available.width() - size.width()) / 2,
            available.top() + (available.height() - size.height()) / 2};
}

QRect MainWindowController::availableAreaUnderPointer()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), kInitialSize);
}

void MainWindowController::prepare()
{
    if (!_window)
        return;
    _window->setWindowFlag(Qt::FramelessWindowHint, true);
    _window->setWindowFlag(Qt::Tool, false);
    _window->setAttribute(Qt::WA_TranslucentBackground, true);
    // A window the platform restored in another state comes up normal-sized.
    _window->setWindowState(_window->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    _window->resize(kInitialSize);
    _window->move(centredPosition(_window->size(), availableAreaUnderPointer()));
    _window->setMinimumSize(kMinimumSize);
    _window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    _window->setWindowTitle(QStringLiteral("kivelo Desktop"));
}

void MainWindowController::showAndFocus()
{
    if (!_window)
        return;
    if (_window->isMinimized())
        _window->showNormal();
    _window->show();
    _window->raise();
    _window->activateWindow();
    _window->setFocus();
}

void MainWindowController::startDragging()
{
    if (_window && _window->windowHandle() != nullptr)
        _window->windowHandle()->startSystemMove();
}

void MainWindowController::startResizing(Qt::Edges edges)
{
    if (!_window || _window->windowHandle() == nullptr || _window->isMaximized() || _window->isFullScreen())
        return;
    _window->windowHandle()->startSystemResize(edges);
}

void MainWindowController::maximize()
{
    if (_window)
        _window->showMaximized();
}

void MainWindowController::unmaximize()
{
    if (_window)
        _window->showNormal();
}

bool MainWindowController::isMaximized() const
{
    return _window && _window->isMaximized();
}

void MainWindowController::minimize()
{
    if (_window)
        _window->showMinimized();
}

void MainWindowController::close()
{
    if (_window)
        _window->close();
}

}  // namespace kivelo
