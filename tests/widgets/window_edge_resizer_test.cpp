// The frameless window's resize edges: which edges a point grabs, and that a press there starts the
// resize instead of reaching the widget under it, over any content and only while the window is
// neither maximised nor full screen.
#include "widgets/window_edge_resizer.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

using namespace kivelo;

Q_DECLARE_METATYPE(Qt::Edges)

namespace {

// A frameless window filled edge to edge by one button, as the screens fill theirs.
struct Fixture
{
    QWidget window;
    QPushButton* button;
    QList<Qt::Edges> started;
    int buttonPresses = 0;
    WindowEdgeResizer* resizer;

    Fixture()
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setMinimumSize(200, 150);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        button = new QPushButton(QStringLiteral("content"), &window);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        box->addWidget(button);
        QObject::connect(button, &QPushButton::pressed, [this] { ++buttonPresses; });
        resizer = new WindowEdgeResizer(&window, [this](Qt::Edges edges) { started.append(edges); });
        window.resize(400, 300);
        window.show();
    }
};

}  // namespace

class WindowEdgeResizerTest : public QObject
{
    Q_OBJECT

private slots:
    void edgesAt_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<Qt::Edges>("edges");
        const Qt::Edges none;
        QTest::newRow("inside") << QPoint(200, 150) << none;
        QTest::newRow("just inside the band") << QPoint(WindowEdgeResizer::kBand, 150) << none;
        QTest::newRow("left") << QPoint(0, 150) << Qt::Edges(Qt::LeftEdge);
        QTest::newRow("right") << QPoint(399, 150) << Qt::Edges(Qt::RightEdge);
        QTest::newRow("top") << QPoint(200, 0) << Qt::Edges(Qt::TopEdge);
        QTest::newRow("bottom") << QPoint(200, 299) << Qt::Edges(Qt::BottomEdge);
        // (Not 0, 0: the test library reads a null point as the window's centre.)
        QTest::newRow("top left") << QPoint(1, 1) << (Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("top right") << QPoint(399, 0) << (Qt::TopEdge | Qt::RightEdge);
        QTest::newRow("bottom left") << QPoint(0, 299) << (Qt::BottomEdge | Qt::LeftEdge);
        QTest::newRow("bottom right") << QPoint(399, 299) << (Qt::BottomEdge | Qt::RightEdge);
        QTest::newRow("top, near the left corner") << QPoint(12, 2) << (Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("right, near the bottom corner") << QPoint(398, 290) << (Qt::BottomEdge | Qt::RightEdge);
        QTest::newRow("outside") << QPoint(-1, 150) << none;
    }

    void edgesAt()
    {
        QFETCH(QPoint, point);
        QFETCH(Qt::Edges, edges);
        QCOMPARE(WindowEdgeResizer::edgesAt(point, QSize(400, 300)), edges);
    }

    // Driven through the window as the platform delivers the pointer: the button under an edge
    // never sees the press, the cursor shows the edge and goes back inside.
    void pressesAndCursorOverContent_data() { edgesAt_data(); }

    void pressesAndCursorOverContent()
    {
        QFETCH(QPoint, point);
        QFETCH(Qt::Edges, edges);
        if (point.x() < 0)
            QSKIP("the window does not see points outside it");
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QWindow* handle = f.window.windowHandle();
        // From inside, so that the move is one (a move to where the pointer is is dropped).
        QTest::mouseMove(handle, QPoint(100, 100));
        QTest::mouseMove(handle, point);
        QCOMPARE(f.resizer->hoveredEdges(), edges);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        QCOMPARE(cursor ? cursor->shape() : Qt::ArrowCursor, WindowEdgeResizer::cursorFor(edges));
        QTest::mousePress(handle, Qt::LeftButton, {}, point);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, point);
        QCOMPARE(f.started, edges == Qt::Edges() ? QList<Qt::Edges>{} : QList<Qt::Edges>{edges});
        QCOMPARE(f.buttonPresses, edges == Qt::Edges() ? 1 : 0);
        QTest::mouseMove(handle, QPoint(200, 150));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void maximisedOrFixedWindowKeepsItsEdgesForContent()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.showMaximized();
        QTRY_VERIFY(f.window.isMaximized());
        QTest::mousePress(f.window.windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(f.started.isEmpty());
        QCOMPARE(f.buttonPresses, 1);
        QTest::mouseRelease(f.window.windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));

        f.window.showNormal();
        QTRY_VERIFY(!f.window.isMaximized());
        f.window.setFixedSize(f.window.size());
        QTest::mousePress(f.window.windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(f.started.isEmpty());
        QCOMPARE(f.buttonPresses, 2);
    }
};

QTEST_MAIN(WindowEdgeResizerTest)
#include "window_edge_resizer_test.moc"
