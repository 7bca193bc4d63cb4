// The short state changes of painted widgets: a first state shows at once, a change takes its
// time and ends exactly at its target, and a change of mind midway turns round from where it was.
#include "widgets/transition_set.h"

#include <QAnimationDriver>
#include <QtTest>

using namespace kivelo;

namespace {

// The animations' time, moved on by the test instead of the wall clock: the figures hold on a
// machine of any speed and load.
class ManualAnimationTime : public QAnimationDriver {
public:
    ManualAnimationTime() { install(); }
    ~ManualAnimationTime() override { uninstall(); }
    qint64 elapsed() const override { return _now; }
    void advanceBy(qint64 ms) {
        // Animations started since are registered with the timer on the next event-loop turn.
        QCoreApplication::processEvents();
        // In steps, as frames would come.
        for (qint64 step = 0; step < ms; step += 10) {
            _now += std::min<qint64>(10, ms - step);
            advance();
        }
    }

private:
    qint64 _now = 0;
};

} // namespace

class TransitionSetTest : public QObject {
    Q_OBJECT

private slots:
    void firstStateShowsAtOnce() {
        int steps = 0;
        TransitionSet set(150, QEasingCurve::OutCubic, [&] { ++steps; }, nullptr);
        set.setTarget(QStringLiteral("a"), true);
        set.setTarget(QStringLiteral("b"), false);
        QCOMPARE(set.value(QStringLiteral("a")), 1.0);
        QCOMPARE(set.value(QStringLiteral("b")), 0.0);
        QCOMPARE(set.value(QStringLiteral("unknown")), 0.0);
        QVERIFY(!set.isRunning(QStringLiteral("a")));
        set.setTarget(QStringLiteral("a"), true); // the same target again: nothing moves
        QVERIFY(!set.isRunning(QStringLiteral("a")));
        QCOMPARE(steps, 0);
    }

    void changeTakesItsTime() {
        ManualAnimationTime time;
        int steps = 0;
        TransitionSet set(150, QEasingCurve::OutCubic, [&] { ++steps; }, nullptr);
        set.setTarget(QStringLiteral("a"), false);
        set.setTarget(QStringLiteral("a"), true);
        QVERIFY(set.isRunning(QStringLiteral("a")));
        QVERIFY(set.value(QStringLiteral("a")) < 1.0);
        time.advanceBy(140);
        QVERIFY(set.isRunning(QStringLiteral("a")));
        QVERIFY(set.value(QStringLiteral("a")) < 1.0);
        time.advanceBy(20);
        QVERIFY(!set.isRunning(QStringLiteral("a")));
        QCOMPARE(set.value(QStringLiteral("a")), 1.0);
        QVERIFY(steps > 1);
    }

    void turnsRoundMidway() {
        ManualAnimationTime time;
        TransitionSet set(300, QEasingCurve::Linear, {}, nullptr);
        set.setTarget(QStringLiteral("a"), false);
        set.setTarget(QStringLiteral("a"), true);
        time.advanceBy(120);
        const double reached = set.value(QStringLiteral("a"));
        QVERIFY(reached > 0.3 && reached < 0.5);
        set.setTarget(QStringLiteral("a"), false);
        // No jump back to the end it left from.
        QVERIFY(set.value(QStringLiteral("a")) <= reached + 0.05);
        // Back over the part covered (about 120 ms), not the whole time.
        time.advanceBy(110);
        QVERIFY(set.isRunning(QStringLiteral("a")));
        time.advanceBy(20);
        QVERIFY(!set.isRunning(QStringLiteral("a")));
        QCOMPARE(set.value(QStringLiteral("a")), 0.0);
    }

    void forgottenKeysStartAfresh() {
        TransitionSet set(150, QEasingCurve::OutCubic, {}, nullptr);
        set.setTarget(QStringLiteral("a"), false);
        set.setTarget(QStringLiteral("a"), true);
        set.keepOnly({});
        QCOMPARE(set.value(QStringLiteral("a")), 0.0);
        set.setTarget(QStringLiteral("a"), true);
        QCOMPARE(set.value(QStringLiteral("a")), 1.0);
    }
};

QTEST_MAIN(TransitionSetTest)
#include "transition_set_test.moc"
