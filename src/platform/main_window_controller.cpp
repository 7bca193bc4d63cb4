/*
 * Sets up a frameless widget window and carries out what a system title bar would otherwise offer.
 * The window is not owned: it is held through a QPointer, and the member functions do nothing once
 * it is gone. Maximised takes two forms, the window system's own state and a window stretched by
 * hand. In the second form a dynamic property on the widget is both the marker and the geometry to
 * restore, so the static functions need no controller object.
 */
#include "platform/main_window_controller.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace kivelo {

namespace {

// The geometry a window had by hand-made maximising, kept on the window itself so that either
// title bar (login page, desktop) restores it.
constexpr const char* kFilledFrom = "kiveloNormalGeometryBeforeFill";

}  // namespace

MainWindowController::MainWindowController(QWidget* window) : _window(window) {}

QPoint MainWindowController::centredPosition(const QSize& size, const QRect& available)
{
    // For 1200 x 800 in a 1920 x 1040 area at (0, 40) this gives (360, 160). A window larger than
    // the area gets a negative offset and sticks out evenly on both sides.
    return {available.left() + (available.width() - size.width()) / 2,
            available.top() + (available.height() - size.height()) / 2};
}

QRect MainWindowController::availableAreaUnderPointer()
{
    // No screen is found when the pointer lies outside them all. With no primary screen either,
    // the fallback has the initial size, so a window of that size is centred at (0, 0).
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), kInitialSize);
}

void MainWindowController::prepare()
{
    if (!_window)
        return;
    // Changing window flags hides a widget that is already showing, so this belongs before
    // showAndFocus().
    _window->setWindowFlag(Qt::FramelessWindowHint, true);
    _window->setWindowFlag(Qt::Tool, false);
    _window->setAttribute(Qt::WA_TranslucentBackground, true);
    // A window the platform restored in another state comes up normal-sized.
    _window->setWindowState(_window->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    _window->resize(kInitialSize);
    // Reads the size back, because limits set earlier on the widget may have altered the requested
    // one.
    _window->move(centredPosition(_window->size(), availableAreaUnderPointer()));
    _window->setMinimumSize(kMinimumSize);
    _window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    _window->setWindowTitle(QStringLiteral("kivelo Desktop"));
}

void MainWindowController::showAndFocus()
{
    if (!_window)
        return;
    // show() alone would leave a minimised window minimised.
    if (_window->isMinimized())
        _window->showNormal();
    _window->show();
    _window->raise();
    _window->activateWindow();
    _window->setFocus();
}

void MainWindowController::startDragging()
{
    // The native handle is null until the platform window has been created. Afterwards the window
    // system runs the move itself.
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
    if (_window && !isWindowMaximized(_window))
        maximizeWindow(_window);
}

void MainWindowController::unmaximize()
{
    if (_window && isWindowMaximized(_window))
        restoreWindow(_window);
}

bool MainWindowController::isMaximized() const
{
    return _window && isWindowMaximized(_window);
}

bool MainWindowController::isWindowMaximized(const QWidget* window)
{
    // A window filled by hand does not carry the system's maximised state, so both signs have to
    // be checked.
    return window->isMaximized() || window->property(kFilledFrom).isValid();
}

void MainWindowController::toggleMaximized(QWidget* window)
{
    if (isWindowMaximized(window))
        restoreWindow(window);
    else
        maximizeWindow(window);
}

void MainWindowController::maximizeWindow(QWidget* window)
{
    // Taken before the request, since the geometry may already have changed when the timer fires.
    const QRect before = window->geometry();
    window->showMaximized();
    // The request is answered asynchronously, if at all: look again shortly, and fill the work
    // area by hand when the window manager left the window as it was.
    QPointer<QWidget> guarded(window);
    // With the window as context object, the timer's callback is dropped if the window is
    // destroyed first.
    QTimer::singleShot(150, window, [guarded, before] {
        if (!guarded || guarded->isMaximized() || guarded->isMinimized())
            return;
        QScreen* screen = guarded->screen();
        if (screen == nullptr)
            return;
        const QRect area = screen->availableGeometry();
        if (guarded->geometry() == area)
            return;
        // A window at (360, 160) sized 1200 x 800 has that rectangle stored here before it takes
        // the work area; restoreWindow() puts it back.
        guarded->setProperty(kFilledFrom, before);
        guarded->setGeometry(area);
    });
}

void MainWindowController::restoreWindow(QWidget* window)
{
    const QVariant filled = window->property(kFilledFrom);
    if (filled.isValid()) {
        // An invalid QVariant removes the dynamic property. Doing so before the geometry changes
        // lets handlers that run during the resize see a normal window.
        window->setProperty(kFilledFrom, QVariant());
        window->setGeometry(filled.toRect());
        return;
    }
    window->showNormal();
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
