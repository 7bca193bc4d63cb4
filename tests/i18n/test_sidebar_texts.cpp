// The sidebar in the locales whose page names run longest (Spanish, Portuguese, Italian) and in
// the right-to-left one (Arabic), at its real width: look at the PNGs to check that no label is
// cut or runs into its neighbour.

#include <QDir>
#include <QtTest>
#include <qcoro/qcorotask.h>

#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "state/navigation_state.h"
#include "ui/layout/sidebar.h"
#include "ui/layout/sidebar_item.h"

using namespace kivelo;


class TestSidebarTexts : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en)); }

  void screenshot_data() {
    QTest::addColumn<AppLocale>("locale");
    QTest::newRow("es") << AppLocale::es;
    QTest::newRow("pt") << AppLocale::pt;
    QTest::newRow("it") << AppLocale::it;
    QTest::newRow("ar") << AppLocale::ar;
  }

  void screenshot() {
    QFETCH(AppLocale, locale);
    const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
    if (dir.isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
    QDir().mkpath(dir);
    AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
    QCoro::waitFor(LocaleSettings::instance().setLocale(locale));

    DesktopSidebar sidebar({});
    sidebar.setCurrentPage(DesktopPage::household);
    sidebar.resize(DesktopSidebar::kWidth, 860);  // tall enough for every item without scrolling
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    QCOMPARE(sidebar.layoutDirection(), locale == AppLocale::ar ? Qt::RightToLeft : Qt::LeftToRight);
    // Every item shows its page's text of this locale.
    for (DesktopPage page : allDesktopPages()) QCOMPARE(sidebar.item(page)->label(), DesktopSidebar::pageLabel(page));

    const QString name = QStringLiteral("/sidebar_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(sidebar.grab().save(dir + name));
  }
};

QTEST_MAIN(TestSidebarTexts)
#include "test_sidebar_texts.moc"
