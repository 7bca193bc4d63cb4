// The analytics wrappers and the facade: global parameters, forwarding order, and failures that
// never reach the screens.
#include "analytics/analytics_manager.h"
#include "analytics/contextual_analytics.h"
#include "analytics/multi_analytics.h"
#include "analytics/mutable_analytics_context.h"
#include "foundation/core/exception.h"
#include "recording_analytics.h"

#include <QTest>

#include <qcoro/qcorotask.h>

using namespace kivelo;

namespace {

// Checks what the analytics wrappers pass on and how far a failure travels. One kind of target
// records what reaches it as text lines, and the failing one here throws on each call, so a test
// sees both the forwarded content and the point where forwarding stops. Errors pass through the
// multi wrapper to the caller but end at the manager. The calls return coroutine tasks, which the
// tests run to completion with waitFor.
class FailingAnalytics : public Analytics
{
public:
    QCoro::Task<void> log(AnalyticsEvent) override
    {
        throw Exception(QStringLiteral("no network"));
        // Never reached, but its presence makes the function a coroutine: the exception is then
        // stored in the task and thrown where the task is awaited, not at the call.
        co_return;
    }
    QCoro::Task<void> setCurrentScreen(QString) override
    {
        throw Exception(QStringLiteral("no network"));
        co_return;
    }
    QCoro::Task<void> setUserId(QString) override
    {
        throw Exception(QStringLiteral("no network"));
        co_return;
    }
};

// Awaits the task and turns its outcome into a bool, so a test can assert on an error without a
// try block of its own. Only Exception counts as a failure; another type passes on to the caller.
QCoro::Task<bool> fails(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const Exception&) {
        co_return true;
    }
    co_return false;
}

}  // namespace

class AnalyticsWrappersTest : public QObject
{
    Q_OBJECT

private slots:
    void contextAddsGlobalParameters();
    void multiStopsAtTheFirstFailure();
    void managerSwallowsFailures();
};

void AnalyticsWrappersTest::contextAddsGlobalParameters()
{
    auto recorded = std::make_shared<RecordingAnalytics>();
    auto context = std::make_shared<MutableAnalyticsContext>();
    ContextualAnalytics analytics(recorded, context);
    context->setGroupId(QStringLiteral("g-global"));
    context->setUserId(QStringLiteral("m-1"));

    OrderedJsonObject own;
    own.insert(QStringLiteral("group_id"), QStringLiteral("g-event"));
    own.insert(QStringLiteral("extra"), 3);
    QCoro::waitFor(analytics.log({QStringLiteral("picked"), own}));
    QCoro::waitFor(analytics.setCurrentScreen(QStringLiteral("notes")));

    // The event's own value wins on an equal key; screen reports carry no global parameters.
    QCOMPARE(recorded->lines, (QStringList{QStringLiteral(R"(picked {"group_id":"g-event","user_id":"m-1","extra":3})"),
                                           QStringLiteral("screen notes")}));
    // The event passed in is left as it was.
    QCOMPARE(own.keys(), (QList<QString>{QStringLiteral("group_id"), QStringLiteral("extra")}));
}

void AnalyticsWrappersTest::multiStopsAtTheFirstFailure()
{
    auto first = std::make_shared<RecordingAnalytics>();
    auto last = std::make_shared<RecordingAnalytics>();
    // The failing target sits in the middle: first has its line before the error, and last stays
    // empty because forwarding ends there.
    MultiAnalytics analytics({first, std::make_shared<FailingAnalytics>(), last});
    QVERIFY(QCoro::waitFor(fails(analytics.log({QStringLiteral("x"), {}}))));
    QCOMPARE(first->lines.size(), 1);
    QVERIFY(last->lines.isEmpty());
}

void AnalyticsWrappersTest::managerSwallowsFailures()
{
    auto context = std::make_shared<MutableAnalyticsContext>();
    auto failing = std::make_shared<ContextualAnalytics>(std::make_shared<FailingAnalytics>(), context);
    AnalyticsManager manager(failing, context);
    // Has to stand before the call. Qt fails the test if this exact warning does not come, so it
    // also proves that the failure is logged.
    QTest::ignoreMessage(QtWarningMsg, "Error logging event app_open: Exception: no network");
    QVERIFY(!QCoro::waitFor(fails(manager.logAppOpen())));
    QVERIFY(!QCoro::waitFor(fails(manager.setScreenName(QStringLiteral("todo")))));
    // A failed user-id report leaves the context as it was.
    QVERIFY(!QCoro::waitFor(fails(manager.setUserId(QStringLiteral("m-2")))));
    QVERIFY(!context->globalParams().contains(QStringLiteral("user_id")));
    manager.setGroupId(QStringLiteral("g-2"));
    QCOMPARE(context->globalParams().value(QStringLiteral("group_id")).toString(), QStringLiteral("g-2"));
}

QTEST_GUILESS_MAIN(AnalyticsWrappersTest)
#include "analytics_wrappers_test.moc"
