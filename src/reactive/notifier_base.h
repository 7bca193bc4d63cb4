#pragma once

#include "reactive/provider_element.h"
#include "reactive/ref.h"

#include <QObject>

#include <memory>
#include <optional>

namespace kivelo {

// What every notifier shares, apart from its state type (see Notifier). A QObject so that
// ObjectGuard can tell when a write method outlived its notifier.
class NotifierBase : public QObject {
public:
    ~NotifierBase() override = default;

    // True while this object is the live notifier of its provider. A write method checks it after
    // each co_await (or uses ObjectGuard) before it touches the state.
    bool mounted() const {
        return _handle && _handle->element && _handle->element->generation() == _generation && !_detached;
    }

protected:
    NotifierBase() = default;

    // Reaches other values (read/watch/invalidate); valid from build() on.
    const Ref &ref() const { return *_ref; }

    void stateChanged() {
        if (mounted()) {
            _handle->element->notifyChanged();
        }
    }

private:
    template<typename N>
    friend class NotifierElement;

    void attach(ProviderElement &element) {
        _handle = element.handle();
        _generation = element.generation();
        _ref.emplace(element);
    }
    void detach() { _detached = true; }

    std::shared_ptr<ElementHandle> _handle;
    quint64 _generation = 0;
    bool _detached = false;
    std::optional<Ref> _ref;
};

} // namespace kivelo
