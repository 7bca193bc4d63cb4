// The rules behind the sidebar order, the theme mode and the update check, and the theme mode as
// stored in the preference file.

#include "data/preferences_service.h"
#include "data/version_check_manager.h"
#include "foundation/preference_store.h"
#include "reactive/provider_container.h"
#include "state/theme_mode_notifier.h"
#include "ui/layout/page_order.h"
#include "ui/settings/contact_dialog.h"
#include "ui/settings/settings_dialog.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;

namespace {

// Expected page names in the default order. The restore rows below also spell out orders built
// from it, so a change to the page list has to be made here and in those rows.
const QStringList kDefault{"dashboard", "calendar",  "todo",  "shopping", "note",
                           "mood",      "household", "chore", "meal",     "album"};

}  // namespace

// Qt Test runs init before and cleanup after each test function, and once more for each data row,
// so a row starts with an empty preference file.
class LayoutRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    _dir = std::make_unique<QTemporaryDir>();
    // The store is given a file in the fresh folder, so a mode saved by one test cannot be loaded
    // by the next.
    PreferenceStore::setFilePath(_dir->filePath(QStringLiteral("prefs.json")));
  }
  void cleanup() {
    // The store is pointed away from the file first, because destroying the QTemporaryDir deletes
    // the folder with everything in it.
    PreferenceStore::setFilePath(QString());
    _dir.reset();
  }

  void pageNamesRoundTrip() {
    QCOMPARE(desktopPageNames(allDesktopPages()), kDefault);
    // desktopPageToString puts the type name before the page name, while desktopPageNames gives
    // the bare one. The lookup by name is case-sensitive, so "Dashboard" finds no page.
    QCOMPARE(desktopPageToString(DesktopPage::household), QStringLiteral("DesktopPage.household"));
    QVERIFY(!desktopPageFromName(QStringLiteral("Dashboard")).has_value());
  }

  void restoreGivesEveryPageOnce_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << QStringList{} << kDefault;
    QTest::newRow("unknown name skipped, missing appended")
        << QStringList{"album", "notAPage", "todo"}
        << QStringList{"album", "todo", "dashboard", "calendar", "shopping",
                       "note",  "mood", "household", "chore",    "meal"};
    // "Album" counts as unknown because of its capital, so no stored name is left and the result
    // is the plain default.
    QTest::newRow("only unknown names") << QStringList{"x", "", "Album"} << kDefault;
    // The second and third "meal" are dropped. Two distinct names plus the eight missing ones give
    // ten pages again.
    QTest::newRow("repeated name kept at its first place")
        << QStringList{"meal", "todo", "meal", "meal"}
        << QStringList{"meal", "todo", "dashboard", "calendar", "shopping",
                       "note", "mood", "household", "chore",    "album"};
    QTest::newRow("full custom order kept")
        << QStringList{"album", "meal",     "chore", "household", "mood",
                       "note",  "shopping", "todo",  "calendar",  "dashboard"}
        << QStringList{"album", "meal",     "chore", "household", "mood",
                       "note",  "shopping", "todo",  "calendar",  "dashboard"};
  }
  void restoreGivesEveryPageOnce() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expected);
    QCOMPARE(desktopPageNames(PageOrder::restore(stored)), expected);
  }

  // newIndex names a gap in the list as it was before the move, from 0 above the first page to 10
  // below the last. Moving down, the page ends at newIndex - 1: from 0 to gap 3 puts "dashboard"
  // at index 2.
  void moveFollowsTheGapRule_data() {
    QTest::addColumn<int>("oldIndex");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<QStringList>("expectedStart");
    QTest::newRow("first below third") << 0 << 3 << QStringList{"calendar", "todo", "dashboard", "shopping"};
    QTest::newRow("fourth above first") << 3 << 0 << QStringList{"shopping", "dashboard", "calendar", "todo"};
    // The page at index 2 lies between gaps 2 and 3, so dropping it in either one changes nothing.
    QTest::newRow("own place, gap above")
        << 2 << 2 << QStringList{"dashboard", "calendar", "todo", "shopping"};
    QTest::newRow("own place, gap below")
        << 2 << 3 << QStringList{"dashboard", "calendar", "todo", "shopping"};
    QTest::newRow("last to the top") << 9 << 0 << QStringList{"album", "dashboard", "calendar", "todo"};
    // Gap 10 is the highest valid one for ten pages. The page lands at index 9, so the first four
    // places show the next pages moved up by one.
    QTest::newRow("first to the very end") << 0 << 10 << QStringList{"calendar", "todo", "shopping", "note"};
    QTest::newRow("out of range ignored")
        << 0 << 11 << QStringList{"dashboard", "calendar", "todo", "shopping"};
  }
  void moveFollowsTheGapRule() {
    QFETCH(int, oldIndex);
    QFETCH(int, newIndex);
    QFETCH(QStringList, expectedStart);
    QList<DesktopPage> order = allDesktopPages();
    PageOrder::move(order, oldIndex, newIndex);
    QCOMPARE(order.size(), 10);
    QCOMPARE(desktopPageNames(order.mid(0, 4)), expectedStart);
    // restore drops repeats and appends missing pages, so a list that had lost or doubled a page
    // would come back different.
    QCOMPARE(PageOrder::restore(desktopPageNames(order)), order);  // still every page once
  }

  // Only the exact lower-case words are recognised. Other text, including one with a capital or a
  // leading space, falls back to system.
  void themeTextParsing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::newRow("light") << "light" << int(ThemeMode::light);
    QTest::newRow("dark") << "dark" << int(ThemeMode::dark);
    QTest::newRow("system") << "system" << int(ThemeMode::system);
    QTest::newRow("empty") << "" << int(ThemeMode::system);
    QTest::newRow("capitalised") << "Dark" << int(ThemeMode::system);
    QTest::newRow("padded") << " light" << int(ThemeMode::system);
  }
  void themeTextParsing() {
    QFETCH(QString, text);
    QFETCH(int, mode);
    QCOMPARE(int(ThemeModeNotifier::parse(text)), mode);
    // The fallback rows pass here too, as their expected mode is already system and its own text
    // parses back to it.
    QCOMPARE(ThemeModeNotifier::parse(ThemeModeNotifier::text(ThemeMode(mode))), ThemeMode(mode));
  }

  // The notifier starts at system, picks up the stored mode, and stores every choice, the
  // current one included.
  void themeModeLoadsAndStores() {
    PreferencesService prefs;
    // Saved before the container exists, so that the notifier finds "dark" when it loads.
    QVERIFY(QCoro::waitFor(prefs.saveThemeMode(QStringLiteral("dark"))));
    ProviderContainer container;
    // The first read returns before the load has finished, which is why system is seen here and
    // dark only after the event loop has run.
    QCOMPARE(container.read(themeModeProvider), ThemeMode::system);
    QTRY_COMPARE(container.read(themeModeProvider), ThemeMode::dark);

    // The file is changed behind the notifier's back while its state stays dark. Choosing dark
    // again must then replace "bogus", which would fail if an unchanged mode were not written.
    QVERIFY(QCoro::waitFor(prefs.saveThemeMode(QStringLiteral("bogus"))));
    QCoro::waitFor(container.notifier(themeModeProvider).setThemeMode(ThemeMode::dark));
    QCOMPARE(QCoro::waitFor(prefs.loadThemeMode()), std::optional<QString>(QStringLiteral("dark")));
    QCoro::waitFor(container.notifier(themeModeProvider).setThemeMode(ThemeMode::light));
    QCOMPARE(container.read(themeModeProvider), ThemeMode::light);
    QCOMPARE(QCoro::waitFor(prefs.loadThemeMode()), std::optional<QString>(QStringLiteral("light")));
  }

  // A single check right after the first read would prove little, because the load has not ended
  // by then.
  void nothingStoredKeepsSystem() {
    ProviderContainer container;
    QCOMPARE(container.read(themeModeProvider), ThemeMode::system);
    QTest::qWait(20);  // the load finds nothing: no change within this time
    QCOMPARE(container.read(themeModeProvider), ThemeMode::system);
  }

  void versionComparison_data() {
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("lower");
    QTest::newRow("patch newer") << "1.2.3"
                                 << "1.2.4" << true;
    QTest::newRow("same") << "1.2.3"
                          << "1.2.3" << false;
    QTest::newRow("older feed") << "1.2.3"
                                << "1.2.2" << false;
    QTest::newRow("fourth part ignored") << "1.2.3"
                                         << "1.2.3.9" << false;
    QTest::newRow("missing part is zero") << "1.2"
                                          << "1.2.0" << false;
    // As text "1.10.0" sorts before "1.9.0"; as numbers 9 is lower than 10, so an update is due.
    QTest::newRow("numeric not text order") << "1.9.0"
                                            << "1.10.0" << true;
    // 1.x.5 is read as 1.0.5, which is lower than 1.0.6.
    QTest::newRow("non-numeric part is zero") << "1.x.5"
                                              << "1.0.6" << true;
  }
  void versionComparison() {
    QFETCH(QString, running);
    QFETCH(QString, latest);
    QFETCH(bool, lower);
    QCOMPARE(VersionCheckManager::isVersionLower(running, latest), lower);
  }

  void messageBodyTrimsAndAppendsTheDeviceLine() {
    // Spaces, tabs and line breaks go from both ends, the space inside the message stays, and one
    // empty line separates the device line.
    QCOMPARE(ContactDialog::messageBody(QStringLiteral("  \n Hello there \t\n"),
                                        QStringLiteral("Windows / App v1.2.3")),
             QStringLiteral("Hello there\n\nWindows / App v1.2.3"));
    // The device line is appended as given, even when it ends without a version number.
    QCOMPARE(ContactDialog::messageBody(QStringLiteral("x"), QStringLiteral("Windows / App v")),
             QStringLiteral("x\n\nWindows / App v"));
  }

 private:
  // Held by pointer so that init can make a new folder for each run and cleanup can delete it at a
  // fixed moment.
  std::unique_ptr<QTemporaryDir> _dir;
};

// A class with Q_OBJECT in a source file needs its moc file included at the end, otherwise its
// meta-object is missing at link time.
QTEST_MAIN(LayoutRulesTest)
#include "layout_rules_test.moc"
