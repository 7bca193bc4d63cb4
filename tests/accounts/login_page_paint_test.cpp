// The login page's first frame: painted on the window's thread alone, with the card's shadow in the
// shades that black layers blended over the page's background give.

#include "data/auth_data_source.h"
#include "ui/auth/desktop_login_page.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace kivelo;

namespace {

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

std::unique_ptr<DesktopLoginPage> shownPage()
{
    auto page = std::make_unique<DesktopLoginPage>(AuthDataSource());
    page->resize(1200, 800);
    page->show();
    return page;
}

}  // namespace

class LoginPagePaintTest : public QObject
{
    Q_OBJECT

private slots:
    // First in this class: once Qt's thread pool has threads they stay for a while, and a later
    // paint would reuse them unseen.
    void firstFrameStartsNoThread()
    {
        if (!QDir(QStringLiteral("/proc/self/task")).exists())
            QSKIP("needs /proc to count the threads");
        const auto page = shownPage();
        const int before = threadCount();
        const QImage frame = page->grab().toImage();
        QVERIFY(!frame.isNull());
        QCOMPARE(threadCount(), before);
    }

    // The shadow around the card looks as the eight translucent layers it stands for: the same
    // pixels but on the layers' soft edges, and there within one step.
    void shadowMatchesTranslucentLayers()
    {
        const auto page = shownPage();
        const QImage frame = page->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QWidget* body = page->findChild<QWidget*>(QStringLiteral("loginBody"));
        const QWidget* card = page->findChild<QWidget*>(QStringLiteral("loginCard"));
        QVERIFY(body && card);
        const QRect cardRect(card->mapTo(page.get(), QPoint(0, 0)), card->size());

        QImage expected(frame.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(0xF5, 0xF5, 0xF5));
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 3));
            const QRectF shadow = QRectF(cardRect).translated(0, 4);
            for (int layer = 8; layer >= 1; --layer) {
                const qreal grow = layer * 2;
                painter.drawRoundedRect(shadow.adjusted(-grow, -grow, grow, grow), 16 + grow, 16 + grow);
            }
        }

        // The ring of shadow around the card (the card's own rectangle left out).
        const QRect ring = cardRect.adjusted(-20, -20, 20, 24) & QRect(body->mapTo(page.get(), QPoint(0, 0)), body->size());
        int largest = 0;
        int differing = 0;
        int shaded = 0;
        for (int y = ring.top(); y <= ring.bottom(); ++y) {
            for (int x = ring.left(); x <= ring.right(); ++x) {
                if (cardRect.contains(x, y))
                    continue;
                const QRgb got = frame.pixel(x, y);
                const QRgb want = expected.pixel(x, y);
                const int difference = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                                  std::abs(qBlue(got) - qBlue(want))});
                largest = std::max(largest, difference);
                differing += difference != 0 ? 1 : 0;
                shaded += qRed(want) < 0xF5 ? 1 : 0;
            }
        }
        QVERIFY2(shaded > 10000, qPrintable(QStringLiteral("shadow pixels: %1").arg(shaded)));
        QVERIFY2(largest <= 1, qPrintable(QStringLiteral("largest difference: %1").arg(largest)));
        QVERIFY2(differing < shaded / 10, qPrintable(QStringLiteral("%1 of %2 differ").arg(differing).arg(shaded)));
    }
};

QTEST_MAIN(LoginPagePaintTest)
#include "login_page_paint_test.moc"
