#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kivelo {

class ProviderContainer;
class ProviderElement;
class ProviderListener;

// Shared with in-flight builds and Refs: `element` turns null when the element is disposed, so a
// coroutine that outlives its value can tell without touching freed memory.
struct ElementHandle {
    ProviderElement *element = nullptr;
};

// One live value in a container: the cached result of a provider (or of one member of a family),
// with the dependency graph and the subscriptions around it. Typed subclasses hold the value.
//
// Life cycle: built on first use; invalidated by hand, by a change of something it watched, or by a
// retry; rebuilt lazily (on the next read) or on the container's next flush when something listens;
// disposed at a flush once nothing watches it, unless it is kept alive.
class ProviderElement {
public:
    // How a dependent watches: the value itself (rebuilt on every change), or the result of an
    // asynchronous value (rebuilt only when that value starts over).
    enum class Edge : unsigned char { Value, Future };

    ProviderElement(ProviderContainer &container, bool keepAlive, QString name);
    virtual ~ProviderElement();
    ProviderElement(const ProviderElement &) = delete;
    ProviderElement &operator=(const ProviderElement &) = delete;

    ProviderContainer &container() const { return *_container; }
    const QString &name() const { return _name; }
    bool keepAlive() const { return _keepAlive; }
    quint64 generation() const { return _generation; }
    const std::shared_ptr<ElementHandle> &handle() const { return _handle; }

    bool isDirty() const { return _dirty; }
    // Whether the last read of an asynchronous value failed and nothing reads it now: what a
    // member's next look at it (a page or tab shown, a refresh) reads again.
    virtual bool hasFailedRead() const { return false; }
    bool isBuilding() const { return _building; }
    void ensureBuilt() {
        if (_dirty && !_building) {
            rebuild();
        }
    }

    // By hand (invalidate/refresh): rebuild, keeping the previous value on show while it reloads.
    void invalidateSelf();
    // Something it watched changed or started over.
    void markDependencyChanged();

    void addDependency(ProviderElement &upstream, Edge edge);
    void addListener(std::shared_ptr<ProviderListener> listener);
    void removeListener(const ProviderListener *listener);
    bool hasListeners() const { return !_listeners.empty(); }
    bool isWatched() const { return !_listeners.empty() || !_dependents.empty(); }
    int listenerCount() const { return static_cast<int>(_listeners.size()); }

    // Runs when the current build is replaced or the element is disposed.
    void onDispose(std::function<void()> callback);

    // The value changed outside a rebuild (a result arrived, a state was set): listeners and the
    // dependents that watch the value itself hear of it.
    void notifyChanged();

    // Called by the container only. retire() drops whatever is still under way and silences the
    // listeners without touching other elements; dispose() then takes the element apart.
    void retire();
    void dispose();
    bool disposeQueued = false;
    const void *registryKey = nullptr; // the provider or family it belongs to
    bool inFamily = false;
    bool appWide = false; // kept by ProviderContainer::forgetHouseholdValues

    // The values built from this one.
    template<typename F>
    void forEachDependent(F &&visit) const {
        for (const auto &d : _dependents) visit(*d.element);
    }

protected:
    // Computes the value. `refreshing`: the element itself was invalidated (not its inputs).
    virtual void performBuild(bool refreshing) = 0;
    // A retry keeps counting; everything else starts the count over.
    virtual void resetRetries() {}
    // Last words before the handle goes null: cancel timers, wake waiters.
    virtual void aboutToDispose() {}

    // Tells the listeners about the current value.
    void notifyListeners();
    // Invalidation from inside (a retry): like invalidateSelf() without starting the retry count over.
    void invalidateForRetry();

private:
    void rebuild();
    void dropDependencies();
    void runDisposers();
    void propagate();

    struct Dependent {
        ProviderElement *element;
        Edge edge;
    };

    ProviderContainer *_container;
    QString _name;
    bool _keepAlive;
    bool _dirty = true;
    bool _built = false;
    bool _building = false;
    bool _refreshRequested = false;
    bool _dependencyChanged = false;
    quint64 _generation = 0;
    std::shared_ptr<ElementHandle> _handle;
    std::vector<ProviderElement *> _dependencies;
    std::vector<Dependent> _dependents;
    std::vector<std::shared_ptr<ProviderListener>> _listeners;
    std::vector<std::function<void()>> _disposers;
};

} // namespace kivelo
