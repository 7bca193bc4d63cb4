/*
 * Appends the requested operations to calls as text, in call order, without touching a real
 * window. maximize() and unmaximize() also update maximized, so isMaximized() matches the last of
 * them.
 */
#pragma once

#include "platform/window_controller.h"

#include <QStringList>

namespace kivelo {

// Records the window operations it is asked for; for widget tests.
class FakeWindowController : public WindowController
{
public:
    void startDragging() override { calls.append(QStringLiteral("startDragging")); }
    void startResizing(Qt::Edges edges) override
    {
        // The edges are written as their combined bits: top (1) with left (2) gives "startResizing
        // 3".
        calls.append(QStringLiteral("startResizing ") + QString::number(edges.toInt()));
    }
    void maximize() override
    {
        calls.append(QStringLiteral("maximize"));
        maximized = true;
    }
    void unmaximize() override
    {
        calls.append(QStringLiteral("unmaximize"));
        maximized = false;
    }
    bool isMaximized() const override { return maximized; }
    void minimize() override { calls.append(QStringLiteral("minimize")); }
    void close() override { calls.append(QStringLiteral("close")); }

    QStringList calls;
    bool maximized = false;
};

}  // namespace kivelo
