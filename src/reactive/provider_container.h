#pragma once

#include "reactive/clock.h"
#include "reactive/family_store.h"
#include "reactive/provider_element.h"
#include "reactive/provider_listener.h"
#include "reactive/provider_subscription.h"
#include "reactive/retry_policy.h"

#include <QObject>

#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace kivelo {

// The state container: holds the live values of providers, rebuilds them when invalidated and tells
// the widgets that watch them. One per process, made by start-up and handed down; tests make their
// own. Everything happens on the UI thread.
//
// `p` below is a provider (Provider, FutureProvider, StateProvider, NotifierProvider), a family
// member (`family(arg)`) or, for invalidate(), a whole family. Values come back by const reference,
// valid until the value next changes; copy what must outlive that.
//
// Rebuilds after an invalidation happen when something asks for the value (read/watch) or on the
// container's next flush (queued on the event loop) for values that something listens to. Values that
// nothing watches any more are disposed on that flush unless they are kept alive.
class ProviderContainer : public QObject {
public:
    struct Options {
        Clock *clock = nullptr;                   // nullptr: the system clock
        RetryPolicy defaultRetry = RetryPolicy::none(); // for asynchronous values that set none
    };

    ProviderContainer() : ProviderContainer(Options()) {}
    explicit ProviderContainer(Options options);
    ~ProviderContainer() override;

    // The current value, built if needed; no subscription. An auto-dispose value that nothing watches
    // is dropped again on the next flush.
    template<typename P>
    decltype(auto) read(const P &p) {
        auto &element = p.elementIn(*this);
        element.ensureBuilt();
        if (!element.isWatched()) {
            queueDisposeCheck(element);
        }
        return element.value();
    }

    // Subscribes `owner` (typically a widget) to the value: `onChange(const V &)` (or `onChange()`) runs
    // after every change until the owner is destroyed or unwatch() is called. Watching the same value
    // again from the same owner replaces the callback. Returns the current value.
    template<typename P, typename F>
    decltype(auto) watch(QObject *owner, const P &p, F &&onChange) {
        Q_ASSERT(owner);
        auto &element = p.elementIn(*this);
        element.ensureBuilt();
        subscribe(owner, element, makeCallback(element, std::forward<F>(onChange)), true);
        return element.value();
    }

    template<typename P>
    void unwatch(QObject *owner, const P &p) {
        if (auto *element = p.findIn(*this)) {
            unsubscribe(owner, *element);
        }
    }

    // Like watch() but tied to the returned handle instead of an object; the first call is for the
    // next change, not the current value.
    template<typename P, typename F>
    [[nodiscard]] ProviderSubscription listen(const P &p, F &&onChange) {
        auto &element = p.elementIn(*this);
        element.ensureBuilt();
        auto listener = std::make_shared<ProviderListener>(element.handle(), nullptr,
                                                           makeCallback(element, std::forward<F>(onChange)));
        element.addListener(listener);
        return ProviderSubscription(this, listener);
    }

    // Marks the value (or every live member of a family) for rebuilding, together with everything
    // that watches it. A value that does not exist yet is left alone.
    template<typename P>
    void invalidate(const P &p) {
        if constexpr (requires { p.forEachIn(*this, [](ProviderElement &) {}); }) {
            p.forEachIn(*this, [](ProviderElement &e) { e.invalidateSelf(); });
        } else if (auto *element = p.findIn(*this)) {
            element->invalidateSelf();
        }
    }

    // Reads the value (or every live member of a family) again when its last read failed; a value
    // with data, loading or not built yet is left alone.
    template<typename P>
    void readAgainIfFailed(const P &p) {
        if constexpr (requires { p.forEachIn(*this, [](ProviderElement &) {}); }) {
            p.forEachIn(*this, [](ProviderElement &e) {
                if (e.hasFailedRead()) e.invalidateSelf();
            });
        } else if (auto *element = p.findIn(*this); element && element->hasFailedRead()) {
            element->invalidateSelf();
        }
    }

    // Every value whose last read failed is read again (its retries spent or still to come): a
    // screen the member brings up never shows a failure kept from before as its answer. Values with
    // data are left as they are.
    void readFailedAgain();

    // Invalidates and reads again at once.
    template<typename P>
    decltype(auto) refresh(const P &p) {
        invalidate(p);
        return read(p);
    }

    // The notifier object of a NotifierProvider (or family member), for its write methods.
    template<typename P>
    auto &notifier(const P &p) {
        auto &element = p.elementIn(*this);
        element.ensureBuilt();
        if (!element.isWatched()) {
            queueDisposeCheck(element);
        }
        return element.notifier();
    }

    // Replaces the value of a StateProvider (or family member); watchers hear of it when it differs.
    template<typename P, typename V>
    void set(const P &p, V &&value) {
        auto &element = p.elementIn(*this);
        element.ensureBuilt();
        element.set(std::forward<V>(value));
    }

    // Replaces a StateProvider's value with `update(current)`.
    template<typename P, typename F>
    void update(const P &p, F &&update) {
        auto &element = p.elementIn(*this);
        element.ensureBuilt();
        element.set(update(element.value()));
    }

    // Whether the value is live in this container (tests and diagnostics).
    template<typename P>
    bool contains(const P &p) const {
        return p.findIn(const_cast<ProviderContainer &>(*this)) != nullptr;
    }
    int size() const;

    Clock &clock() const { return *_clock; }
    const RetryPolicy &defaultRetry() const { return _defaultRetry; }

    // Runs the pending rebuilds and disposals now instead of on the next event-loop turn.
    void flush();

    // Another household was chosen or the account signed out: drops every value that is not
    // app-wide, watched or not, with whatever depends on it, so the next screen starts from
    // nothing of the previous household (no selection, no rows shown while reloading, no late
    // result of a read still on its way). The old screen's subscriptions go quiet.
    void forgetHouseholdValues();

    // --- for the provider types ---
    template<typename E, typename Make>
    E &elementFor(const void *key, Make &&make) {
        if (auto it = _plain.find(key); it != _plain.end()) {
            return static_cast<E &>(*it->second);
        }
        std::unique_ptr<E> created = make();
        E &ref = *created;
        ref.registryKey = key;
        _plain.emplace(key, std::move(created));
        return ref;
    }
    ProviderElement *findElement(const void *key) const {
        const auto it = _plain.find(key);
        return it == _plain.end() ? nullptr : it->second.get();
    }
    template<typename E, typename Arg, typename Make>
    E &familyElementFor(const void *family, const Arg &arg, Make &&make) {
        auto &slot = _families[family];
        if (!slot) {
            slot = std::make_unique<FamilyStore<Arg>>();
        }
        auto &store = static_cast<FamilyStore<Arg> &>(*slot);
        if (auto *existing = store.find(arg)) {
            return static_cast<E &>(*existing);
        }
        std::unique_ptr<E> created = make();
        created->registryKey = family;
        created->inFamily = true;
        return static_cast<E &>(store.insert(arg, std::move(created)));
    }
    template<typename Arg>
    ProviderElement *findFamilyElement(const void *family, const Arg &arg) const {
        const auto it = _families.find(family);
        return it == _families.end() ? nullptr : static_cast<FamilyStore<Arg> &>(*it->second).find(arg);
    }
    void forEachFamilyElement(const void *family, const std::function<void(ProviderElement &)> &visit);

    void queueRebuild(ProviderElement &element);
    void queueDisposeCheck(ProviderElement &element);
    void unsubscribe(const std::shared_ptr<ProviderListener> &listener);

private:
    template<typename E, typename F>
    static std::function<void()> makeCallback(E &element, F &&onChange) {
        if constexpr (std::is_invocable_v<F, decltype(element.value())>) {
            return [&element, f = std::forward<F>(onChange)]() mutable { f(element.value()); };
        } else {
            return [f = std::forward<F>(onChange)]() mutable { f(); };
        }
    }
    void subscribe(QObject *owner, ProviderElement &element, std::function<void()> callback, bool replace);
    void unsubscribe(QObject *owner, ProviderElement &element);
    void ownerDestroyed(QObject *owner);
    void scheduleFlush();
    void disposeElement(ProviderElement &element);
    void removeElement(ProviderElement &element); // frees an element already disposed

    struct OwnerEntry {
        QMetaObject::Connection connection;
        std::vector<std::shared_ptr<ProviderListener>> listeners;
    };

    Clock *_clock;
    RetryPolicy _defaultRetry;
    std::unordered_map<const void *, std::unique_ptr<ProviderElement>> _plain;
    std::unordered_map<const void *, std::unique_ptr<FamilyStoreBase>> _families;
    std::unordered_map<QObject *, OwnerEntry> _owners;
    std::vector<std::weak_ptr<ElementHandle>> _rebuildQueue;
    std::vector<std::weak_ptr<ElementHandle>> _disposeQueue;
    bool _flushScheduled = false;
    bool _flushing = false;
    bool _destroying = false;
};

} // namespace kivelo
