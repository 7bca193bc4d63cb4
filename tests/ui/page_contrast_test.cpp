// Every page with the demo household's rows, in the light and the dark theme: each text on
// screen reads at 4.5:1 or more against what is drawn behind it (measured in the page's picture,
// tests/common/contrast_check.h). The pictures are the screenshots' own.

#include "common/contrast_check.h"
#include "common/demo_ids.h"
#include "common/screenshot.h"
#include "common/signed_in_backend.h"
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "reactive/provider_container.h"
#include "ui/components/loading_view.h"
#include "ui/page/desktop_album_page.h"
#include "ui/page/desktop_calendar_page.h"
#include "ui/page/desktop_chore_page.h"
#include "ui/page/desktop_dashboard_page.h"
#include "ui/page/desktop_household_page.h"
#include "ui/page/desktop_meal_page.h"
#include "ui/page/desktop_mood_page.h"
#include "ui/page/desktop_note_page.h"
#include "ui/page/desktop_shopping_page.h"
#include "ui/page/desktop_todo_page.h"
#include "widgets/progress_ring.h"

#include <QtTest>

#include <memory>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

namespace {

// Builds one page per data row over a fresh provider container, waits until its loading indicators
// are gone, then measures its text contrast under the light and the dark colours. The backend
// signed in once at the start serves every row, while the page and container live for a single
// row. The colours belong to the application-wide theme, so they are put back after use.
// Low-contrast findings from both themes are gathered first and reported as one failure.
QWidget *buildContrastPage(const QString &name, ProviderContainer &c) {
    if (name == u"dashboard") return new DesktopDashboardPage(c);
    if (name == u"calendar") return new DesktopCalendarPage(c);
    if (name == u"todo") return new DesktopTodoPage(c);
    if (name == u"shopping") return new DesktopShoppingPage(c);
    if (name == u"note") return new DesktopNotePage(c);
    if (name == u"mood") return new DesktopMoodPage(c);
    if (name == u"household") return new DesktopHouseholdPage(c);
    if (name == u"chore") return new DesktopChorePage(c);
    if (name == u"meal") return new DesktopMealPage(c);
    // "album" has no test of its own: any name not matched above ends here too, so a row added
    // without its branch would measure the album page under the wrong name.
    return new DesktopAlbumPage(c);
}

// Searches the whole widget tree, but counts only visible indicators. Before the page is shown
// none is visible, so the answer would be false too early.
bool stillLoading(QWidget *page) {
    for (auto *loading : page->findChildren<LoadingView *>()) {
        if (loading->isVisible()) return true;
    }
    for (auto *ring : page->findChildren<ProgressRing *>()) {
        if (ring->isVisible()) return true;
    }
    return false;
}

} // namespace

class PageContrastTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QString error;
        _backend = std::make_unique<SignedInBackend>(&error);
        // A skip here skips the data rows as well, so none runs without a backend.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _backend->signIn(QStringLiteral("alice@kivelo.test"), demo::kSato, demo::kAliceInSato);
    }

    void cleanupTestCase() { AppTheme::instance().setColors(std::nullopt); }

    void everyTextReads_data() {
        QTest::addColumn<QString>("page");
        for (const char *page : {"dashboard", "calendar", "todo", "shopping", "note", "mood", "household", "chore",
                                 "meal", "album"}) {
            QTest::newRow(page) << QString::fromLatin1(page);
        }
    }

    void everyTextReads() {
        QFETCH(QString, page);
        ProviderContainer container;
        // Declared after the container, so the page is destroyed first, while the container it
        // refers to still exists.
        std::unique_ptr<QWidget> shown(buildContrastPage(page, container));
        shown->resize(1200, 760);
        shown->show();
        QTRY_VERIFY_WITH_TIMEOUT(!stillLoading(shown.get()), 15000);
        QTest::qWait(200); // late paints after the load settle before the texts are read
        QStringList problems;
        for (const ColorPattern pattern : {ColorPattern::light, ColorPattern::dark}) {
            AppTheme::instance().setColors(AppColors::fromPattern(pattern));
            QTest::qWait(50); // the widgets repaint in the new colours
            const QString theme = pattern == ColorPattern::dark ? QStringLiteral("dark") : QStringLiteral("light");
            screenshot(shown.get(), QStringLiteral("contrast_%1_%2").arg(page, theme));
            for (const QString &problem : lowContrastTexts(shown.get())) problems.append(theme + u": "_s + problem);
        }
        // Comes before the check because a failing QVERIFY2 returns at once and would leave the
        // dark colours set for the next row.
        AppTheme::instance().setColors(std::nullopt);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

private:
    std::unique_ptr<SignedInBackend> _backend;
};

QTEST_MAIN(PageContrastTest)
#include "page_contrast_test.moc"
