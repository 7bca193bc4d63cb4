#pragma once

#include <Qt>

namespace kivelo {

// What the client's own title bar asks of the window manager for the frameless main window.
class WindowController
{
public:
    virtual ~WindowController() = default;

    // Starts moving the window with the pointer (called on a press in the title bar).
    virtual void startDragging() = 0;
    // Starts resizing from the given edges; ignored while maximised or full screen.
    virtual void startResizing(Qt::Edges edges) = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMaximized() const = 0;
    virtual void minimize() = 0;
    virtual void close() = 0;
};

}  // namespace kivelo
