// The hover changes of painted cards and rows: each takes its time with its curve, starts from what
// is shown, ends at the hovered look and goes back when the pointer leaves.

#include "design_system/app_colors.h"
#include "ui/widget/album/album_tiles.h"
#include "ui/widget/dashboard/dashboard_card.h"
#include "ui/widget/mood/mood_list_view.h"
#include "widgets/transition_set.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kivelo;

namespace {

struct HoverSubject {
    QWidget *widget = nullptr;
    const TransitionSet *transition = nullptr;
    QString key;
};

using HoverFactory = std::function<HoverSubject(QWidget *parent)>;

void sendEnter(QWidget *widget) {
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    QEnterEvent enter(centre, centre, widget->mapToGlobal(centre));
    QCoreApplication::sendEvent(widget, &enter);
}

void sendLeave(QWidget *widget) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

} // namespace

Q_DECLARE_METATYPE(HoverFactory)

class TransitionsTest : public QObject {
    Q_OBJECT

private slots:
    void hoverTakesItsTime_data() {
        QTest::addColumn<HoverFactory>("make");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<int>("curve");
        const int easeOut = TransitionSet::hoverCurve().type();
        QTest::newRow("child album card: border and shadow") << HoverFactory([](QWidget *parent) {
            auto *card = new ChildAlbumCard(nullptr, {}, parent);
            return HoverSubject{card, card->hoverTransition(), QStringLiteral("hovered")};
        }) << 150 << easeOut;
        QTest::newRow("album list row: fill") << HoverFactory([](QWidget *parent) {
            auto *row = new AlbumListRow({}, parent);
            return HoverSubject{row, row->fillTransition(), QStringLiteral("hovered")};
        }) << 150 << easeOut;
        QTest::newRow("mood list card: fill") << HoverFactory([](QWidget *parent) {
            auto *card = new MoodListCard(parent);
            return HoverSubject{card, card->hoverTransition(), QStringLiteral("hovered")};
        }) << 150 << easeOut;
        QTest::newRow("dashboard card: shadow") << HoverFactory([](QWidget *parent) {
            auto *card = new DashboardCard([] { return QStringLiteral("Card"); }, dashboard::iconPath("album.svg"), AppColorSlot::accent, {},
                                           parent);
            return HoverSubject{card, card->hoverTransition(), QStringLiteral("hovered")};
        }) << 150 << easeOut;
        QTest::newRow("dashboard row: fill") << HoverFactory([](QWidget *parent) {
            auto *row = new DashboardRow({}, parent);
            return HoverSubject{row, row->hoverTransition(), QStringLiteral("hovered")};
        }) << 150 << easeOut;
    }
    void hoverTakesItsTime() {
        QFETCH(HoverFactory, make);
        QFETCH(int, durationMs);
        QFETCH(int, curve);
        QWidget window;
        window.resize(400, 400);
        const HoverSubject subject = make(&window);
        subject.widget->setGeometry(10, 10, 300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(subject.transition);
        QCOMPARE(subject.transition->duration(), durationMs);
        QCOMPARE(int(subject.transition->curve().type()), curve);

        // Shown without the pointer: at rest, nothing moving.
        QCOMPARE(subject.transition->value(subject.key), 0.0);
        QVERIFY(!subject.transition->isRunning(subject.key));
        QElapsedTimer clock;
        clock.start();
        sendEnter(subject.widget);
        QVERIFY(subject.transition->isRunning(subject.key));
        QVERIFY(subject.transition->value(subject.key) < 1.0);
        QTRY_VERIFY(!subject.transition->isRunning(subject.key));
        QVERIFY(clock.elapsed() >= durationMs - 15);
        QCOMPARE(subject.transition->value(subject.key), 1.0);
        sendLeave(subject.widget);
        QVERIFY(subject.transition->isRunning(subject.key));
        QTRY_COMPARE(subject.transition->value(subject.key), 0.0);
    }

    // The dashboard card's shadow deepens from 4 % black with a blur of 10 to 6 % and 12.
    void dashboardShadowDeepens() {
        QWidget window;
        auto *card = new DashboardCard([] { return QStringLiteral("Card"); }, dashboard::iconPath("album.svg"), AppColorSlot::accent, {},
                                       &window);
        card->setGeometry(10, 10, 300, 300);
        window.resize(400, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(card->shadow()->blurRadius(), 10.0);
        QCOMPARE(card->shadow()->color().alpha(), 10);
        sendEnter(card);
        QTRY_VERIFY(!card->hoverTransition()->isRunning(QStringLiteral("hovered")));
        QCOMPARE(card->shadow()->blurRadius(), 12.0);
        QCOMPARE(card->shadow()->color().alpha(), 15);
    }
};

QTEST_MAIN(TransitionsTest)
#include "transitions_test.moc"
