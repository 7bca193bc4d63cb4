#pragma once

#include "platform/window_controller.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>


namespace kivelo {

// The window manager of the frameless main window: prepares the window before it is first shown
// (size, minimum size, centring, no system title bar) and serves the client's own title bar.
class MainWindowController : public WindowController
{
public:
    static constexpr QSize kInitialSize{1200, 800};
    static constexpr QSize kMinimumSize{900, 600};

    explicit MainWindowController(QWidget* window);

    // Applies the window options: frameless, transparent background, title "kivelo Desktop",
    // shown in the task bar, normal state (not maximised, minimised or full screen), 1200 x 800
    // centred on the work area of the display under the pointer, no smaller than 900 x 600.
    void prepare();
    // Shows, raises and focuses the prepared window.
    void showAndFocus();

    // The top-left corner that centres a window of `size` in `available` (a display's work area).
    static QPoint centredPosition(const QSize& size, const QRect& available);
    // The work area of the display under the pointer, or of the primary display.
    static QRect availableAreaUnderPointer();

    // The title bars' maximise button and double click: maximises, or restores a maximised window.
    // A window manager that ignores the request for a frameless window (several do) gets the
    // window laid over the display's work area instead, and restored from there.
    static void toggleMaximized(QWidget* window);
    static bool isWindowMaximized(const QWidget* window);

    void startDragging() override;
    void startResizing(Qt::Edges edges) override;
    void maximize() override;
    void unmaximize() override;
    bool isMaximized() const override;
    void minimize() override;
    void close() override;

private:
    static void maximizeWindow(QWidget* window);
    static void restoreWindow(QWidget* window);

    QPointer<QWidget> _window;
};

}  // namespace kivelo
