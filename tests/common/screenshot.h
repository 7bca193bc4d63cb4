#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

namespace kivelo::test {

// Saves a picture of the widget as <name>.png in KIVELO_SCREENSHOT_DIR, when that is set. Pending
// events are handled first, or, with settleMs, events for that long (animations, late paints).
inline void screenshot(QWidget *widget, const QString &name, int settleMs = 0) {
    const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    if (settleMs > 0) {
        QTest::qWait(settleMs);
    } else {
        QCoreApplication::processEvents();
    }
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace kivelo::test
