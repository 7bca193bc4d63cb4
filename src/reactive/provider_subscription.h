/*
 * Declares the move-only handle that ties a listener's lifetime to a scope or a member.
 */
#pragma once

#include <QPointer>

#include <memory>

namespace kivelo {

class ProviderContainer;
class ProviderListener;

// A listen() subscription; it ends when this handle is closed, reset or destroyed.
class ProviderSubscription {
public:
    // An empty handle: isActive() is false and close() does nothing.
    ProviderSubscription() = default;
    ProviderSubscription(ProviderContainer *container, std::shared_ptr<ProviderListener> listener);
    ~ProviderSubscription();
    ProviderSubscription(ProviderSubscription &&other) noexcept;
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept;
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;

    void close();
    bool isActive() const;

private:
    // Turns null when the container is destroyed, so a handle that outlives it just drops its
    // listener.
    QPointer<ProviderContainer> _container;
    std::shared_ptr<ProviderListener> _listener;
};

} // namespace kivelo
