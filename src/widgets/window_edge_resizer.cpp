#include "widgets/window_edge_resizer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

namespace kivelo {

WindowEdgeResizer::WindowEdgeResizer(QWidget* window, StartResize startResize)
    : QObject(window)
    , _window(window)
    , _startResize(std::move(startResize))
{
    if (!_startResize) {
        _startResize = [this](Qt::Edges edges) {
            if (_handle)
                _handle->startSystemResize(edges);
        };
    }
    // The native handle comes with the first show (or a re-creation after a flag change).
    window->installEventFilter(this);
    attach();
}

WindowEdgeResizer::~WindowEdgeResizer()
{
    setHovered({});
}

Qt::Edges WindowEdgeResizer::edgesAt(QPoint point, QSize size)
{
    const int x = point.x();
    const int y = point.y();
    const int w = size.width();
    const int h = size.height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return {};
    const bool nearLeft = x < kBand;
    const bool nearRight = x >= w - kBand;
    const bool nearTop = y < kBand;
    const bool nearBottom = y >= h - kBand;
    if (!(nearLeft || nearRight || nearTop || nearBottom))
        return {};
    Qt::Edges edges;
    // Along an edge, the last few pixels before a corner take the corner, as framed windows do.
    if (nearLeft || ((nearTop || nearBottom) && x < kCornerReach))
        edges |= Qt::LeftEdge;
    if (nearRight || ((nearTop || nearBottom) && x >= w - kCornerReach))
        edges |= Qt::RightEdge;
    if (nearTop || ((nearLeft || nearRight) && y < kCornerReach))
        edges |= Qt::TopEdge;
    if (nearBottom || ((nearLeft || nearRight) && y >= h - kCornerReach))
        edges |= Qt::BottomEdge;
    // A window narrower or lower than two bands: the nearer side wins.
    if (edges.testFlags(Qt::LeftEdge | Qt::RightEdge))
        edges &= ~(x < w / 2 ? Qt::Edges(Qt::RightEdge) : Qt::Edges(Qt::LeftEdge));
    if (edges.testFlags(Qt::TopEdge | Qt::BottomEdge))
        edges &= ~(y < h / 2 ? Qt::Edges(Qt::BottomEdge) : Qt::Edges(Qt::TopEdge));
    return edges;
}

Qt::CursorShape WindowEdgeResizer::cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
        return Qt::SizeHorCursor;
    if (edges == Qt::TopEdge || edges == Qt::BottomEdge)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void WindowEdgeResizer::attach()
{
    if (!_window)
        return;
    QWindow* handle = _window->windowHandle();
    if (handle == _handle)
        return;
    if (_handle)
        _handle->removeEventFilter(this);
    _handle = handle;
    if (_handle)
        _handle->installEventFilter(this);
}

bool WindowEdgeResizer::resizable() const
{
    return _window && _window->isVisible() && !(_window->isMaximized() || _window->isFullScreen())
        && _window->minimumSize() != _window->maximumSize();
}

void WindowEdgeResizer::setHovered(Qt::Edges edges)
{
    if (edges == _hovered)
        return;
    _hovered = edges;
    // An override, because the widget under the pointer sets its own cursor on every move.
    if (_overriding)
        QGuiApplication::restoreOverrideCursor();
    _overriding = edges != Qt::Edges();
    if (_overriding)
        QGuiApplication::setOverrideCursor(cursorFor(edges));
}

bool WindowEdgeResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
        else if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Hide)
            setHovered({});
        return false;
    }
    if (watched != _handle || !_handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // While a button is held (a drag inside, a selection), the edges stay out of the way.
        if (mouse->buttons() != Qt::NoButton && _hovered == Qt::Edges())
            return false;
        setHovered(resizable() ? edgesAt(mouse->position().toPoint(), _handle->size()) : Qt::Edges());
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !resizable())
            return false;
        const Qt::Edges edges = edgesAt(mouse->position().toPoint(), _handle->size());
        if (edges == Qt::Edges())
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            _startResize(edges);
        // The press belongs to the edge: the title bar under it neither drags nor maximises.
        return true;
    }
    case QEvent::Leave:
        setHovered({});
        return false;
    default:
        return false;
    }
}

}  // namespace kivelo
