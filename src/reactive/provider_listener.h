#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kivelo {

struct ElementHandle;

// One subscription to an element: a widget's watch or a listen(). The callback reads the element's
// current value itself; an owner that is gone is never called.
class ProviderListener {
public:
    ProviderListener(std::shared_ptr<ElementHandle> element, QObject *owner, std::function<void()> callback)
        : element(std::move(element)), owner(owner), hasOwner(owner != nullptr), callback(std::move(callback)) {}

    bool canRun() const { return active && (!hasOwner || !owner.isNull()); }

    std::shared_ptr<ElementHandle> element;
    QPointer<QObject> owner;
    bool hasOwner;
    bool active = true;
    std::function<void()> callback;
};

} // namespace kivelo
