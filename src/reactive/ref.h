#pragma once

#include "foundation/core/exception.h"
#include "reactive/provider_container.h"
#include "reactive/provider_element.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace kivelo {

// What a provider's computation (or a notifier) uses to reach other values. It is a small handle:
// take it by value in coroutines. After the computation it belongs to was replaced, it still reads
// but records no dependencies (mounted() is false); after its value was disposed it throws.
class Ref {
public:
    explicit Ref(ProviderElement &element)
        : _handle(element.handle()), _container(&element.container()), _generation(element.generation()) {}

    // The value of `p`; this computation runs again when it changes.
    template<typename P>
    decltype(auto) watch(const P &p) const {
        auto &upstream = p.elementIn(container());
        upstream.ensureBuilt();
        if (mounted()) {
            _handle->element->addDependency(upstream, ProviderElement::Edge::Value);
        }
        return upstream.value();
    }

    // The result of the asynchronous value `p` once it has loaded (its error is thrown); this
    // computation runs again when `p` starts over, not when it merely finishes loading.
    template<typename P>
    auto future(const P &p) const {
        auto &upstream = p.elementIn(container());
        upstream.ensureBuilt();
        if (mounted()) {
            _handle->element->addDependency(upstream, ProviderElement::Edge::Future);
        }
        return std::remove_reference_t<decltype(upstream)>::awaitResult(upstream.handle());
    }

    // The value of `p` without depending on it.
    template<typename P>
    decltype(auto) read(const P &p) const {
        return container().read(p);
    }

    template<typename P>
    auto &notifier(const P &p) const {
        return container().notifier(p);
    }

    template<typename P>
    void invalidate(const P &p) const {
        container().invalidate(p);
    }

    // Runs when this computation is replaced or its value disposed.
    void onDispose(std::function<void()> callback) const {
        if (mounted()) {
            _handle->element->onDispose(std::move(callback));
        }
    }

    // Whether this is still the current computation of a live value.
    bool mounted() const { return _handle->element && _handle->element->generation() == _generation; }

    ProviderContainer &container() const {
        if (!_handle->element) {
            throw Exception(QStringLiteral("The value was disposed"));
        }
        return *_container;
    }

private:
    std::shared_ptr<ElementHandle> _handle;
    ProviderContainer *_container;
    quint64 _generation;
};

} // namespace kivelo
