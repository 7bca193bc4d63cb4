// The hover changes of painted cards and rows: each takes its time with its curve, starts from what
// is shown, ends at the hovered look and goes back when the pointer leaves.

#include "design_system/app_colors.h"
#include "ui/widget/album/album_tiles.h"
#include "ui/widget/dashboard/dashboard_card.h"
#include "ui/widget/mood/mood_list_view.h"
#include "widgets/transition_set.h"

#include <QEnterEvent>
#include <QScreen>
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
        sendEnter(subject.widget);
        QVERIFY(subject.transition->isRunning(subject.key));
        QVERIFY(subject.transition->value(subject.key) < 1.0);
        QTRY_VERIFY(!subject.transition->isRunning(subject.key));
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
        QCOMPARE(card->shadowBlur(), 10.0);
        QCOMPARE(card->shadowColor().alpha(), 10);
        sendEnter(card);
        QTRY_VERIFY(!card->hoverTransition()->isRunning(QStringLiteral("hovered")));
        QCOMPARE(card->shadowBlur(), 12.0);
        QCOMPARE(card->shadowColor().alpha(), 15);
    }

    // The backdrop under the cards paints their shadows: faint just outside a card (a little more
    // below it, where the shadow falls), gone a blur's reach away, deeper under the pointer, and
    // following a card that moves (the window's own pixels, not a fresh render, are read).
    void dashboardShadowOnBackdrop() {
        DashboardCardBackdrop backdrop;
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, Qt::white);
        backdrop.setPalette(palette);
        // The row is as large as its card, as the page's rows are: the shadow lies outside both.
        auto *row = new QWidget(&backdrop);
        row->setGeometry(40, 60, 300, 300);
        auto *card = new DashboardCard([] { return QStringLiteral("Card"); }, dashboard::iconPath("album.svg"),
                                       AppColorSlot::accent, {}, row);
        card->setGeometry(0, 0, 300, 300);
        backdrop.resize(400, 440);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        const auto shown = [&] {
            QCoreApplication::processEvents();
            return backdrop.screen()->grabWindow(backdrop.winId()).toImage();
        };
        const auto darkness = [](const QImage &image, int x, int y) { return 255 - qGray(image.pixel(x, y)); };
        const int bottom = 60 + 300; // the card's lower edge in the backdrop
        QImage image = shown();
        const int below = darkness(image, 190, bottom + 2);
        QVERIFY2(below >= 3 && below <= 20, qPrintable(QString::number(below)));
        QVERIFY(darkness(image, 190, bottom + 2) > darkness(image, 190, 60 - 3));
        QCOMPARE(darkness(image, 190, bottom + 30), 0);
        QCOMPARE(darkness(image, 10, 200), 0);

        sendEnter(card);
        QTRY_VERIFY(!card->hoverTransition()->isRunning(QStringLiteral("hovered")));
        image = shown();
        QVERIFY(darkness(image, 190, bottom + 2) > below);

        // The row moves up with its card: the shadow goes along, none is left where it was.
        row->move(40, 20);
        QTRY_COMPARE(darkness(shown(), 190, bottom + 2), 0);
        QVERIFY(darkness(shown(), 190, bottom - 40 + 2) > 0);
    }
};

QTEST_MAIN(TransitionsTest)
#include "transitions_test.moc"
