/*
 * Ends a listen() subscription through the container, at most once per listener, whether by
 * close(), destruction or assignment.
 */
#include "reactive/provider_subscription.h"

#include "reactive/provider_container.h"

namespace kivelo {

ProviderSubscription::ProviderSubscription(ProviderContainer *container, std::shared_ptr<ProviderListener> listener)
    : _container(container), _listener(std::move(listener)) {}

ProviderSubscription::~ProviderSubscription() { close(); }

ProviderSubscription::ProviderSubscription(ProviderSubscription &&other) noexcept
    : _container(std::move(other._container)), _listener(std::move(other._listener)) {}

// The subscription held so far is ended before the other is taken over; the self-check keeps a
// self-move from closing it.
ProviderSubscription &ProviderSubscription::operator=(ProviderSubscription &&other) noexcept {
    if (this != &other) {
        close();
        _container = std::move(other._container);
        _listener = std::move(other._listener);
    }
    return *this;
}

void ProviderSubscription::close() {
    if (_listener && _container) {
        _container->unsubscribe(_listener);
    }
    _listener.reset();
}

// Also false once the element was retired, which clears the listener's active flag.
bool ProviderSubscription::isActive() const { return _listener && _listener->active && _container; }

} // namespace kivelo
