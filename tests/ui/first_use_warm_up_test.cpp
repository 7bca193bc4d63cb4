// The warm-up the client runs after its first frame: its steps run one per event-loop turn and
// stop when the object they run for goes (the window closed while they were pending), and what
// they leave behind formats dates as before.
#include "foundation/core/timestamp.h"
#include "ui/components/first_use_warm_up.h"
#include "ui/components/ui_kit.h"

#include <QtTest>

using namespace kivelo;

class FirstUseWarmUpTest : public QObject {
    Q_OBJECT

private slots:
    void stopsWithItsContext();
    void runsEveryStepInTurns();
};

void FirstUseWarmUpTest::stopsWithItsContext() {
    auto *context = new QObject;
    FirstUseWarmUp::runInTurns(context);
    QCoreApplication::processEvents(); // the first step
    delete context;
    for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
    QCOMPARE(UiKit::formatDate(Timestamp::local(2026, 12, 16), QStringLiteral("yMMMd"), QStringLiteral("ja")),
             QStringLiteral("2026年12月16日"));
}

void FirstUseWarmUpTest::runsEveryStepInTurns() {
    QObject context;
    FirstUseWarmUp::runInTurns(&context);
    for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
    // The kept pattern generator answers for a skeleton and a language asked for after it.
    QCOMPARE(UiKit::formatDate(Timestamp::local(2026, 12, 16, 9, 5), QStringLiteral("Hm"), QStringLiteral("en")),
             QStringLiteral("09:05"));
    QCOMPARE(UiKit::formatDate(Timestamp::local(2026, 12, 16), QStringLiteral("yMMMd"), QStringLiteral("de")),
             QStringLiteral("16. Dez. 2026"));
}

QTEST_MAIN(FirstUseWarmUpTest)
#include "first_use_warm_up_test.moc"
