// The short state changes of painted widgets: a first state shows at once, a change takes its
// time and ends exactly at its target, and a change of mind midway turns round from where it was.
#include "widgets/transition_set.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace kivelo;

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
        int steps = 0;
        TransitionSet set(150, QEasingCurve::OutCubic, [&] { ++steps; }, nullptr);
        set.setTarget(QStringLiteral("a"), false);
        QElapsedTimer clock;
        clock.start();
        set.setTarget(QStringLiteral("a"), true);
        QVERIFY(set.isRunning(QStringLiteral("a")));
        QVERIFY(set.value(QStringLiteral("a")) < 1.0);
        QTRY_VERIFY(!set.isRunning(QStringLiteral("a")));
        QVERIFY(clock.elapsed() >= 140);
        QCOMPARE(set.value(QStringLiteral("a")), 1.0);
        QVERIFY(steps > 1);
    }

    void turnsRoundMidway() {
        TransitionSet set(300, QEasingCurve::Linear, {}, nullptr);
        set.setTarget(QStringLiteral("a"), false);
        set.setTarget(QStringLiteral("a"), true);
        QTest::qWait(120);
        const double reached = set.value(QStringLiteral("a"));
        QVERIFY(reached > 0.1 && reached < 0.9);
        QElapsedTimer clock;
        clock.start();
        set.setTarget(QStringLiteral("a"), false);
        // No jump back to the end it left from.
        QVERIFY(set.value(QStringLiteral("a")) <= reached + 0.05);
        QTRY_VERIFY(!set.isRunning(QStringLiteral("a")));
        QCOMPARE(set.value(QStringLiteral("a")), 0.0);
        // Back over the part covered, not the whole time.
        QVERIFY(clock.elapsed() < 290);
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
