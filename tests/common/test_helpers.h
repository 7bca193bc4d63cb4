#pragma once

#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace kivelo::test {

// The ids of records, in their order.
template<typename Record>
QStringList ids(const QList<Record> &records) {
    QStringList out;
    for (const auto &record : records) out << record.id();
    return out;
}

// The first visible widget of type T (with that object name, when one is given), waiting up to
// timeoutMs for one to appear; null if none does.
template<typename T>
T *visibleDialog(int timeoutMs = 3000, const char *objectName = nullptr) {
    T *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::allWidgets()) {
                if (auto *d = qobject_cast<T *>(w);
                    d && d->isVisible() && (objectName == nullptr || d->objectName() == QLatin1String(objectName))) {
                    found = d;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

}  // namespace kivelo::test
