#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QWindow;

namespace kivelo {

// Gives a frameless top-level window the resize edges a framed one has: near any edge or corner
// the pointer shows the resize cursor, and a left press there starts the platform's resize from
// that edge instead of reaching the widget below. It watches the window's native handle, so it
// sees the pointer over every screen the window shows (login, group list, desktop) whether or not
// the widget under it tracks the mouse. Nothing happens while the window is maximised or full
// screen.
class WindowEdgeResizer : public QObject
{
    Q_OBJECT

public:
    // How far from an edge the pointer still grabs it, and how far along an edge from a corner it
    // grabs the corner.
    static constexpr int kBand = 6;
    static constexpr int kCornerReach = 16;

    using StartResize = std::function<void(Qt::Edges)>;

    // `startResize` defaults to the window handle's system resize.
    explicit WindowEdgeResizer(QWidget* window, StartResize startResize = {});
    ~WindowEdgeResizer() override;

    // The edges a point (in window coordinates) grabs in a window of `size`; none inside.
    static Qt::Edges edgesAt(QPoint point, QSize size);
    static Qt::CursorShape cursorFor(Qt::Edges edges);

    // The edges the pointer was last seen over (none when it is inside or the window is
    // maximised).
    Qt::Edges hoveredEdges() const { return _hovered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    bool resizable() const;
    void setHovered(Qt::Edges edges);

    QPointer<QWidget> _window;
    QPointer<QWindow> _handle;
    StartResize _startResize;
    Qt::Edges _hovered;
    bool _overriding = false;
};

}  // namespace kivelo
