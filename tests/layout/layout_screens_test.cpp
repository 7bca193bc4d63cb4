// The desktop shell driven headless: order restore and save, page switching with its screen
// views, the navigation holders, the title bar, the settings, order and contact dialogs, and
// screenshots of each.

#include "data/preferences_service.h"
#include "common/markup_shown.h"
#include "widgets/plain_tool_tip.h"
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "foundation/core/exception.h"
#include "foundation/preference_store.h"
#include "i18n/locale_settings.h"
#include "platform/desktop_system_theme_probe.h"
#include "platform/fake_color_scheme_source.h"
#include "reactive/provider_container.h"
#include "state/navigation_state.h"
#include "state/theme_mode_notifier.h"
#include "ui/layout/desktop_layout.h"
#include "ui/layout/hover_builder.h"
#include "ui/layout/sidebar.h"
#include "ui/layout/sidebar_group_avatar.h"
#include "ui/layout/sidebar_item.h"
#include "ui/layout/title_bar.h"
#include "ui/layout/window_button.h"
#include "ui/settings/contact_dialog.h"
#include "ui/settings/dialog_button.h"
#include "ui/settings/settings_dialog.h"
#include "ui/settings/settings_item.h"
#include "ui/settings/sidebar_order_dialog.h"
#include "ui/settings/theme_mode_binding.h"
#include "ui/update/recommended_update_dialog.h"
#include "ui/update/up_to_date_dialog.h"
#include "ui/update/update_not_verifiable_dialog.h"
#include "widgets/reorderable_list.h"
#include "widgets/snack_bar.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using namespace std::chrono_literals;

namespace {

// The id is the same for each group made here, so two groups differ in name alone.
Group group(const QString& name) {
  Group::Fields fields;
  fields.id = QStringLiteral("10000000-0000-4000-8000-000000000001");
  fields.name = name;
  return Group(fields);
}

// The event is sent straight to the widget, so the result does not depend on where the real
// pointer is. sendEvent returns after the widget has handled it, and the caller can check the new
// state at once.
void hover(QWidget* widget, bool on) {
  if (on) {
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent enter(centre, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
  }
}

// The centre is used because an item's outer margin does not react to clicks.
void click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Reads the order from where the items really are: their top edges are mapped to the sidebar's
// coordinates and sorted. A layout that holds the right list but places its items wrongly is
// caught this way.
QStringList sidebarOrderOnScreen(DesktopSidebar* sidebar) {
  QList<QPair<int, QString>> items;
  for (DesktopPage page : allDesktopPages()) {
    items.append({sidebar->item(page)->mapTo(sidebar, QPoint(0, 0)).y(), desktopPageName(page)});
  }
  std::sort(items.begin(), items.end());
  QStringList names;
  for (const auto& item : items) names.append(item.second);
  return names;
}

// Returns the last visible dialog of type T below the scope, or null when none is open. Visibility
// is checked because a closed dialog can remain a child until it is deleted.
template <typename T>
T* openDialog(QWidget* scope) {
  T* found = nullptr;
  for (T* dialog : scope->findChildren<T*>()) {
    if (dialog->isVisible()) found = dialog;
  }
  return found;
}

// An empty result means that no pictures are wanted, and the screenshots test then skips itself.
// Otherwise the folder is created with its parents.
QString screenshotDir() {
  const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
  if (!dir.isEmpty()) QDir().mkpath(dir);
  return dir;
}

}  // namespace

// init gives each run its own container and preference file, and a test then builds the shell
// through makeLayout. Calling makeLayout again within a test replaces the layout but keeps the
// container, so provider state carries over.
class LayoutScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setFilePath(_dir->filePath(QStringLiteral("prefs.json")));
    // The theme is a singleton that outlives a test, so colours left by the previous one have to
    // be replaced here.
    AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
    _views.clear();
    _container = std::make_unique<ProviderContainer>();
  }
  void cleanup() {
    // The layout was built on a reference to the container and therefore goes first.
    _layout.reset();
    _container.reset();
    PreferenceStore::setFilePath(QString());
    _dir.reset();
  }

  void storedOrderRestores_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"dashboard", "calendar",  "todo",  "shopping", "note",
                          "mood",      "household", "chore", "meal",     "album"};
    QTest::newRow("nothing stored") << QStringList{} << all;
    QTest::newRow("album, unknown, todo") << QStringList{"album", "nope", "todo"}
                                          << QStringList{"album", "todo", "dashboard", "calendar", "shopping",
                                                         "note",  "mood", "household", "chore",    "meal"};
    QTest::newRow("repeated names") << QStringList{"todo", "todo", "dashboard"}
                                    << QStringList{"todo", "dashboard", "calendar", "shopping", "note",
                                                   "mood", "household", "chore",    "meal",     "album"};
  }
  void storedOrderRestores() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    // The row without names saves nothing, so it covers a file that has no order in it rather than
    // one with an empty list.
    if (!stored.isEmpty()) QVERIFY(QCoro::waitFor(PreferencesService().saveSidebarOrder(stored)));
    makeLayout();
    // Awaited so that both checks below see the finished load.
    QCoro::waitFor(_layout->loadPageOrder());
    QCOMPARE(desktopPageNames(_layout->pageOrder()), shown);
    // The held order and the order on screen are compared separately, as one can be right while
    // the other is not.
    QCOMPARE(sidebarOrderOnScreen(_layout->sidebar()), shown);
  }

  // A group name that looks like markup is shown as written, in the title, the sidebar and tips.
  void hostileGroupNameIsShownAsWritten() {
    const QString hostile = QStringLiteral("<img src=\"//host/share/x.png\">Sato <b>family</b>");
    makeLayout([hostile]() -> QCoro::Task<std::optional<Group>> { co_return group(hostile); });
    // The scan below has to wait for the name; before the load ends it would look at the fallback
    // title.
    QTRY_COMPARE(_layout->titleBar()->groupText(), hostile);
    // markupShown returns one text per problem. They are joined into the failure message, so a
    // failing run shows what it found.
    const QStringList problems = kivelo::test::markupShown(_layout->window());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
  }

  // Three layouts in turn cover a named group, a failing load and a group whose name is empty.
  void groupNameOrFallback() {
    makeLayout([]() -> QCoro::Task<std::optional<Group>> { co_return group(QStringLiteral("Sato family")); });
    QTRY_COMPARE(_layout->titleBar()->groupText(), QStringLiteral("Sato family"));
    QCOMPARE(_layout->sidebar()->groupAvatar()->fallbackLetter(), QStringLiteral("S"));
    QCOMPARE(_layout->sidebar()->groupAvatar()->toolTip(), plainToolTip(QStringLiteral("Sato family")));

    makeLayout([]() -> QCoro::Task<std::optional<Group>> {
      throw Exception(QStringLiteral("offline"));
      // Never reached, but needed: the co_return makes the lambda a coroutine, so the exception
      // travels in the task and appears when it is awaited instead of leaving the call itself.
      co_return std::nullopt;
    });
    // waitFor would rethrow an exception that left loadCurrentGroup, so passing this line shows
    // that the failure was handled inside. The title falls back to the client's name and the tip
    // invites a choice.
    QCoro::waitFor(_layout->loadCurrentGroup());
    QCOMPARE(_layout->titleBar()->groupText(), QStringLiteral("kivelo"));
    QCOMPARE(_layout->sidebar()->groupAvatar()->fallbackLetter(), QString());
    QCOMPARE(_layout->sidebar()->groupAvatar()->toolTip(), plainToolTip(QStringLiteral("Select Group")));

    // A group with an empty name is not the same as no group: there is no letter in both cases,
    // but here the tip is empty as well.
    makeLayout([]() -> QCoro::Task<std::optional<Group>> { co_return group(QString()); });
    QCoro::waitFor(_layout->loadCurrentGroup());
    QCOMPARE(_layout->sidebar()->groupAvatar()->fallbackLetter(), QString());
    QCOMPARE(_layout->sidebar()->groupAvatar()->toolTip(), QString());
  }

  // The switcher's choice: the layout reloads the group before it hands over to the root, and
  // its logout goes to the root's logout.
  void groupSwitchReloadsTheGroupFirst() {
    // Shared, so that the test can rename the group between two loads and the loader sees the new
    // name.
    auto name = std::make_shared<QString>(QStringLiteral("Sato family"));
    std::function<void()> switched;
    std::function<void()> logout;
    QString shownAtSwitch;
    QStringList openedWith;
    DesktopLayout::Services services;
    services.loadGroup = [name]() -> QCoro::Task<std::optional<Group>> {
      // The delay makes the load finish later than the call. A layout that handed over without
      // waiting would still show the old name at that moment.
      co_await QCoro::sleepFor(5ms);
      co_return group(*name);
    };
    // Stands in for the switcher: it notes the group it was opened with and keeps both callbacks,
    // which the test then calls itself.
    services.showGroupSwitcher = [&](QWidget*, const std::optional<Group>& current,
                                     std::function<void()> onSwitched, std::function<void()> onLogout) {
      openedWith.append(current ? current->name() : QString());
      switched = onSwitched;
      logout = onLogout;
    };
    // The handover callback needs the layout before its constructor has returned, so it goes
    // through this pointer, which is set right after. The callback must not run earlier.
    DesktopLayout* layout = nullptr;
    // Declared after the locals that its callbacks capture by reference, so it is destroyed before
    // them.
    DesktopLayout owned(
        *_container, [this] { ++_logouts; }, [&] { shownAtSwitch = layout->titleBar()->groupText(); },
        services);
    layout = &owned;
    QTRY_COMPARE(owned.titleBar()->groupText(), QStringLiteral("Sato family"));
    click(owned.findChild<QWidget*>(QStringLiteral("groupNameButton")));
    QVERIFY(switched);
    *name = QStringLiteral("Green house");
    switched();
    // The title was recorded inside the handover callback, so the new name here proves that the
    // reload came first.
    QTRY_COMPARE(shownAtSwitch, QStringLiteral("Green house"));
    // The avatar opens the switcher as the name button does, and now passes the reloaded group.
    click(owned.sidebar()->groupAvatar());
    QCOMPARE(openedWith, (QStringList{"Sato family", "Green house"}));
    logout();
    QCOMPARE(_logouts, 1);
  }

  // Only the current page exists; the page already shown stays as it is but is reported again.
  void pageSwitchingAndScreenViews() {
    makeLayout();
    // The first view is reported some time after show, so it has to be waited for.
    QTRY_COMPARE(_views, QStringList{"dashboard"});
    // A QPointer turns null when its widget is destroyed, which later proves that the old page is
    // gone.
    QPointer<QWidget> dashboard = _layout->currentPageWidget();
    QCOMPARE(dashboard->objectName(), QStringLiteral("page_dashboard"));

    // The margin beside an item's box is not the item.
    SidebarItem* calendarItem = _layout->sidebar()->item(DesktopPage::calendar);
    QTest::mouseClick(calendarItem, Qt::LeftButton, {}, QPoint(3, calendarItem->height() / 2));
    QCOMPARE(_layout->currentPage(), DesktopPage::dashboard);

    click(_layout->sidebar()->item(DesktopPage::calendar));
    QCOMPARE(_layout->currentPage(), DesktopPage::calendar);
    QCOMPARE(_layout->currentPageWidget()->objectName(), QStringLiteral("page_calendar"));
    // The old page may be destroyed after the click has returned, hence the wait.
    QTRY_VERIFY(dashboard.isNull());
    QVERIFY(_layout->sidebar()->item(DesktopPage::calendar)->isSelected());
    QVERIFY(!_layout->sidebar()->item(DesktopPage::dashboard)->isSelected());

    QWidget* calendar = _layout->currentPageWidget();
    // A second click on the current page must not rebuild it: the widget pointer stays the same,
    // yet "calendar" is reported once more.
    click(_layout->sidebar()->item(DesktopPage::calendar));
    QCOMPARE(_layout->currentPageWidget(), calendar);
    QCOMPARE(_views, (QStringList{"dashboard", "calendar", "calendar"}));
    // The settings item opens a dialog and is no page, so switching pages leaves it unselected.
    QVERIFY(!_layout->sidebar()->settingsItem()->isSelected());
  }

  void navigationHolders() {
    makeLayout();
    QTRY_COMPARE(_views.size(), 1);  // listeners are set up after the first frame
    // The note id acts only when another page is shown, so the test first moves to the calendar.
    _layout->onPageSelected(DesktopPage::calendar);

    _container->set(pendingNoteIdProvider, std::optional<QString>(QStringLiteral("note-1")));
    // The switch and the choice of the note happen within the set call. The holder is emptied
    // later, which is why that check waits.
    QCOMPARE(_layout->currentPage(), DesktopPage::note);
    QCOMPARE(_selectedNotes, QStringList{"note-1"});
    QTRY_COMPARE(_container->read(pendingNoteIdProvider), std::optional<QString>());

    // Already on the note page: nothing happens and the id stays.
    _container->set(pendingNoteIdProvider, std::optional<QString>(QStringLiteral("note-2")));
    QTest::qWait(10);  // nothing may follow: no switch within this time
    QCOMPARE(_selectedNotes, QStringList{"note-1"});
    QCOMPARE(_container->read(pendingNoteIdProvider), std::optional<QString>(QStringLiteral("note-2")));

    // A page request is used up in the same way as a note id: the page changes at once and the
    // holder is cleared afterwards.
    _container->set(navigationRequestProvider, std::optional<DesktopPage>(DesktopPage::album));
    QCOMPARE(_layout->currentPage(), DesktopPage::album);
    QTRY_COMPARE(_container->read(navigationRequestProvider), std::optional<DesktopPage>());
    // "note" appears once, as the ignored second id reported no view.
    QCOMPARE(_views, (QStringList{"dashboard", "calendar", "note", "album"}));
  }

  void savedOrderAppliesAtOnceAndIsStored() {
    makeLayout();
    // A page other than the first is selected, so that the check below can show that the selection
    // stays with the page and not with its position.
    _layout->onPageSelected(DesktopPage::meal);
    QList<DesktopPage> order = allDesktopPages();
    // Reversed, every one of the ten pages changes place.
    std::reverse(order.begin(), order.end());
    QCoro::waitFor(_layout->savePageOrder(order));
    QCOMPARE(sidebarOrderOnScreen(_layout->sidebar()), desktopPageNames(order));
    QVERIFY(_layout->sidebar()->item(DesktopPage::meal)->isSelected());
    // Read through a service object of its own, so the value comes from the store and not from the
    // layout.
    QCOMPARE(QCoro::waitFor(PreferencesService().loadSidebarOrder()), std::optional(desktopPageNames(order)));
  }

  // Too low for ten items: the items keep their size and spacing and scroll, the avatar and the
  // settings item stay in view.
  void shortWindowScrollsOnlyThePages() {
    makeLayout();
    DesktopSidebar* sidebar = _layout->sidebar();
    // Collects the boxes in page order, in the coordinates of the items' parent. Size and spacing
    // can then be compared whatever the scroll position is.
    const auto itemGeometries = [&] {
      QList<QRect> boxes;
      for (DesktopPage page : sidebar->pageOrder()) boxes.append(sidebar->item(page)->geometry());
      return boxes;
    };
    const QList<QRect> tall = itemGeometries();
    _layout->resize(1000, 520);
    QScrollBar* bar = _layout->sidebar()->findChild<QScrollArea*>()->verticalScrollBar();
    // A maximum above zero means that the content is taller than the visible part, so there is
    // something to scroll.
    QTRY_VERIFY(bar->maximum() > 0);
    // The bar takes room of its own beside the items, which keep their width.
    QTRY_COMPARE(sidebar->width(), DesktopSidebar::kWidth + bar->width());
    const QList<QRect> low = itemGeometries();
    for (int i = 0; i < low.size(); ++i) {
      QCOMPARE(low.at(i).height(), tall.at(i).height());
      QCOMPARE(low.at(i).width(), tall.at(i).width());
      // QRect::bottom is the last row inside the box, hence the extra 1. An item from 0 with
      // height 40 has bottom 39; the next one at 44 gives 44 - 39 - 1 = 4 free pixels.
      if (i > 0) QCOMPARE(low.at(i).top() - low.at(i - 1).bottom() - 1, 4);
    }
    QCOMPARE(sidebar->settingsItem()->height(), tall.constFirst().height());
    // The position is mapped to the sidebar, because geometry would be relative to the direct
    // parent and could not be compared with the sidebar's own rect.
    const QRect settings(sidebar->settingsItem()->mapTo(sidebar, QPoint(0, 0)),
                         sidebar->settingsItem()->size());
    const QRect avatar(sidebar->groupAvatar()->mapTo(sidebar, QPoint(0, 0)), sidebar->groupAvatar()->size());
    QVERIFY(sidebar->rect().contains(settings));
    QVERIFY(sidebar->rect().contains(avatar));
    // The sidebar takes the full height below the title bar and must not force the window to be
    // taller.
    QCOMPARE(sidebar->height(), 520 - TitleBar::kHeight);
  }

  void windowButtonsHoverAndMaximise() {
    makeLayout();
    auto* close = _layout->findChild<WindowButton*>(QStringLiteral("closeButton"));
    auto* maximise = _layout->findChild<WindowButton*>(QStringLiteral("maximiseButton"));
    const AppColors colors = AppTheme::colors();
    // A fill with alpha 0 is the idle state: the button shows only its icon.
    QCOMPARE(close->hover()->fill().alpha(), 0);
    QCOMPARE(close->iconColor(), colors.secondaryLabel());
    // Both buttons are hovered together to compare them: close turns red with a white icon, while
    // maximise gets a neutral fill and keeps its icon colour.
    hover(close, true);
    hover(maximise, true);
    QCOMPARE(close->hover()->fill(), colors.red());  // at once: no fade
    QCOMPARE(close->iconColor(), QColor(Qt::white));
    QCOMPARE(maximise->hover()->fill(), colors.quaternaryLabel());
    QCOMPARE(maximise->iconColor(), colors.secondaryLabel());
    hover(close, false);
    QCOMPARE(close->hover()->fill().alpha(), 0);

    QVERIFY(!_layout->isMaximized());
    // The window state is changed through the platform and may arrive later, so each change is
    // waited for before the next action starts from it.
    QTest::mouseDClick(_layout->titleBar(), Qt::LeftButton, {}, QPoint(400, 26));
    QTRY_VERIFY(_layout->isMaximized());
    QTest::mouseDClick(_layout->titleBar(), Qt::LeftButton, {}, QPoint(400, 26));
    QTRY_VERIFY(!_layout->isMaximized());
    // The button must reach the same state as the double click on the bar.
    click(maximise);
    QTRY_VERIFY(_layout->isMaximized());
  }

  void themeModeFromSettings() {
    makeLayout();
    click(_layout->sidebar()->settingsItem());
    auto* settings = openDialog<SettingsDialog>(_layout.get());
    QVERIFY(settings);
    auto* dark = settings->findChild<QWidget*>(QStringLiteral("themeButton_dark"));
    QVERIFY(!dark->property("selected").toBool());
    click(dark);
    // The provider changes within the click, but the file is written afterwards. The later check
    // therefore reads the store again until "dark" is there.
    QCOMPARE(_container->read(themeModeProvider), ThemeMode::dark);
    QVERIFY(dark->property("selected").toBool());
    QTRY_COMPARE(QCoro::waitFor(PreferencesService().loadThemeMode()), std::optional<QString>("dark"));
    // The choice is exclusive: marking dark has to unmark the earlier system button.
    QVERIFY(
        !settings->findChild<QWidget*>(QStringLiteral("themeButton_system"))->property("selected").toBool());
  }

  // One language for each direction, so that both the texts and the mirroring are covered.
  void languageChangeReachesTheShell_data() {
    QTest::addColumn<AppLocale>("locale");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("German") << AppLocale::de << Qt::LeftToRight;
    QTest::newRow("Arabic") << AppLocale::ar << Qt::RightToLeft;
  }

  // A change of the language reaches the shown sidebar and an open settings dialog at once, and
  // the direction follows the language.
  void languageChangeReachesTheShell() {
    QFETCH(AppLocale, locale);
    QFETCH(Qt::LayoutDirection, direction);
    makeLayout();
    // The dialog is opened before the change, because the point is that widgets already on screen
    // are updated.
    _layout->showSettings();
    auto* settings = openDialog<SettingsDialog>(_layout.get());
    QVERIFY(settings);
    SidebarItem* todo = _layout->sidebar()->item(DesktopPage::todo);
    auto* orderRow = settings->findChild<SettingsItem*>(QStringLiteral("sidebarOrderRow"));
    // Kept to prove that the translation differs. If both texts were the same, a label that was
    // never updated would pass.
    const QString english = todo->label();

    QCoro::waitFor(LocaleSettings::instance().setLocale(locale));
    const QString translated = t().settings().pages().todo();
    QVERIFY(translated != english);
    QCOMPARE(todo->label(), translated);
    QCOMPARE(_layout->sidebar()->settingsItem()->label(), t().settings().title());
    QCOMPARE(orderRow->title(), t().settings().sidebarOrder());
    QCOMPARE(QApplication::layoutDirection(), direction);
    // The locale is shared by the whole process. English is put back because other tests compare
    // English texts.
    QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
  }

  // The first mode applies at once, a change cross-fades over 200 ms; system follows the OS.
  void themeModeReachesTheWholeClient() {
    const AppColors light = AppColors::fromPattern(ColorPattern::light);
    const AppColors dark = AppColors::fromPattern(ColorPattern::dark);
    // Removes the colours set in init, so the binding starts with none in place and its first mode
    // has nothing to fade from.
    AppTheme::instance().setColors(std::nullopt);
    bool systemDark = true;
    QList<bool> palettes;
    // The binding asks the first function whether the system is dark and tells the second one
    // which palette to apply.
    ThemeModeBinding binding(
        *_container, [&] { return systemDark; }, [&](bool d) { palettes.append(d); });
    QCOMPARE(AppTheme::colors(), dark);  // system mode, dark OS: no fade at start

    QList<AppColors> steps;
    // Records the colours at each change. At least one recorded set must be neither light nor
    // dark, which shows that the change passed through blended steps.
    auto recording = connect(&AppTheme::instance(), &AppTheme::colorsChanged, this,
                             [&] { steps.append(AppTheme::colors()); });
    QCoro::waitFor(_container->notifier(themeModeProvider).setThemeMode(ThemeMode::light));
    QTRY_COMPARE(AppTheme::colors(), light);
    disconnect(recording);
    QVERIFY(std::any_of(steps.cbegin(), steps.cend(),
                        [&](const AppColors& c) { return c != light && c != dark; }));

    QCoro::waitFor(_container->notifier(themeModeProvider).setThemeMode(ThemeMode::system));
    QTRY_COMPARE(AppTheme::colors(), dark);
    systemDark = false;
    // Changing the variable alone has no effect. The binding asks for the system's value again
    // when it is told that it changed.
    binding.systemThemeChanged();
    QTRY_COMPARE(AppTheme::colors(), light);
    // One entry per applied mode: dark at start, light by choice, dark on the return to system,
    // light after the system changed. The blended steps in between add none.
    QCOMPARE(palettes, (QList<bool>{true, false, true, false}));
  }

  // "System" follows the desktop's own setting where it states one, otherwise the platform
  // palette as it was before the client put its own in place; a change of the setting while the
  // client runs reaches the whole client.
  void systemModeFollowsTheDesktopPreference() {
    // The palette belongs to the whole application, so it is kept here and put back at the end.
    const QPalette platformPalette = QApplication::palette();
    QPalette darkDesktop;
    darkDesktop.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    // Plays a dark desktop and has to come before the probe is built, which takes its fallback
    // from the palette in force at that time.
    QApplication::setPalette(darkDesktop);
    auto owned = std::make_unique<FakeColorSchemeSource>();
    // The probe takes over ownership of the source. This plain pointer is kept to drive it and is
    // valid only as long as the probe lives.
    FakeColorSchemeSource* desktop = owned.get();
    // applicationPaletteIsDark is evaluated here, before the binding below installs a palette of
    // its own. Built the other way round, the probe would read the client's palette.
    DesktopSystemThemeProbe probe(std::move(owned), DesktopSystemThemeProbe::applicationPaletteIsDark());
    // The first callback holds the probe by reference, so the probe is declared first and outlives
    // the binding.
    ThemeModeBinding binding(
        *_container, [&] { return probe.prefersDark(); },
        [](bool dark) {
          QPalette ours;
          ours.setColor(QPalette::Window, dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white));
          // Replaces the application palette for real, so that a probe reading it again later
          // would get the client's colour.
          QApplication::setPalette(ours);
        });
    connect(&probe, &SystemThemeProbe::changed, &binding, &ThemeModeBinding::systemThemeChanged);
    const AppColors light = AppColors::fromPattern(ColorPattern::light);
    const AppColors dark = AppColors::fromPattern(ColorPattern::dark);
    QCOMPARE(AppTheme::colors(), dark);

    // Our own light palette must not be mistaken for the desktop's.
    QCoro::waitFor(_container->notifier(themeModeProvider).setThemeMode(ThemeMode::light));
    QTRY_COMPARE(AppTheme::colors(), light);
    // At this moment the application palette is the client's light one. Getting dark shows that
    // the probe uses the value taken at its construction.
    QCoro::waitFor(_container->notifier(themeModeProvider).setThemeMode(ThemeMode::system));
    QTRY_COMPARE(AppTheme::colors(), dark);

    // A stated preference wins over the remembered palette: light is applied although the fallback
    // is dark.
    desktop->set(ColorSchemePreference::light);
    QTRY_COMPARE(AppTheme::colors(), light);
    desktop->set(ColorSchemePreference::dark);
    QTRY_COMPARE(AppTheme::colors(), dark);
    // With no preference stated, the remembered dark palette decides again.
    desktop->set(ColorSchemePreference::none);
    QTRY_COMPARE(AppTheme::colors(), dark);

    // A fixed mode ignores the desktop.
    QCoro::waitFor(_container->notifier(themeModeProvider).setThemeMode(ThemeMode::light));
    QTRY_COMPARE(AppTheme::colors(), light);
    desktop->set(ColorSchemePreference::dark);
    // The wait is longer than a full fade, so a transition started by mistake would have changed
    // the colours by then.
    QTest::qWait(ThemeModeBinding::kDurationMs + 50);  // no change within a whole transition
    QCOMPARE(AppTheme::colors(), light);
    QApplication::setPalette(platformPalette);
  }

  // The check needs the running version; the answer follows the comparison; a dialog closed
  // during the check opens no answer.
  void updateCheck() {
    QWidget host;
    host.resize(900, 700);
    host.show();
    QStringList answers;
    SettingsDialog::Services services;
    services.fetchLatestVersion = []() -> QCoro::Task<std::optional<QString>> {
      // The delay leaves time to look at the row during the check and, later on, to close the
      // dialog before the answer arrives.
      co_await QCoro::sleepFor(30ms);
      co_return QStringLiteral("1.2.4");
    };
    // The answers are written to a list instead of opening dialogs, so that their kind, version
    // and number can be compared.
    services.showUpToDate = [&](QWidget*, const QString& v) { answers << QStringLiteral("upToDate ") + v; };
    services.showRecommendedUpdate = [&](QWidget*, const QString& v) {
      answers << QStringLiteral("update ") + v;
    };

    // Without a running version there is nothing to compare, so the row shows no subtitle and
    // cannot be tapped.
    services.appVersion = [] { return QString(); };
    auto* unknown = new SettingsDialog(*_container, {}, allDesktopPages(), {}, &host);
    // The services are set before open, so the row is already right when it is checked straight
    // after.
    unknown->setServices(services);
    unknown->open();
    auto* row = unknown->findChild<SettingsItem*>(QStringLiteral("updateRow"));
    QVERIFY(!row->isTappable());
    QCOMPARE(row->subtitle(), QString());
    unknown->reject();

    services.appVersion = [] { return QStringLiteral("1.2.3"); };
    auto* dialog = new SettingsDialog(*_container, {}, allDesktopPages(), {}, &host);
    dialog->setServices(services);
    dialog->open();
    row = dialog->findChild<SettingsItem*>(QStringLiteral("updateRow"));
    QCOMPARE(row->subtitle(), QStringLiteral("Version 1.2.3"));
    click(row);
    // While the check runs the row shows progress and is not tappable, so a second tap cannot
    // start another check.
    QCOMPARE(row->trailing(), SettingsItem::Trailing::progress);
    QVERIFY(!row->isTappable());
    // 1.2.3 is lower than 1.2.4, so the recommended update is announced with the new version.
    QTRY_COMPARE(answers, QStringList{"update 1.2.4"});
    QCOMPARE(row->trailing(), SettingsItem::Trailing::refresh);

    // The second check is cut off by closing the dialog at once. The fetch ends after 30 ms, well
    // within the 80 ms waited, and must add no answer.
    click(row);
    dialog->reject();
    QTest::qWait(80);  // no answer may open after the close within this time
    QCOMPARE(answers, QStringList{"update 1.2.4"});
  }

  // Out of the box the answers are the shell's update dialogs, opened above the settings.
  void updateCheckOpensTheUpdateDialogs() {
    QWidget host;
    host.resize(900, 700);
    host.show();
    auto* dialog = new SettingsDialog(*_container, {}, allDesktopPages(), {}, &host);
    // Starts from the dialog's own services and replaces just the version, the feed and the
    // ability to install, so the functions that open the answers stay the real ones.
    SettingsDialog::Services services = dialog->services();
    services.appVersion = [] { return QStringLiteral("1.2.3"); };
    // The feed and the flag below are shared pointers, so the test can change them after the
    // services have been handed over.
    auto feed = std::make_shared<QString>(QStringLiteral("1.3.0"));
    services.fetchLatestVersion = [feed]() -> QCoro::Task<std::optional<QString>> { co_return *feed; };
    auto verifiable = std::make_shared<bool>(true);
    services.canInstallUpdates = [verifiable] { return *verifiable; };
    dialog->setServices(services);
    dialog->open();
    auto* row = dialog->findChild<SettingsItem*>(QStringLiteral("updateRow"));
    click(row);
    // Every dialog lies in the window it was opened over.
    QTRY_VERIFY(openDialog<RecommendedUpdateDialog>(&host));
    openDialog<RecommendedUpdateDialog>(&host)->laterButton()->click();
    QTRY_VERIFY(!openDialog<RecommendedUpdateDialog>(&host));
    *feed = QStringLiteral("1.2.3");
    // A click on a row that is still checking would be lost, so the test waits until the row can
    // be tapped again.
    QTRY_VERIFY(row->isTappable());
    click(row);
    // The feed now equals the running version 1.2.3, so nothing is newer and the other dialog
    // opens.
    QTRY_VERIFY(openDialog<UpToDateDialog>(&host));
    openDialog<UpToDateDialog>(&host)->closeButton()->click();
    QTRY_VERIFY(!openDialog<UpToDateDialog>(&host));

    // A build that cannot verify an update says so and offers no download.
    *feed = QStringLiteral("1.3.0");
    *verifiable = false;
    QTRY_VERIFY(row->isTappable());
    click(row);
    // 1.3.0 is newer than 1.2.3, so the comparison alone would offer the update. canInstallUpdates
    // is false and changes the answer.
    QTRY_VERIFY(openDialog<UpdateNotVerifiableDialog>(&host));
    QVERIFY(!openDialog<RecommendedUpdateDialog>(&host));
    QCOMPARE(openDialog<UpdateNotVerifiableDialog>(&host)->versionLine(), QStringLiteral("Latest version: 1.3.0"));
  }

  void logoutClosesSettingsFirst() {
    // Starts as true, so the last check fails unless the logout callback has run and found the
    // dialog closed.
    bool openAtLogout = true;
    QPointer<SettingsDialog> dialog;
    // The callback looks at the dialog while the logout is running. It captures the QPointer by
    // reference, as the dialog is opened later; a deleted dialog counts as closed.
    makeLayout({}, [&] { openAtLogout = dialog && dialog->isVisible(); });
    _layout->showSettings();
    dialog = openDialog<SettingsDialog>(_layout.get());
    click(dialog->findChild<DialogButton*>(QStringLiteral("logoutButton")));
    QCOMPARE(_logouts, 1);
    QVERIFY(!openAtLogout);
  }

  // Reset removes the stored order at once; the layout's order changes only on Save.
  void orderDialogResetSaveAndCancel() {
    // A complete order without repeats, which restore returns unchanged, so it can be compared
    // directly with the layout's order.
    const QStringList stored{"album", "todo", "dashboard", "calendar", "shopping",
                             "note",  "mood", "household", "chore",    "meal"};
    QVERIFY(QCoro::waitFor(PreferencesService().saveSidebarOrder(stored)));
    makeLayout();
    QCoro::waitFor(_layout->loadPageOrder());

    auto* order = openOrderDialog();
    click(order->findChild<DialogButton*>(QStringLiteral("resetButton")));
    // The dialog shows the default order after the removal has finished, so this is waited for.
    QTRY_COMPARE(order->order(), allDesktopPages());
    // nullopt means that the entry is gone; the default order has not been written in its place.
    QCOMPARE(QCoro::waitFor(PreferencesService().loadSidebarOrder()), std::nullopt);
    QCOMPARE(desktopPageNames(_layout->pageOrder()), stored);
    click(order->findChild<DialogButton*>(QStringLiteral("cancelButton")));
    // Cancel keeps the layout's order for this run; the next start finds nothing stored.
    QCOMPARE(desktopPageNames(_layout->pageOrder()), stored);
    QCOMPARE(sidebarOrderOnScreen(_layout->sidebar()), stored);
    QCOMPARE(QCoro::waitFor(PreferencesService().loadSidebarOrder()), std::nullopt);

    order = openOrderDialog();
    // The reopened dialog starts from the layout's order. Reading the store instead would give the
    // default, as nothing is stored any more.
    QCOMPARE(desktopPageNames(order->order()), stored);
    click(order->findChild<DialogButton*>(QStringLiteral("resetButton")));
    QTRY_COMPARE(order->order(), allDesktopPages());
    click(order->findChild<DialogButton*>(QStringLiteral("saveButton")));
    // Save changes the layout within the click, and the write follows. Unlike a reset, it stores
    // the order explicitly even when it equals the default.
    QCOMPARE(_layout->pageOrder(), allDesktopPages());
    QTRY_COMPARE(QCoro::waitFor(PreferencesService().loadSidebarOrder()),
                 std::optional(desktopPageNames(allDesktopPages())));
  }

  // A reset whose removal fails leaves the working order as it was.
  void orderDialogFailedResetKeepsTheWorkingOrder() {
    makeLayout();
    auto* order = openOrderDialog();
    // The order must differ from the default first. Otherwise a reset that went through would
    // leave the same list, and the test could not tell.
    order->onReorder(0, 3);
    const QList<DesktopPage> moved = order->order();
    QVERIFY(moved != allDesktopPages());
    // A store whose path names a folder can be neither read nor written.
    PreferenceStore::setFilePath(_dir->path());
    // Awaited directly, so the failed removal has been dealt with by the time the order is
    // compared.
    QCoro::waitFor(order->resetOrder());
    QCOMPARE(order->order(), moved);
    // The visible rows must match the working order too, without any lost or doubled by the failed
    // reset.
    QCOMPARE(order->list()->rows().size(), moved.size());
  }

  // The whole row is the handle: press, move and release on it moves it; positions follow.
  void orderDialogDragWithTheMouse() {
    makeLayout();
    auto* dialog = openOrderDialog();
    ReorderableList* list = dialog->list();
    // The same row widget is used for the whole drag, as it is the one that took the press.
    QWidget* first = list->rows().at(0);
    const int rowHeight = first->height();
    // A row without height would make the step below zero, and the pointer would never move.
    QVERIFY(rowHeight > 0);
    // Events carry the pointer relative to the row where it is now, as the platform sends them.
    const auto at = [&](int listY) { return first->mapFrom(list, QPoint(100, listY)); };
    QTest::mousePress(first, Qt::LeftButton, {}, at(rowHeight / 2));
    // Five moves end with the dragged row's centre over the third row's lower half.
    const int stepY = rowHeight * 34 / 100;
    for (int step = 1; step <= 5; ++step) {
      const QPoint local = at(rowHeight / 2 + step * stepY);
      // A move has no button that caused it, so that argument is NoButton, while the left button
      // is passed as held. Without the held button this would be a plain hover and not a drag.
      QMouseEvent move(QEvent::MouseMove, local, first->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(first, &move);
    }
    QVERIFY(list->isDragging());
    // Gap 3 is counted with the dragged row still in the list, so "dashboard" from index 0 ends at
    // index 2.
    QCOMPARE(list->dropGap(), 3);
    // Released where the last move ended, so the release does not change the target gap.
    QTest::mouseRelease(first, Qt::LeftButton, {}, at(rowHeight / 2 + 5 * stepY));
    QCOMPARE(desktopPageNames(dialog->order().mid(0, 4)),
             (QStringList{"calendar", "todo", "dashboard", "shopping"}));
    // The rows may settle after the release, unlike the dialog's order, which is right at once.
    QTRY_COMPARE(list->rows().at(2)->objectName(), QStringLiteral("orderRow_dashboard"));
    QCOMPARE(_layout->pageOrder(), allDesktopPages());  // nothing applied before Save
  }

  // A message needs at least one character that is not white space, and the limit itself is still
  // allowed: kMaxMessageLength passes and one more does not.
  void contactSendButtonFollowsTheMessage_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  \n\t \n " << false;
    QTest::newRow("words") << " Hi " << true;
    QTest::newRow("at the limit") << QString(ContactDialog::kMaxMessageLength, QLatin1Char('a')) << true;
    QTest::newRow("over the limit") << QString(ContactDialog::kMaxMessageLength + 1, QLatin1Char('a'))
                                    << false;
  }
  void contactSendButtonFollowsTheMessage() {
    QFETCH(QString, message);
    QFETCH(bool, enabled);
    int sends = 0;
    QWidget host;
    auto* dialog = new ContactDialog(&host, [&](QString, QString, QString, QString) -> QCoro::Task<void> {
      ++sends;
      co_return;
    });
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("messageField"))->setPlainText(message);
    auto* submit = dialog->findChild<DialogButton*>(QStringLiteral("submitButton"));
    // The button follows the text as it is set; no typing or focus is needed.
    QCOMPARE(submit->isActive(), enabled);
    QCOMPARE(dialog->isMessageTooLong(), message.size() > ContactDialog::kMaxMessageLength);
    // submit is called directly and not through the button, which shows that the rule is also kept
    // when the disabled button is bypassed.
    QCoro::waitFor(dialog->submit());  // refused before anything is sent unless allowed
    QCOMPARE(sends, enabled ? 1 : 0);
    // Deleting the dialog also removes it from its parent, so the host does not delete it a second
    // time.
    delete dialog;
  }

  void contactSendsTrimmedMessageAndReportsTheOutcome() {
    QWidget host;
    host.resize(900, 700);
    host.show();
    QStringList sent;
    // Captured by reference, so the same dialog can fail on the first send and succeed on the
    // second.
    bool fail = true;
    auto* dialog = new ContactDialog(
        &host, [&](QString subject, QString body, QString email, QString version) -> QCoro::Task<void> {
          // The delay keeps the send running long enough to check the busy button. The parameters
          // are taken by value and live in the coroutine's frame, so they are still valid
          // afterwards.
          co_await QCoro::sleepFor(10ms);
          // Stored before the throw, so the content of the failed attempt can be checked as well.
          sent = {subject, body, email, version};
          if (fail) throw Exception(QStringLiteral("offline"));
        });
    dialog->setVersion(QStringLiteral("1.2.3"));
    dialog->setContactType(ContactType::request);
    // The spaces around the address are there to show that it is trimmed before sending, like the
    // message.
    dialog->findChild<QLineEdit*>(QStringLiteral("emailField"))->setText(QStringLiteral(" me@example.com "));
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("messageField"))
        ->setPlainText(QStringLiteral("  It broke  \n"));
    dialog->open();
    auto* submit = dialog->findChild<DialogButton*>(QStringLiteral("submitButton"));
    click(submit);
    // The click runs the send up to its first wait, so the button is already busy here. It is
    // inactive too, which keeps a second click from sending twice.
    QVERIFY(submit->isBusy());
    QVERIFY(!submit->isActive());
    QTRY_VERIFY(!dialog->isSending());
    // The arguments are the subject of the chosen kind, the trimmed message with the device line,
    // the trimmed address and the bare version.
    QCOMPARE(sent,
             (QStringList{"Bug Report", "It broke\n\nWindows / App v1.2.3", "me@example.com", "1.2.3"}));
    // Shown in the window, above the dialog that is still open.
    auto* error = host.findChild<SnackBar*>();
    QVERIFY(error);
    // Qt draws later siblings over earlier ones, so a higher index in the child list means that
    // the bar lies on top.
    QVERIFY(host.children().indexOf(error) > host.children().indexOf(dialog));
    QCOMPARE(error->text(), QStringLiteral("Failed to send. Please try again."));
    QCOMPARE(error->background(), AppTheme::colors().red());
    // After a failure the form stays open with its text, and the next click can send it again
    // unchanged.
    QVERIFY(dialog->isVisible());

    fail = false;
    // Success closes the dialog, which may also delete it. The QPointer lets the wait below accept
    // either without touching a dead object.
    QPointer<ContactDialog> guard(dialog);
    click(submit);
    QTRY_VERIFY(guard.isNull() || !guard->isVisible());
    // findChild returns the first bar it meets, so the text check also requires that the error bar
    // is no longer found ahead of this one.
    auto* success = host.findChild<SnackBar*>();
    QVERIFY(success);
    QCOMPARE(success->text(), QStringLiteral("Your message has been sent"));
    QCOMPARE(success->background(), AppTheme::colors().green());
  }

  // A change of language while the form is open: the kinds are listed, and the subject is sent,
  // in the new language, and the chosen kind stays chosen.
  void contactKindsFollowTheLanguage() {
    QWidget host;
    QString subject;
    auto* dialog = new ContactDialog(&host, [&](QString s, QString, QString, QString) -> QCoro::Task<void> {
      subject = s;
      co_return;
    });
    dialog->setContactType(ContactType::question);
    auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("contactTypeBox"));
    QCOMPARE(kinds->currentText(), QStringLiteral("Other Inquiry"));
    QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ja));
    // A failed check leaves the function early, so the language is put back by a scope guard and
    // not by a last line.
    const auto restore = qScopeGuard([] { QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en)); });
    // The index is compared because the text has changed: the third kind is still the chosen one.
    QCOMPARE(kinds->currentIndex(), 2);
    for (int i = 0; i < kinds->count(); ++i)
      QCOMPARE(kinds->itemText(i), contactTypeTitle(allContactTypes().at(i)));
    QVERIFY(kinds->currentText() != QStringLiteral("Other Inquiry"));
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("messageField"))->setPlainText(QStringLiteral("Hi"));
    QCoro::waitFor(dialog->submit());
    // The subject is made when sending, from the language in force then, not from the one in which
    // the form was opened.
    QCOMPARE(subject, kinds->currentText());
  }

  // Without an anchor there is no window to show a message in: nothing is shown.
  void snackBarWithoutAnchorShowsNothing() {
    QVERIFY(SnackBar::show(nullptr, QStringLiteral("Saved"), AppTheme::colors().green()) == nullptr);
  }

  void screenshots() {
    const QString dir = screenshotDir();
    // Pictures are made on request only. Without the variable the test is reported as skipped, not
    // as passed.
    if (dir.isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
    for (bool dark : {false, true}) {
      AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
      // A new layout for each theme, built after the colours are set, so no fade from the other
      // theme is in the picture.
      makeLayout(
          []() -> QCoro::Task<std::optional<Group>> { co_return group(QStringLiteral("Sato family")); });
      QTRY_COMPARE(_layout->titleBar()->groupText(), QStringLiteral("Sato family"));
      _layout->onPageSelected(DesktopPage::calendar);
      // One picture is to show a selected item, a hovered item and idle ones side by side.
      hover(_layout->sidebar()->item(DesktopPage::todo), true);
      hover(_layout->findChild<WindowButton*>(QStringLiteral("closeButton")), true);
      const AppColors colors = AppTheme::colors();
      // The fill has to reach its final colour first; a picture taken earlier could show a state
      // in between.
      QTRY_COMPARE(_layout->sidebar()->item(DesktopPage::todo)->hover()->fill(), colors.quaternaryFill());
      QTRY_COMPARE(_layout->findChild<WindowButton*>(QStringLiteral("closeButton"))->hover()->fill(), colors.red());
      const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
      QVERIFY(_layout->grab().save(dir + QStringLiteral("/layout_shell_") + theme + QStringLiteral(".png")));
    }
    // The loop ends in dark, so light is set again for the dialog pictures.
    AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
    makeLayout();
    _layout->showSettings();
    auto* settings = openDialog<SettingsDialog>(_layout.get());
    QVERIFY(settings->card()->grab().save(dir + QStringLiteral("/layout_settings_dialog.png")));

    auto* order = openOrderDialog();
    ReorderableList* list = order->list();
    // The drag is driven through the list itself, starting at the centre of the second row. The
    // picture is taken before endDrag, while the row is still lifted.
    list->beginDrag(1, list->rows().at(1)->geometry().center().y());
    list->dragTo(list->rows().at(1)->geometry().center().y() + 100);
    QVERIFY(order->card()->grab().save(dir + QStringLiteral("/layout_order_dialog_dragging.png")));
    list->endDrag();
    order->reject();

    auto* contact = new ContactDialog(
        settings, [](QString, QString, QString, QString) -> QCoro::Task<void> { co_return; });
    contact->setVersion(QStringLiteral("1.4.0"));
    // Twelve characters over the limit bring up the state for a message that is too long.
    contact->findChild<QPlainTextEdit*>(QStringLiteral("messageField"))
        ->setPlainText(QString(ContactDialog::kMaxMessageLength + 12, QLatin1Char('x')));
    contact->open();
    QVERIFY(contact->card()->grab().save(dir + QStringLiteral("/layout_contact_dialog_too_long.png")));
  }

 private:
  // Builds and shows a new shell whose services write to this class's lists instead of reaching
  // real ones. Without a loader no group is found; onLogout runs in addition to the count.
  void makeLayout(std::function<QCoro::Task<std::optional<Group>>()> loadGroup = {},
                  std::function<void()> onLogout = {}) {
    // The old layout goes before the lists are cleared, so nothing it still reports can end up
    // among the new layout's entries.
    _layout.reset();
    _views.clear();
    _selectedNotes.clear();
    _logouts = 0;
    DesktopLayout::Services services;
    services.loadGroup =
        loadGroup ? loadGroup : []() -> QCoro::Task<std::optional<Group>> { co_return std::nullopt; };
    services.reportScreenView = [this](const QString& name) { _views.append(name); };
    services.selectNote = [this](const QString& id) { _selectedNotes.append(id); };
    _layout = std::make_unique<DesktopLayout>(
        *_container,
        [this, onLogout] {
          // Counted before the extra callback, so the callback already sees the new number.
          ++_logouts;
          if (onLogout) onLogout();
        },
        [] {}, services);
    _layout->resize(1200, 800);
    _layout->show();
    // Geometry and visibility are checked by many tests, so the window must really be on screen
    // before they go on.
    QVERIFY(QTest::qWaitForWindowExposed(_layout.get()));
  }

  // Opens the order dialog the way a user does, through its row in the settings. Settings that are
  // still open are used again, so a second call does not stack another dialog. Returns null if no
  // order dialog is visible afterwards.
  SidebarOrderDialog* openOrderDialog() {
    auto* settings = openDialog<SettingsDialog>(_layout.get());
    if (!settings) {
      _layout->showSettings();
      settings = openDialog<SettingsDialog>(_layout.get());
    }
    click(settings->findChild<SettingsItem*>(QStringLiteral("sidebarOrderRow")));
    return openDialog<SidebarOrderDialog>(_layout.get());
  }

  // Members are destroyed in reverse order: the layout before the container it uses, and the
  // folder last. cleanup keeps the same order by hand.
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<ProviderContainer> _container;
  std::unique_ptr<DesktopLayout> _layout;
  QStringList _views;
  QStringList _selectedNotes;
  int _logouts = 0;
};

QTEST_MAIN(LayoutScreensTest)
#include "layout_screens_test.moc"
