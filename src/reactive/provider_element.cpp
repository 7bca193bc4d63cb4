/*
 * Keeps one value's place in the dependency graph. An invalidation sets flags, walks down the
 * dependents and queues rebuilds; the computing waits for rebuild(), reached through
 * ensureBuilt(). A value that changes outside a rebuild goes through notifyChanged() instead. Each
 * edge is stored on both ends, so addDependency() and dropDependencies() change the two lists
 * together.
 */
#include "reactive/provider_element.h"

#include "foundation/core/exception.h"
#include "reactive/provider_container.h"
#include "reactive/provider_listener.h"

#include <QDebug>

#include <algorithm>

namespace kivelo {

ProviderElement::ProviderElement(ProviderContainer &container, bool keepAlive, QString name)
    : _container(&container), _name(name.isEmpty() ? QStringLiteral("A value") : std::move(name)), _keepAlive(keepAlive),
      _handle(std::make_shared<ElementHandle>(ElementHandle{this})) {}

ProviderElement::~ProviderElement() { _handle->element = nullptr; }

void ProviderElement::rebuild() {
    // True when a built element was itself invalidated; a first build, or one where an input
    // changed as well, passes false.
    const bool refreshing = _built && _refreshRequested && !_dependencyChanged;
    // Cleared before the build, so an invalidation arriving during it marks the element dirty
    // again instead of being lost.
    _dirty = false;
    _refreshRequested = false;
    _dependencyChanged = false;
    ++_generation;
    runDisposers();
    // An upstream left unwatched is queued for a dispose check, not disposed here, so the new
    // build can watch it again.
    dropDependencies();
    _building = true;
    try {
        performBuild(refreshing);
    } catch (...) {
        // Without this reset ensureBuilt() would skip every later rebuild.
        _building = false;
        _built = true;
        throw;
    }
    _building = false;
    _built = true;
}

void ProviderElement::propagate() {
    // Copy: marking a dependent may not change our list, but stay safe against re-entry.
    const auto dependents = _dependents;
    for (const Dependent &d : dependents) {
        d.element->markDependencyChanged();
    }
}

void ProviderElement::invalidateSelf() {
    resetRetries();
    invalidateForRetry();
}

void ProviderElement::invalidateForRetry() {
    _refreshRequested = true;
    _dirty = true;
    propagate();
    _container->queueRebuild(*this);
}

void ProviderElement::markDependencyChanged() {
    // Testing both flags matters: in a cycle A, B, A, invalidating A sets only _dirty on it, so
    // the walk passes A once more, records the changed input and stops at B.
    if (_dirty && _dependencyChanged) {
        return; // already known; also ends cycles
    }
    _dirty = true;
    _dependencyChanged = true;
    resetRetries();
    propagate();
    _container->queueRebuild(*this);
}

void ProviderElement::addDependency(ProviderElement &upstream, Edge edge) {
    Q_ASSERT_X(&upstream != this, "ProviderElement", "a provider cannot watch itself");
    auto it = std::find_if(upstream._dependents.begin(), upstream._dependents.end(),
                           [this](const Dependent &d) { return d.element == this; });
    // One entry per dependent: future(p) then watch(p) leaves a single Value edge, and the reverse
    // order keeps Value too.
    if (it != upstream._dependents.end()) {
        if (edge == Edge::Value) {
            it->edge = Edge::Value; // watching the value covers watching its result
        }
        return;
    }
    upstream._dependents.push_back(Dependent{this, edge});
    _dependencies.push_back(&upstream);
}

void ProviderElement::dropDependencies() {
    const auto dependencies = std::move(_dependencies);
    _dependencies.clear();
    for (ProviderElement *upstream : dependencies) {
        auto &list = upstream->_dependents;
        list.erase(std::remove_if(list.begin(), list.end(), [this](const Dependent &d) { return d.element == this; }),
                   list.end());
        if (!upstream->isWatched()) {
            _container->queueDisposeCheck(*upstream);
        }
    }
}

void ProviderElement::addListener(std::shared_ptr<ProviderListener> listener) {
    _listeners.push_back(std::move(listener));
}

void ProviderElement::removeListener(const ProviderListener *listener) {
    _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(),
                                    [listener](const auto &l) { return l.get() == listener; }),
                     _listeners.end());
    if (!isWatched()) {
        _container->queueDisposeCheck(*this);
    }
}

void ProviderElement::onDispose(std::function<void()> callback) { _disposers.push_back(std::move(callback)); }

void ProviderElement::runDisposers() {
    // Moved out first, so a callback that registers another does not disturb this loop.
    auto disposers = std::move(_disposers);
    _disposers.clear();
    for (auto &d : disposers) {
        d();
    }
}

void ProviderElement::notifyListeners() {
    if (_listeners.empty()) {
        return;
    }
    // A callback may subscribe or unsubscribe (even delete a widget): work on a snapshot.
    const auto listeners = _listeners;
    for (const auto &l : listeners) {
        // Checked before each call, since an earlier callback may have deleted this one's owner.
        if (!l->canRun()) {
            continue;
        }
        try {
            l->callback();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("[ProviderContainer] listener of %1 failed: %2")
                                        .arg(_name, Exception::textOf(e));
        }
    }
}

void ProviderElement::notifyChanged() {
    notifyListeners();
    const auto dependents = _dependents;
    for (const Dependent &d : dependents) {
        // Future edges are skipped here; propagate() reaches them when the value starts over.
        if (d.edge == Edge::Value) {
            d.element->markDependencyChanged();
        }
    }
}

void ProviderElement::retire() {
    ++_generation; // any build still running is now stale
    for (const auto &l : _listeners) {
        l->active = false;
    }
}

// Disposers run while the handle still points here; aboutToDispose() finds it null.
void ProviderElement::dispose() {
    retire();
    dropDependencies();
    runDisposers();
    _listeners.clear();
    _handle->element = nullptr;
    aboutToDispose();
}

} // namespace kivelo
