#include "platform/main_window_controller.h"

#include "foundation/preference_store.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace kivelo {

namespace {

// The geometry a window had by hand-made maximising, kept on the window itself so that either
// title bar (login page, desktop) restores it.
constexpr const char* kFilledFrom = "kiveloNormalGeometryBeforeFill";

QList<QRect> workAreas()
{
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QRect normalGeometryOf(const QWidget* window)
{
    const QVariant filled = window->property(kFilledFrom);
    if (filled.isValid())
        return filled.toRect();
    if (window->isMaximized() || window->isFullScreen() || window->isMinimized())
        return window->normalGeometry();
    return window->geometry();
}

// Stores the window's normal geometry when it closes (a maximised window keeps the size it is
// restored to).
class GeometryKeeper : public QObject
{
public:
    explicit GeometryKeeper(QWidget* window) : QObject(window), _window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _window && event->type() == QEvent::Close) {
            const QRect r = normalGeometryOf(_window);
            if (r.isValid()) {
                auto settings = PreferenceStore::open();
                settings->setValue(QLatin1String(MainWindowController::kGeometryKey),
                                   QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
                settings->sync();
            }
        }
        return false;
    }

private:
    QWidget* _window;
};

}  // namespace

MainWindowController::MainWindowController(QWidget* window) : _window(window) {}

std::optional<QRect> MainWindowController::restorableGeometry(const QString& stored, const QList<QRect>& areas)
{
    const QStringList parts = stored.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect rect(values[0], values[1], values[2], values[3]);
    if (rect.width() < kMinimumSize.width() || rect.height() < kMinimumSize.height() || rect.width() > 100000 ||
        rect.height() > 100000)
        return std::nullopt;
    // The title bar must be reachable: a strip along its top edge on some display.
    const QRect grip(rect.left() + rect.width() / 4, rect.top(), rect.width() / 2, 52);
    for (const QRect& area : areas) {
        if (area.intersected(grip).height() >= 26 && area.intersected(grip).width() >= 100)
            return rect;
    }
    return std::nullopt;
}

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
    const auto stored = PreferenceStore::open()->value(QLatin1String(kGeometryKey));
    if (stored.typeId() == QMetaType::QString) {
        if (const auto last = restorableGeometry(stored.toString(), workAreas())) {
            _window->resize(last->size());
            _window->move(last->topLeft());
        }
    }
    if (!_window->findChild<GeometryKeeper*>(QString(), Qt::FindDirectChildrenOnly))
        new GeometryKeeper(_window);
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
    const QRect before = window->geometry();
    window->showMaximized();
    // The request is answered asynchronously, if at all: look again shortly, and fill the work
    // area by hand when the window manager left the window as it was.
    QPointer<QWidget> guarded(window);
    QTimer::singleShot(150, window, [guarded, before] {
        if (!guarded || guarded->isMaximized() || guarded->isMinimized())
            return;
        QScreen* screen = guarded->screen();
        if (screen == nullptr)
            return;
        const QRect area = screen->availableGeometry();
        if (guarded->geometry() == area)
            return;
        guarded->setProperty(kFilledFrom, before);
        guarded->setGeometry(area);
    });
}

void MainWindowController::restoreWindow(QWidget* window)
{
    const QVariant filled = window->property(kFilledFrom);
    if (filled.isValid()) {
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
