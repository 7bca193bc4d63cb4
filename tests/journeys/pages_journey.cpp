// The first thing a new member does: open every page from the sidebar, in the light and dark
// theme and in Arabic. Each page must be the feature's own (no placeholder) and come up without a
// crash; a picture of each goes to the screenshots. It also reports what the member waited for:
// launch to the painted dashboard, each page's first and second visit to its first paint and to its
// data painted (with the longest block of the window), and the resident memory once every page was
// built (docs/benchmarks.md has the Release figures).

#include "journeys/journey.h"

#include "ui/layout/page_placeholder.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

class PagesJourney : public QObject {
    Q_OBJECT

private slots:
    void everyPageFromTheSidebar_data() { Journey::addVariantRows(); }
    void everyPageFromTheSidebar() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        QCOMPARE(journey.layout()->currentPage(), DesktopPage::dashboard);
        qInfo("wait: launch to dashboard painted %lld ms", journey.launchMs());
        journey.screenshot(QStringLiteral("dashboard"));
        for (DesktopPage page : allDesktopPages()) {
            if (page == DesktopPage::dashboard) continue;
            QVERIFY(journey.openPage(page));
            QVERIFY2(qobject_cast<PagePlaceholder *>(journey.currentPage()) == nullptr,
                     qPrintable(desktopPageName(page)));
            qInfo("wait: first visit of %s painted %lld ms", qPrintable(desktopPageName(page)), journey.lastPageMs());
            journey.screenshot(desktopPageName(page));
        }
        qInfo("wait: resident memory after every page %lld KiB", Journey::residentKiB());
        // A second visit of each page (printed by openPage): what a member waits for coming back.
        if (journey.variant() == Journey::Variant::light) {
            for (DesktopPage page : allDesktopPages()) {
                if (page != DesktopPage::dashboard) QVERIFY(journey.openPage(page));
            }
        }
        // And back home.
        QVERIFY(journey.openPage(DesktopPage::dashboard));
    }
};

QTEST_MAIN(PagesJourney)
#include "pages_journey.moc"
