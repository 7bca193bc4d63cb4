/*
 * Times a ProviderContainer with Google Benchmark in two situations: passing a change on to 1,000
 * watching widgets, and reading values that are already built. The change benchmarks attach their
 * widgets before the timed loop, then alternate a change with a flush and check afterwards that a
 * widget was reached. The read benchmarks build their values once beforehand. Each benchmark has a
 * container of its own, so no value carries over from one to the next.
 */
#include "reactive/reactive.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace kivelo;

namespace {

const StateProvider<int> sourceProvider{0, {.keepAlive = true}};
// The watch inside the builder ties this value to sourceProvider, so setting the source to 5 makes
// it 6 after a flush.
const Provider<int> derivedProvider{[](Ref &ref) { return ref.watch(sourceProvider) + 1; }};

QCoro::Task<int> loadNow(Ref ref) { co_return ref.watch(sourceProvider) * 2; }
const FutureProvider<int> asyncProvider{&loadNow};

int cachedValue(Ref &) { return 42; }
const Provider<int> cachedProvider{&cachedValue, {.keepAlive = true}};
const ProviderFamily<int, int> cachedFamily{[](Ref &, const int &arg) { return arg * 2; }, {.keepAlive = true}};

// A widget that keeps what it was told, as a screen would before repainting.
class WatchingWidget : public QWidget {
public:
    int seen = 0;
};

template<typename P>
void invalidateWatched(benchmark::State &state, const P &provider) {
    ProviderContainer container;
    // Declared after the container, so the widgets are destroyed first, while the container they
    // are registered with still exists.
    std::vector<std::unique_ptr<WatchingWidget>> widgets;
    for (int i = 0; i < 1000; ++i) {
        auto widget = std::make_unique<WatchingWidget>();
        WatchingWidget *w = widget.get();
        // The callback holds a raw pointer. It stays valid when the vector grows, because only the
        // unique_ptr moves and not the widget.
        container.watch(w, provider, [w] { ++w->seen; });
        widgets.push_back(std::move(widget));
    }
    for (auto _ : state) {
        container.invalidate(provider);
        container.flush(); // the rebuild and the 1,000 notifications
    }
    benchmark::DoNotOptimize(widgets.front()->seen);
    // Guards against timing a loop in which nothing was delivered; one notification to the first
    // widget is enough to pass.
    if (widgets.front()->seen == 0) {
        state.SkipWithError("the widgets were not told");
    }
}

void BM_InvalidatePlainValueWith1000Widgets(benchmark::State &state) {
    // A changing input, so every rebuild really changes the value and reaches every widget.
    ProviderContainer container;
    std::vector<std::unique_ptr<WatchingWidget>> widgets;
    for (int i = 0; i < 1000; ++i) {
        auto widget = std::make_unique<WatchingWidget>();
        WatchingWidget *w = widget.get();
        container.watch(w, derivedProvider, [w](int v) { w->seen = v; });
        widgets.push_back(std::move(widget));
    }
    int next = 0;
    for (auto _ : state) {
        // Counting up from 1 gives a value that differs from the previous one, including the
        // initial 0.
        container.set(sourceProvider, ++next); // invalidates the derived value
        container.flush();
    }
    // The derived value is one above the source: after three rounds next is 3 and the last widget
    // must hold 4.
    if (widgets.back()->seen != next + 1) {
        state.SkipWithError("the widgets missed an update");
    }
}
BENCHMARK(BM_InvalidatePlainValueWith1000Widgets)->Unit(benchmark::kMicrosecond);

void BM_InvalidateAsyncValueWith1000Widgets(benchmark::State &state) { invalidateWatched(state, asyncProvider); }
BENCHMARK(BM_InvalidateAsyncValueWith1000Widgets)->Unit(benchmark::kMicrosecond);

void BM_Read100000CachedValues(benchmark::State &state) {
    ProviderContainer container;
    // Builds the value before timing starts, so the loop measures repeated reads and not the first
    // build.
    container.read(cachedProvider);
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < 100000; ++i) {
            sum += container.read(cachedProvider);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Read100000CachedValues)->Unit(benchmark::kMicrosecond);

void BM_Read100000CachedFamilyMembers(benchmark::State &state) {
    ProviderContainer container;
    for (int i = 0; i < 100; ++i) {
        container.read(cachedFamily(i));
    }
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < 100000; ++i) {
            // The modulo keeps to the 100 arguments read above. Making the member from its
            // argument is part of the timed work. The sum reaches 9,900,000, well within an int.
            sum += container.read(cachedFamily(i % 100));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Read100000CachedFamilyMembers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // Has to come before QApplication, which picks its platform plugin while it is constructed. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
