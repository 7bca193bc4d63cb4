/*
 * Owns the live elements of plain providers and of families, found by the provider's or family's
 * address, and decides when they are rebuilt and freed. Requests to rebuild or dispose are queued
 * as weak handles, and flush() drains both queues, rebuilds first, normally from a later turn of
 * the event loop. Subscriptions are grouped by the QObject that made them and end with it. Where
 * many elements go together, they are all retired, then all disposed, and only then freed.
 */
#include "reactive/provider_container.h"

#include "foundation/core/exception.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <unordered_set>

namespace kivelo {

ProviderContainer::ProviderContainer(Options options)
    : _clock(options.clock ? options.clock : &Clock::system()), _defaultRetry(options.defaultRetry) {}

ProviderContainer::~ProviderContainer() {
    // From here on the queueing methods and flush() return at once, so nothing that disposal sets
    // off can schedule work on a dying container.
    _destroying = true;
    for (auto &[owner, entry] : _owners) {
        QObject::disconnect(entry.connection);
        for (const auto &l : entry.listeners) {
            // Marks the listener as ended, so a later unsubscribe() returns before it reaches for
            // the element.
            l->active = false;
        }
    }
    _owners.clear();
    std::vector<ProviderElement *> all;
    for (auto &[key, element] : _plain) {
        all.push_back(element.get());
    }
    for (auto &[key, store] : _families) {
        store->forEach([&all](ProviderElement &e) { all.push_back(&e); });
    }
    // Retire everything first, so that waking one value's waiters cannot feed results or
    // notifications into another that is still to go.
    for (ProviderElement *e : all) {
        e->retire();
    }
    for (ProviderElement *e : all) {
        e->dispose();
    }
    _families.clear();
    _plain.clear();
}

void ProviderContainer::forgetHouseholdValues() {
    std::vector<ProviderElement *> doomed;
    std::unordered_set<ProviderElement *> seen;
    const auto add = [&](ProviderElement &e) {
        if (seen.insert(&e).second) doomed.push_back(&e);
    };
    for (auto &[key, element] : _plain) {
        if (!element->appWide) add(*element);
    }
    for (auto &[key, store] : _families) {
        store->forEach([&](ProviderElement &e) {
            if (!e.appWide) add(e);
        });
    }
    // A value built from household values is a household value too, whatever it says of itself.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        // Walks by index because add() may grow `doomed` and move its storage. If B depends on A
        // and C on B, starting from {A} adds B at i = 0 and C at i = 1; `seen` keeps a value
        // reached twice from being listed twice.
        doomed[i]->forEachDependent([&](ProviderElement &dependent) { add(dependent); });
    }
    // Retire everything first, so that waking one value's waiters cannot feed results or
    // notifications into another that is still to go.
    for (ProviderElement *e : doomed) e->retire();
    // Then dispose them all before freeing any: one may still list another among its inputs.
    for (ProviderElement *e : doomed) e->dispose();
    for (ProviderElement *e : doomed) removeElement(*e);
}

int ProviderContainer::size() const {
    int n = static_cast<int>(_plain.size());
    for (const auto &[key, store] : _families) {
        n += store->size();
    }
    return n;
}

void ProviderContainer::readFailedAgain() {
    // Collected first and invalidated afterwards, so the maps are not walked while elements react.
    // Invalidating one may dispose or dirty another, hence the weak handles and the second
    // hasFailedRead() check.
    std::vector<std::weak_ptr<ElementHandle>> failed;
    for (auto &[key, element] : _plain) {
        if (element->hasFailedRead()) failed.push_back(element->handle());
    }
    for (auto &[key, store] : _families) {
        store->forEach([&](ProviderElement &e) {
            if (e.hasFailedRead()) failed.push_back(e.handle());
        });
    }
    for (const auto &weak : failed) {
        if (const auto handle = weak.lock(); handle && handle->element && handle->element->hasFailedRead())
            handle->element->invalidateSelf();
    }
}

void ProviderContainer::forEachFamilyElement(const void *family, const std::function<void(ProviderElement &)> &visit) {
    if (auto it = _families.find(family); it != _families.end()) {
        it->second->forEach(visit);
    }
}

void ProviderContainer::scheduleFlush() {
    if (_flushScheduled || _destroying) {
        return;
    }
    // One posted flush serves all requests made before it runs. With `this` as context, Qt drops
    // the call if the container is destroyed first.
    _flushScheduled = true;
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void ProviderContainer::queueRebuild(ProviderElement &element) {
    if (_destroying) {
        return;
    }
    // The same element may be queued twice; once the first entry has rebuilt it, the isDirty()
    // test in flush() passes over the second.
    _rebuildQueue.push_back(element.handle());
    scheduleFlush();
}

void ProviderContainer::queueDisposeCheck(ProviderElement &element) {
    if (_destroying || element.keepAlive() || element.disposeQueued) {
        return;
    }
    element.disposeQueued = true;
    _disposeQueue.push_back(element.handle());
    scheduleFlush();
}

void ProviderContainer::flush() {
    // Cleared before the guard, so work queued while draining can post another flush. A nested
    // call, such as a retry's, returns here and leaves its work to the outer loops.
    _flushScheduled = false;
    if (_flushing || _destroying) {
        return;
    }
    _flushing = true;
    // Rebuild what someone listens to; the rest rebuilds when it is next asked for. Rebuilding can
    // queue more (a listener invalidates something), so loop until quiet.
    for (int round = 0; round < 100 && !_rebuildQueue.empty(); ++round) {
        // Moved out first, since a rebuild may push to _rebuildQueue and would invalidate this
        // iteration.
        const auto queue = std::move(_rebuildQueue);
        _rebuildQueue.clear();
        for (const auto &weak : queue) {
            const auto handle = weak.lock();
            ProviderElement *element = handle ? handle->element : nullptr;
            if (element && element->isDirty() && element->hasListeners()) {
                // Nothing may escape into the event loop; the failure stays with the value.
                try {
                    element->ensureBuilt();
                } catch (const std::exception &e) {
                    qWarning().noquote() << QStringLiteral("[ProviderContainer] rebuilding %1 failed: %2")
                                                .arg(element->name(), Exception::textOf(e));
                } catch (...) {
                    qWarning().noquote() << QStringLiteral("[ProviderContainer] rebuilding %1 failed").arg(element->name());
                }
            } else if (element && element->isDirty() && !element->isWatched()) {
                queueDisposeCheck(*element);
            }
        }
    }
    while (!_disposeQueue.empty()) {
        const auto queue = std::move(_disposeQueue);
        _disposeQueue.clear();
        for (const auto &weak : queue) {
            const auto handle = weak.lock();
            ProviderElement *element = handle ? handle->element : nullptr;
            if (!element) {
                continue;
            }
            // Cleared before the test, so an element that survives now can be queued again later.
            element->disposeQueued = false;
            // Tested anew because a watcher may have arrived since queueing. An element still
            // building must stay, or it would be freed beneath its own running code.
            if (!element->keepAlive() && !element->isWatched() && !element->isBuilding()) {
                disposeElement(*element); // may queue its own dependencies
            }
        }
    }
    _flushing = false;
    // Rebuilds left after 100 rounds, or queued by the disposals above, wait for another turn, so
    // values that keep invalidating each other cannot hold the event loop forever.
    if (!_rebuildQueue.empty()) {
        scheduleFlush();
    }
}

void ProviderContainer::disposeElement(ProviderElement &element) {
    element.dispose();
    removeElement(element);
}

void ProviderContainer::removeElement(ProviderElement &element) {
    // Takes ownership out of the registry before freeing, so the destructor runs with the map
    // already consistent. The caller's reference dangles on return.
    std::unique_ptr<ProviderElement> owned;
    if (element.inFamily) {
        if (auto it = _families.find(element.registryKey); it != _families.end()) {
            owned = it->second->take(&element);
        }
    } else if (auto it = _plain.find(element.registryKey); it != _plain.end()) {
        owned = std::move(it->second);
        _plain.erase(it);
    }
    // `owned` frees the element here.
}

void ProviderContainer::subscribe(QObject *owner, ProviderElement &element, std::function<void()> callback,
                                  bool replace) {
    auto [it, inserted] = _owners.try_emplace(owner);
    OwnerEntry &entry = it->second;
    if (inserted) {
        // Connected just when the entry is new: an owner with three subscriptions has one
        // connection.
        entry.connection = QObject::connect(owner, &QObject::destroyed, this, [this, owner] { ownerDestroyed(owner); });
    }
    if (replace) {
        // Swaps the callback in place, so the owner keeps a single listener on this element.
        // Without `replace`, each call adds another.
        for (const auto &l : entry.listeners) {
            if (l->element.get() == element.handle().get()) {
                l->callback = std::move(callback);
                return;
            }
        }
    }
    auto listener = std::make_shared<ProviderListener>(element.handle(), owner, std::move(callback));
    entry.listeners.push_back(listener);
    element.addListener(std::move(listener));
}

void ProviderContainer::unsubscribe(QObject *owner, ProviderElement &element) {
    const auto it = _owners.find(owner);
    if (it == _owners.end()) {
        return;
    }
    auto &listeners = it->second.listeners;
    for (auto l = listeners.begin(); l != listeners.end(); ++l) {
        if ((*l)->element.get() == element.handle().get()) {
            // This copy keeps the listener alive after erase() drops the entry's share. One call
            // ends one subscription, the first match; the owner's entry and its connection stay
            // for later use.
            const auto listener = *l;
            listeners.erase(l);
            unsubscribe(listener);
            break;
        }
    }
}

void ProviderContainer::unsubscribe(const std::shared_ptr<ProviderListener> &listener) {
    if (!listener->active) {
        return;
    }
    listener->active = false;
    // The handle's element is null once the value was disposed; then there is no list to leave.
    if (ProviderElement *element = listener->element->element) {
        element->removeListener(listener.get());
    }
}

void ProviderContainer::ownerDestroyed(QObject *owner) {
    const auto it = _owners.find(owner);
    if (it == _owners.end()) {
        return;
    }
    // The owner is already being destroyed, so its pointer serves purely as a key. The entry is
    // erased before unsubscribing, so anything that sets off finds no trace of the owner.
    const auto listeners = std::move(it->second.listeners);
    _owners.erase(it);
    for (const auto &l : listeners) {
        unsubscribe(l);
    }
}

} // namespace kivelo
