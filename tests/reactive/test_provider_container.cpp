#include "reactive/delay.h"
#include "reactive/fake_clock.h"
#include "reactive/reactive.h"

#include "foundation/core/record_format_exception.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>

using namespace kivelo;
using namespace std::chrono_literals;

// Providers are namespace-scope constants, as in the features. Their computations report to these
// counters and wait on the test's fake clock, so every test controls when results arrive.
namespace {

template<typename T>
QString describe(const AsyncValue<T> &v);

FakeClock *clock_ = nullptr;
int sourceBuilds = 0;
int doubledBuilds = 0;
int loads = 0;
bool failLoads = false;
QList<std::chrono::milliseconds> attemptTimes;

const StateProvider<int> sourceProvider{[](Ref &) {
    ++sourceBuilds;
    return 1;
}};

const Provider<int> doubledProvider{[](Ref &ref) {
    ++doubledBuilds;
    return ref.watch(sourceProvider) * 2;
}};

const StateProvider<int> keptNumberProvider{1, {.keepAlive = true}};
const Provider<int> readOnlyProvider{[](Ref &ref) { return ref.read(keptNumberProvider) + 100; }};

QCoro::Task<int> loadNumber(Ref ref) {
    const int offset = ref.watch(doubledProvider);
    co_await delay(100ms, CancelToken(), *clock_);
    if (failLoads) {
        throw Exception(QStringLiteral("offline"));
    }
    co_return offset + (++loads) * 10;
}
const FutureProvider<int> numberProvider{&loadNumber};

// Waits for the number and adds one; restarts only when the number starts over.
QCoro::Task<int> loadNumberPlusOne(Ref ref) { co_return co_await ref.future(numberProvider) + 1; }
const FutureProvider<int> numberPlusOneProvider{&loadNumberPlusOne};

// A record that tells on which thread its last copy went.
struct FreedWhere {
    struct Tell {
        explicit Tell(std::atomic<QThread *> *where) : at(where) {}
        Tell(const Tell &) = delete;
        ~Tell() { at->store(QThread::currentThread()); }
        std::atomic<QThread *> *at;
    };
    std::shared_ptr<Tell> tell;
};
std::atomic<QThread *> listFreedOn{nullptr};
int listSize = 0;
QCoro::Task<QList<FreedWhere>> loadList(Ref) {
    co_await delay(10ms, CancelToken(), *clock_);
    QList<FreedWhere> list(listSize);
    // Only the first record tells: the whole list goes with it.
    list[0].tell = std::make_shared<FreedWhere::Tell>(&listFreedOn);
    co_return list;
}
const FutureProvider<QList<FreedWhere>> listProvider{&loadList};

QCoro::Task<QString> loadItem(Ref, int id) {
    co_await delay(10ms, CancelToken(), *clock_);
    co_return QStringLiteral("item %1").arg(id);
}
const FutureProviderFamily<QString, int> itemProvider{&loadItem};
const FutureProviderFamily<QString, int> keptItemProvider{&loadItem, {.keepAlive = true}};

QCoro::Task<int> failingLoad(Ref) {
    attemptTimes.append(clock_->now());
    throw Exception(QStringLiteral("Failed to load"));
    co_return 0;
}
QCoro::Task<int> misfitLoad(Ref) {
    attemptTimes.append(clock_->now());
    throw RecordFormatException(QStringLiteral("amount"), QStringLiteral("expected integer, got string"));
    co_return 0;
}
QCoro::Task<int> flakyLoad(Ref) {
    attemptTimes.append(clock_->now());
    if (attemptTimes.size() <= 2) {
        throw Exception(QStringLiteral("Failed to load"));
    }
    co_return 7;
}
const FutureProvider<int> failingProvider{&failingLoad, {.retry = RetryPolicy::standard()}};
const FutureProvider<int> misfitProvider{&misfitLoad, {.retry = RetryPolicy::standard()}};
const FutureProvider<int> flakyProvider{&flakyLoad, {.retry = RetryPolicy::standard()}};
const FutureProvider<int> noRetryProvider{&failingLoad};

extern const Provider<int> cycleA;
const Provider<int> cycleB{[](Ref &ref) { return ref.watch(cycleA) + 1; }, {.name = QStringLiteral("cycleB")}};
const Provider<int> cycleA{[](Ref &ref) { return ref.watch(cycleB) + 1; }, {.name = QStringLiteral("cycleA")}};

const StateProvider<QString> keptTextProvider{QStringLiteral("a"), {.keepAlive = true}};
const StateProvider<int> appWideNumberProvider{1, {.keepAlive = true, .appWide = true}};
// Says it is app-wide but is built from a household value.
const Provider<int> appWideFromHouseholdProvider{[](Ref &ref) { return ref.watch(keptNumberProvider) + 1; },
                                                 {.keepAlive = true, .appWide = true}};

// A write notifier as the features write them: loading, then done or the error.
class CounterNotifier : public Notifier<AsyncValue<int>> {
public:
    QCoro::Task<void> add(int amount) {
        ObjectGuard guard(this);
        const int before = state().hasValue() ? state().value() : 0;
        setState(state().toLoading(true));
        co_await delay(50ms, CancelToken(), *clock_);
        if (!guard) {
            co_return; // this notifier is gone: nothing of it may be touched
        }
        if (amount < 0) {
            setState(AsyncValue<int>::error(std::make_exception_ptr(Exception(QStringLiteral("negative")))));
            co_return;
        }
        setState(AsyncValue<int>::data(before + amount));
    }

protected:
    AsyncValue<int> build() override {
        ref().watch(sourceProvider); // rebuilt (replaced) when the source changes
        return AsyncValue<int>::data(0);
    }
};
const NotifierProvider<CounterNotifier> counterNotifierProvider{{.keepAlive = true}};

// A key with equality but no hash, like a month key that ignores the day.
struct MonthKey {
    int year;
    int month;
    int day;
    bool operator==(const MonthKey &o) const { return year == o.year && month == o.month; }
};
const ProviderFamily<QString, MonthKey> monthLabelProvider{
    [](Ref &, const MonthKey &k) { return QStringLiteral("%1-%2").arg(k.year).arg(k.month); }};
const StateProviderFamily<int, QString> countPerNameProvider{[](Ref &, const QString &name) {
    return static_cast<int>(name.size());
}};

class StepNotifier : public Notifier<int> {
public:
    explicit StepNotifier(int step) : _step(step) {}
    void advance() { setState(state() + _step); }

protected:
    int build() override { return 0; }

private:
    int _step;
};
const NotifierProviderFamily<StepNotifier, int> stepNotifierProvider;

// The shape of a feature's screen: renders an asynchronous value, writes through a notifier and then
// invalidates what the write affects.
class NumberPanel : public QWidget {
public:
    explicit NumberPanel(ProviderContainer &container) : _ref(container, this) {
        render(_ref.watch(numberProvider, [this](const AsyncValue<int> &v) { render(v); }));
    }
    void saved() {
        _ref.notifier(stepNotifierProvider(1)).advance();
        _ref.invalidate(numberProvider);
    }
    QString text;
    int renders = 0;

private:
    void render(const AsyncValue<int> &v) {
        ++renders;
        text = describe(v);
    }
    WidgetRef _ref;
};

template<typename T>
QString describe(const AsyncValue<T> &v) {
    return v.when([](const T &data) { return QStringLiteral("data %1").arg(data); },
                  [&](const std::exception_ptr &) { return QStringLiteral("error ") + v.errorText(); },
                  [] { return QStringLiteral("loading"); });
}

} // namespace

class TestProviderContainer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void invalidationReachesDependents();
    void readInsideABuildIsNoDependency();
    void refreshKeepsPreviousDataWhileInputChangeShowsLoading();
    void aReplacedLongListIsFreedOffTheWindowThread_data();
    void aReplacedLongListIsFreedOffTheWindowThread();
    void futureOfAnotherValueFollowsItsRestarts();
    void staleResultIsDropped();
    void familyMemberDisposedWhileAnotherStays();
    void forgettingTheHouseholdKeepsOnlyAppWideValues();
    void invalidatingAFamilyReachesEveryMember();
    void widgetStopsReceivingUpdatesWhenDeleted();
    void listenEndsWithItsHandle();
    void retryWaitsDoubleUpToTheCap();
    void retryStopsAtSuccessAndRestartsAfterInvalidation();
    void recordMismatchIsNotRetried();
    void retryOnlyWhereAsked();
    void failedReadsAreReadAgainOnRequest();
    void notifierWritesAndReplacement();
    void stateSetNotifiesOnlyOnChange();
    void valueThatDependsOnItselfFails();
    void familiesOfEveryKindKeyByValue();
    void destroyingTheContainerMidLoadIsQuiet();
    void widgetRefDrivesAScreen();

private:
    FakeClock *_clock = nullptr;
};

void TestProviderContainer::init() {
    _clock = new FakeClock;
    clock_ = _clock;
    sourceBuilds = doubledBuilds = loads = 0;
    failLoads = false;
    attemptTimes.clear();
}

void TestProviderContainer::cleanup() {
    // Let loads that were still waiting finish (their values are gone; the results are dropped), so
    // no coroutine is left suspended on a clock that no longer exists.
    _clock->advance(1h);
    delete _clock;
    clock_ = nullptr;
}

void TestProviderContainer::invalidationReachesDependents() {
    ProviderContainer c({.clock = _clock});
    QWidget w;
    c.watch(&w, numberProvider, [] {});
    _clock->advance(100ms);
    QCOMPARE(describe(c.read(numberProvider)), QStringLiteral("data 12"));
    QCOMPARE(doubledBuilds, 1);

    // Invalidating the root rebuilds the value between and the async value at the end.
    c.invalidate(sourceProvider);
    c.flush();
    QCOMPARE(sourceBuilds, 2);
    QCOMPARE(doubledBuilds, 2);
    QVERIFY(c.read(numberProvider).isLoading());
    _clock->advance(100ms);
    QCOMPARE(describe(c.read(numberProvider)), QStringLiteral("data 22"));

    // A changed value reaches them the same way, and the new value is used.
    c.set(sourceProvider, 5);
    c.flush();
    QCOMPARE(c.read(doubledProvider), 10);
    _clock->advance(100ms);
    QCOMPARE(describe(c.read(numberProvider)), QStringLiteral("data 40"));

    // Invalidating a leaf leaves its inputs alone.
    c.invalidate(numberProvider);
    c.flush();
    QCOMPARE(doubledBuilds, 3);
    QCOMPARE(sourceBuilds, 2);
}

void TestProviderContainer::readInsideABuildIsNoDependency() {
    ProviderContainer c({.clock = _clock});
    auto subscription = c.listen(readOnlyProvider, [] {});
    QCOMPARE(c.read(readOnlyProvider), 101);
    c.set(keptNumberProvider, 2);
    c.flush();
    QCOMPARE(c.read(readOnlyProvider), 101);
    c.invalidate(readOnlyProvider);
    QCOMPARE(c.read(readOnlyProvider), 102);
}

void TestProviderContainer::aReplacedLongListIsFreedOffTheWindowThread_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("here");
    QTest::newRow("a few records: freed at once") << 10 << true;
    QTest::newRow("thousands: freed on a worker") << 5000 << false;
}

void TestProviderContainer::aReplacedLongListIsFreedOffTheWindowThread() {
    QFETCH(int, size);
    QFETCH(bool, here);
    listSize = size;
    listFreedOn = nullptr;
    ProviderContainer c({.clock = _clock});
    QWidget w;
    c.watch(&w, listProvider, [](const AsyncValue<QList<FreedWhere>> &) {});
    _clock->advance(10ms);
    QCOMPARE(c.read(listProvider).value().size(), size);
    c.invalidate(listProvider);
    c.flush();
    _clock->advance(10ms);
    QCOMPARE(c.read(listProvider).isLoading(), false);
    QTRY_VERIFY(listFreedOn.load() != nullptr);
    QCOMPARE(listFreedOn.load() == QThread::currentThread(), here);
}

void TestProviderContainer::refreshKeepsPreviousDataWhileInputChangeShowsLoading() {
    ProviderContainer c({.clock = _clock});
    QWidget w;
    QStringList seen;
    c.watch(&w, numberProvider, [&](const AsyncValue<int> &v) { seen << describe(v); });
    QVERIFY(c.read(numberProvider).isLoading());
    QVERIFY(!c.read(numberProvider).isRefreshing());
    _clock->advance(100ms);

    // Invalidated by hand: loading, but the previous data stays on show.
    const AsyncValue<int> refreshing = c.refresh(numberProvider);
    QVERIFY(refreshing.isLoading());
    QVERIFY(refreshing.isRefreshing());
    QVERIFY(refreshing.hasValue());
    QCOMPARE(refreshing.value(), 12);
    QCOMPARE(describe(refreshing), QStringLiteral("data 12"));
    _clock->advance(100ms);

    // An input changed: the previous data is kept but the value renders as loading.
    c.set(sourceProvider, 3);
    c.flush();
    const AsyncValue<int> reloading = c.read(numberProvider);
    QVERIFY(reloading.isReloading());
    QCOMPARE(reloading.value(), 22);
    QCOMPARE(describe(reloading), QStringLiteral("loading"));
    _clock->advance(100ms);

    // A failed refresh shows the error and still keeps the last data readable.
    failLoads = true;
    c.invalidate(numberProvider);
    c.flush();
    _clock->advance(100ms);
    const AsyncValue<int> failed = c.read(numberProvider);
    QCOMPARE(describe(failed), QStringLiteral("error Exception: offline"));
    QCOMPARE(*failed.valueOrNull(), 36);

    QCOMPARE(seen, (QStringList{"data 12", "data 12", "data 22", "loading", "data 36", "data 36",
                                "error Exception: offline"}));
}

void TestProviderContainer::futureOfAnotherValueFollowsItsRestarts() {
    ProviderContainer c({.clock = _clock});
    QWidget w;
    c.watch(&w, numberPlusOneProvider, [] {});
    QVERIFY(c.read(numberPlusOneProvider).isLoading());
    _clock->advance(100ms); // the dependent wakes with the result, without a rebuild of its own
    QCOMPARE(describe(c.read(numberPlusOneProvider)), QStringLiteral("data 13"));

    c.invalidate(numberProvider);
    c.flush();
    QVERIFY(c.read(numberPlusOneProvider).isReloading());
    _clock->advance(100ms);
    QCOMPARE(describe(c.read(numberPlusOneProvider)), QStringLiteral("data 23"));

    failLoads = true;
    c.invalidate(numberProvider);
    c.flush();
    _clock->advance(100ms);
    QCOMPARE(describe(c.read(numberPlusOneProvider)), QStringLiteral("error Exception: offline"));
}

void TestProviderContainer::staleResultIsDropped() {
    ProviderContainer c({.clock = _clock});
    QWidget w;
    int notifications = 0;
    c.watch(&w, numberProvider, [&] { ++notifications; });
    _clock->advance(50ms);
    c.invalidate(numberProvider); // the first load is still under way
    c.flush();
    _clock->advance(50ms); // the first load ends: its result belongs to a replaced build
    QVERIFY(c.read(numberProvider).isLoading());
    _clock->advance(50ms);
    QCOMPARE(describe(c.read(numberProvider)), QStringLiteral("data 22"));
    QCOMPARE(loads, 2);
    QCOMPARE(notifications, 1);
}

void TestProviderContainer::forgettingTheHouseholdKeepsOnlyAppWideValues() {
    ProviderContainer c({.clock = _clock});
    auto *screen = new QWidget;
    int notifications = 0;
    c.set(keptNumberProvider, 5);
    c.set(appWideNumberProvider, 7);
    QCOMPARE(c.read(appWideFromHouseholdProvider), 6);
    c.watch(screen, keptItemProvider(1), [] {});
    _clock->advance(10ms);
    QCOMPARE(c.read(keptItemProvider(1)).value(), QStringLiteral("item 1"));
    c.watch(screen, numberProvider, [&] { ++notifications; });
    _clock->advance(50ms); // a read of the old household still on its way

    c.forgetHouseholdValues();
    QVERIFY(!c.contains(keptNumberProvider));
    QVERIFY(!c.contains(keptItemProvider(1)));
    QVERIFY(!c.contains(numberProvider));
    QVERIFY(!c.contains(appWideFromHouseholdProvider));
    QCOMPARE(c.read(appWideNumberProvider), 7);

    // The late result reaches nobody; the old screen's subscription is quiet and goes safely.
    _clock->advance(100ms);
    QCOMPARE(notifications, 0);
    delete screen;
    c.flush();
    // The next screen starts from the initial values, with nothing of before shown while loading.
    QCOMPARE(c.read(keptNumberProvider), 1);
    QCOMPARE(c.read(appWideFromHouseholdProvider), 2);
    QVERIFY(c.read(keptItemProvider(1)).isLoading());
    QVERIFY(!c.read(keptItemProvider(1)).hasValue());
}

void TestProviderContainer::familyMemberDisposedWhileAnotherStays() {
    ProviderContainer c({.clock = _clock});
    auto *first = new QWidget;
    QWidget second;
    c.watch(first, itemProvider(1), [] {});
    c.watch(&second, itemProvider(2), [] {});
    c.watch(first, keptItemProvider(1), [] {});
    _clock->advance(10ms);
    QVERIFY(c.contains(itemProvider(1)));
    QCOMPARE(c.read(itemProvider(2)).value(), QStringLiteral("item 2"));

    delete first;
    c.flush();
    QVERIFY(!c.contains(itemProvider(1)));
    QVERIFY(c.contains(itemProvider(2)));
    QVERIFY(c.contains(keptItemProvider(1))); // kept alive without watchers

    // Equal arguments name the same member; a dropped member loads afresh when watched again.
    QCOMPARE(c.read(itemProvider(2)).value(), QStringLiteral("item 2"));
    QVERIFY(c.read(itemProvider(1)).isLoading());
    c.flush();
    QVERIFY(!c.contains(itemProvider(1))); // read without watching: gone again
    QCOMPARE(c.size(), 2);
}

void TestProviderContainer::invalidatingAFamilyReachesEveryMember() {
    ProviderContainer c({.clock = _clock});
    QWidget w;
    c.watch(&w, itemProvider(1), [] {});
    c.watch(&w, itemProvider(2), [] {});
    _clock->advance(10ms);
    c.invalidate(itemProvider);
    c.flush();
    QVERIFY(c.read(itemProvider(1)).isRefreshing());
    QVERIFY(c.read(itemProvider(2)).isRefreshing());
    c.invalidate(itemProvider(3)); // not live: nothing is created
    QVERIFY(!c.contains(itemProvider(3)));
}

void TestProviderContainer::widgetStopsReceivingUpdatesWhenDeleted() {
    ProviderContainer c({.clock = _clock});
    auto *widget = new QWidget;
    QStringList seen;
    QCOMPARE(c.watch(widget, keptTextProvider, [&](const QString &v) { seen << v; }), QStringLiteral("a"));
    // Watching again from the same widget replaces the callback instead of adding one.
    c.watch(widget, keptTextProvider, [&](const QString &v) { seen << v; });
    c.set(keptTextProvider, QStringLiteral("b"));
    QCOMPARE(seen, QStringList{"b"});

    delete widget;
    c.set(keptTextProvider, QStringLiteral("c"));
    c.flush();
    QCOMPARE(seen, QStringList{"b"});
    QCOMPARE(c.read(keptTextProvider), QStringLiteral("c"));

    // unwatch() ends it before the widget goes.
    QWidget other;
    c.watch(&other, keptTextProvider, [&](const QString &v) { seen << v; });
    c.unwatch(&other, keptTextProvider);
    c.set(keptTextProvider, QStringLiteral("d"));
    QCOMPARE(seen, QStringList{"b"});
}

void TestProviderContainer::listenEndsWithItsHandle() {
    ProviderContainer c({.clock = _clock});
    int calls = 0;
    {
        auto subscription = c.listen(sourceProvider, [&](int) { ++calls; });
        c.set(sourceProvider, 2);
        QVERIFY(subscription.isActive());
    }
    c.set(sourceProvider, 3);
    QCOMPARE(calls, 1);
    c.flush();
    QVERIFY(!c.contains(sourceProvider)); // nothing watches it any more
}

void TestProviderContainer::retryWaitsDoubleUpToTheCap() {
    ProviderContainer c({.clock = _clock});
    auto subscription = c.listen(failingProvider, [] {});
    while (_clock->advanceToNext()) {
    }
    const QList<std::chrono::milliseconds> expected{0ms,     200ms,   600ms,   1400ms,  3000ms, 6200ms,
                                                    12600ms, 19000ms, 25400ms, 31800ms, 38200ms};
    QCOMPARE(attemptTimes, expected);
    QCOMPARE(describe(c.read(failingProvider)), QStringLiteral("error Exception: Failed to load"));
    // While it waits for a retry the error stays on show, not a loading view.
}

void TestProviderContainer::retryStopsAtSuccessAndRestartsAfterInvalidation() {
    ProviderContainer c({.clock = _clock});
    QStringList seen;
    auto subscription = c.listen(flakyProvider, [&](const AsyncValue<int> &v) { seen << describe(v); });
    _clock->advance(200ms);
    QCOMPARE(describe(c.read(flakyProvider)), QStringLiteral("error Exception: Failed to load"));
    _clock->advance(400ms);
    QCOMPARE(describe(c.read(flakyProvider)), QStringLiteral("data 7"));
    QCOMPARE(_clock->pendingCount(), 0);
    // listen() reports changes only: the first failure came before it; the retries that finish at once
    // go straight from one result to the next.
    QCOMPARE(seen, (QStringList{"error Exception: Failed to load", "data 7"}));

    // An invalidation during a retry wait cancels that wait and starts counting from the first delay.
    ProviderContainer d({.clock = _clock});
    attemptTimes.clear();
    auto other = d.listen(failingProvider, [] {});
    _clock->advance(200ms + 400ms + 100ms); // three attempts, waiting 800 ms for the fourth
    QCOMPARE(attemptTimes.size(), 3);
    d.invalidate(failingProvider);
    d.flush();
    QCOMPARE(attemptTimes.size(), 4);
    QCOMPARE(_clock->untilNext(), 200ms);
}

// A failure kept after its retries is read again when asked, with what was built on it; values
// with data are left alone.
void TestProviderContainer::failedReadsAreReadAgainOnRequest() {
    ProviderContainer c({.clock = _clock});
    auto subscription = c.listen(numberPlusOneProvider, [] {});
    failLoads = true;
    c.read(numberPlusOneProvider);
    _clock->advance(100ms);
    QCOMPARE(describe(c.read(numberPlusOneProvider)), QStringLiteral("error Exception: offline"));
    QCOMPARE(describe(c.read(numberProvider)), QStringLiteral("error Exception: offline"));

    // A family without a failed member has nothing to read again.
    c.readAgainIfFailed(itemProvider);
    c.flush();
    QCOMPARE(describe(c.read(numberPlusOneProvider)), QStringLiteral("error Exception: offline"));

    failLoads = false;
    c.readFailedAgain();
    c.flush();
    _clock->advance(100ms);
    QCOMPARE(describe(c.read(numberPlusOneProvider)), QStringLiteral("data 13"));
    const int loadsSoFar = loads;
    c.readFailedAgain();
    c.readAgainIfFailed(numberProvider);
    c.flush();
    _clock->advance(100ms);
    QCOMPARE(loads, loadsSoFar);
    QCOMPARE(describe(c.read(numberPlusOneProvider)), QStringLiteral("data 13"));

    // One value asked for by name: read again while it has failed.
    failLoads = true;
    c.invalidate(numberProvider);
    c.flush();
    _clock->advance(100ms);
    QCOMPARE(describe(c.read(numberProvider)), QStringLiteral("error Exception: offline"));
    failLoads = false;
    c.readAgainIfFailed(numberProvider);
    c.flush();
    _clock->advance(100ms);
    QCOMPARE(describe(c.read(numberProvider)), QStringLiteral("data 22"));
}

void TestProviderContainer::recordMismatchIsNotRetried() {
    ProviderContainer c({.clock = _clock});
    auto subscription = c.listen(misfitProvider, [] {});
    _clock->advance(60s);
    QCOMPARE(attemptTimes.size(), 1);
    QCOMPARE(_clock->pendingCount(), 0);
    QVERIFY(c.read(misfitProvider).errorText().contains(QStringLiteral("amount")));
}

void TestProviderContainer::retryOnlyWhereAsked() {
    {
        ProviderContainer c({.clock = _clock});
        auto subscription = c.listen(noRetryProvider, [] {});
        _clock->advance(60s);
        QCOMPARE(attemptTimes.size(), 1);
    }
    attemptTimes.clear();
    // The container's default applies to values that set no policy of their own.
    ProviderContainer c({.clock = _clock, .defaultRetry = RetryPolicy(2, 100ms, 100ms)});
    const auto start = _clock->now();
    auto subscription = c.listen(noRetryProvider, [] {});
    _clock->advance(60s);
    QCOMPARE(attemptTimes, (QList<std::chrono::milliseconds>{start, start + 100ms, start + 200ms}));
}

void TestProviderContainer::notifierWritesAndReplacement() {
    ProviderContainer c({.clock = _clock});
    QWidget w;
    QStringList seen;
    c.watch(&w, counterNotifierProvider, [&](const AsyncValue<int> &v) {
        seen << (v.isLoading() ? QStringLiteral("loading") : describe(v));
    });
    launch(c.notifier(counterNotifierProvider).add(5));
    QVERIFY(c.read(counterNotifierProvider).isLoading());
    _clock->advance(50ms);
    QCOMPARE(c.read(counterNotifierProvider).value(), 5);

    launch(c.notifier(counterNotifierProvider).add(-1));
    _clock->advance(50ms);
    QCOMPARE(describe(c.read(counterNotifierProvider)), QStringLiteral("error Exception: negative"));
    QCOMPARE(seen, (QStringList{"loading", "data 5", "loading", "error Exception: negative"}));

    // A write under way when its notifier is replaced ends without touching the new one.
    QPointer<CounterNotifier> old = &c.notifier(counterNotifierProvider);
    launch(old->add(100));
    c.set(sourceProvider, 9); // build() watched the source: a new notifier replaces the old
    c.flush();
    QVERIFY(&c.notifier(counterNotifierProvider) != old.data());
    QCOMPARE(c.read(counterNotifierProvider).value(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old one is deleted
    QVERIFY(old.isNull());
    _clock->advance(50ms);
    QCOMPARE(c.read(counterNotifierProvider).value(), 0);
}

void TestProviderContainer::stateSetNotifiesOnlyOnChange() {
    ProviderContainer c({.clock = _clock});
    int calls = 0;
    auto subscription = c.listen(keptTextProvider, [&] { ++calls; });
    c.set(keptTextProvider, QStringLiteral("a"));
    QCOMPARE(calls, 0);
    c.update(keptTextProvider, [](const QString &v) { return v + QStringLiteral("!"); });
    QCOMPARE(calls, 1);
    QCOMPARE(c.read(keptTextProvider), QStringLiteral("a!"));
    c.invalidate(keptTextProvider); // back to the initial value
    c.flush();
    QCOMPARE(c.read(keptTextProvider), QStringLiteral("a"));
    QCOMPARE(calls, 2);
}

void TestProviderContainer::valueThatDependsOnItselfFails() {
    ProviderContainer c({.clock = _clock});
    try {
        c.read(cycleA);
        QFAIL("a cycle must fail");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("cycleA was read while it was being built (it depends on itself)"));
    }
}

void TestProviderContainer::familiesOfEveryKindKeyByValue() {
    ProviderContainer c({.clock = _clock});
    QCOMPARE(c.read(monthLabelProvider(MonthKey{2024, 5, 1})), QStringLiteral("2024-5"));
    auto subscription = c.listen(monthLabelProvider(MonthKey{2024, 5, 1}), [] {});
    QVERIFY(c.contains(monthLabelProvider(MonthKey{2024, 5, 31}))); // same month, same member

    c.set(countPerNameProvider(QStringLiteral("ab")), 10);
    QCOMPARE(c.read(countPerNameProvider(QStringLiteral("ab"))), 10);
    QCOMPARE(c.read(countPerNameProvider(QStringLiteral("abc"))), 3);

    auto one = c.listen(stepNotifierProvider(1), [] {});
    auto five = c.listen(stepNotifierProvider(5), [] {});
    c.notifier(stepNotifierProvider(5)).advance();
    c.notifier(stepNotifierProvider(5)).advance();
    c.notifier(stepNotifierProvider(1)).advance();
    QCOMPARE(c.read(stepNotifierProvider(5)), 10);
    QCOMPARE(c.read(stepNotifierProvider(1)), 1);
}

void TestProviderContainer::widgetRefDrivesAScreen() {
    ProviderContainer c({.clock = _clock});
    auto *panel = new NumberPanel(c);
    QCOMPARE(panel->text, QStringLiteral("loading"));
    _clock->advance(100ms);
    QCOMPARE(panel->text, QStringLiteral("data 12"));

    panel->saved();
    QCoreApplication::processEvents(); // the container's own turn of the event loop
    QCOMPARE(panel->text, QStringLiteral("data 12")); // refreshing: the old number stays
    _clock->advance(100ms);
    QCOMPARE(panel->text, QStringLiteral("data 22"));

    const int renders = panel->renders;
    delete panel;
    c.invalidate(numberProvider);
    QCoreApplication::processEvents();
    _clock->advance(100ms);
    QCOMPARE(c.contains(numberProvider), false); // its only watcher is gone
    QCOMPARE(renders, 4);
}

void TestProviderContainer::destroyingTheContainerMidLoadIsQuiet() {
    int calls = 0;
    {
        ProviderContainer c({.clock = _clock});
        QWidget w;
        c.watch(&w, numberPlusOneProvider, [&] { ++calls; });
        auto subscription = c.listen(numberProvider, [&] { ++calls; });
        _clock->advance(50ms);
    }
    _clock->advance(100ms); // the load finishes into nothing
    QCOMPARE(calls, 0);
    QCOMPARE(loads, 1);
}

QTEST_MAIN(TestProviderContainer)
#include "test_provider_container.moc"
