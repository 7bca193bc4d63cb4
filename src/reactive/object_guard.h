#pragma once

#include "reactive/object_gone.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <type_traits>

namespace kivelo {

// The "still mounted" check for coroutines that belong to a QObject (a widget, a notifier):
//
//     ObjectGuard guard(this);
//     auto rows = co_await guard(dataSource.fetch());   // ends quietly if `this` is gone by now
//     _rows = rows;                                     // safe: `this` still exists
//
// or, without the exception: `co_await x; if (!guard) co_return;`.
// Take the guard as a local before the first co_await; it never touches `this` itself.
class ObjectGuard {
public:
    explicit ObjectGuard(const QObject *object) : _object(const_cast<QObject *>(object)) {}

    bool alive() const { return !_object.isNull(); }
    explicit operator bool() const { return alive(); }

    // Awaits the task, then throws ObjectGone if the object has gone meanwhile.
    template<typename T>
    QCoro::Task<T> operator()(QCoro::Task<T> task) const {
        return guarded(_object, std::move(task));
    }

private:
    template<typename T>
    static QCoro::Task<T> guarded(QPointer<QObject> object, QCoro::Task<T> task) {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            if (object.isNull()) {
                throw ObjectGone{};
            }
        } else {
            T result = co_await task;
            if (object.isNull()) {
                throw ObjectGone{};
            }
            co_return result;
        }
    }

    QPointer<QObject> _object;
};

} // namespace kivelo
