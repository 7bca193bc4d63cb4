#pragma once

#include "reactive/provider_container.h"

#include <QObject>

namespace kivelo {

// A widget's way into the container, bound to the widget: what it watches ends with it. Keep one as
// a member and call it from the constructor and the handlers:
//
//     _ref.watch(filteredTodosProvider, [this](const AsyncValue<QList<Todo>> &todos) { showTodos(todos); });
//     ...
//     _ref.invalidate(filteredTodosProvider);
class WidgetRef {
public:
    WidgetRef(ProviderContainer &container, QObject *owner) : _container(&container), _owner(owner) {}

    ProviderContainer &container() const { return *_container; }
    QObject *owner() const { return _owner; }

    // The current value; `onChange` runs after each change for as long as the owner lives (watching the
    // same value again replaces the callback). For a family, watch the new member and unwatch the old
    // one when the argument changes.
    template<typename P, typename F>
    decltype(auto) watch(const P &p, F &&onChange) const {
        return _container->watch(_owner, p, std::forward<F>(onChange));
    }
    template<typename P>
    void unwatch(const P &p) const {
        _container->unwatch(_owner, p);
    }
    template<typename P>
    decltype(auto) read(const P &p) const {
        return _container->read(p);
    }
    template<typename P>
    auto &notifier(const P &p) const {
        return _container->notifier(p);
    }
    template<typename P>
    void invalidate(const P &p) const {
        _container->invalidate(p);
    }
    template<typename P>
    void readAgainIfFailed(const P &p) const {
        _container->readAgainIfFailed(p);
    }
    template<typename P>
    decltype(auto) refresh(const P &p) const {
        return _container->refresh(p);
    }
    template<typename P, typename V>
    void set(const P &p, V &&value) const {
        _container->set(p, std::forward<V>(value));
    }
    template<typename P, typename F>
    void update(const P &p, F &&update) const {
        _container->update(p, std::forward<F>(update));
    }

private:
    ProviderContainer *_container;
    QObject *_owner;
};

} // namespace kivelo
