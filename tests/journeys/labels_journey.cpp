// Every page and the forms most used, in English, Japanese and Arabic, with the demo household's
// data at the default window size: no text is drawn with part of its strokes cut off. Arabic takes
// its glyphs from a face with deeper descents than the Japanese face the client names first, so a
// box measured with the first face's line height cuts the lower strokes; Japanese and English show
// the ones cut at their sides.

#include "journeys/journey.h"

#include "common/painted_text_check.h"
#include "design_system/app_font.h"
#include "design_system/app_style.h"
#include "ui/widget/meal/meal_texts.h"
#include "ui/widget/meal/meal_week_grid.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/dialog_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <QTimer>
#include <QtTest>

#include <memory>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

namespace {

// What to click (each found by its name) to open a form on a page.
struct Screen {
    const char *name;
    DesktopPage page;
    QStringList clicks;
    QString shownWhenOpen;
    // Typed into the field with the focus once the form is open (a long title).
    QString typed;
    // At the window's least width rather than the default size.
    bool narrowest = false;
};

Screen screenOf(const char *name, DesktopPage page, const QStringList &clicks = {}, const QString &shownWhenOpen = {},
                const QString &typed = {}, bool narrowest = false) {
    return Screen{name, page, clicks, shownWhenOpen, typed, narrowest};
}

QList<Screen> screens() {
    QList<Screen> list;
    for (DesktopPage page : allDesktopPages()) list.append(screenOf(nullptr, page));
    list.append(screenOf("calendar_form", DesktopPage::calendar, {u"calendarAddButton"_s}, u"eventFormSave"_s));
    list.append(screenOf("todo_form", DesktopPage::todo, {u"todoAddButton"_s}, u"todoFormSave"_s));
    list.append(screenOf("shopping_form", DesktopPage::shopping, {u"shoppingAddButton"_s}, u"shoppingItemSave"_s));
    list.append(screenOf("expense_form", DesktopPage::household, {u"householdRegisterExpense"_s}, u"householdEntrySave"_s));
    list.append(screenOf("schedule_form", DesktopPage::chore, {u"choreAddButton"_s, u"choreAdd_createSchedule"_s},
                         u"choreFormSubmit"_s));
    const QString longTitle = u"Notes from the parents' evening about the school trip and the winter timetable"_s;
    // Last of each language: it ends with the window at its least width.
    list.append(screenOf("note_editor", DesktopPage::note, {u"noteNewButton"_s}, u"noteSaveButton"_s, longTitle, true));
    return list;
}

} // namespace

class LabelsJourney : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The faces the client draws with, as its start-up installs them.
        AppFont::install();
    }

    // One client per language, kept from row to row: each row opens its page afresh and closes
    // what it opened, so signing in is paid three times, not once per row.
    void noTextIsCut_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("variant");
        const QList<Screen> all = screens();
        for (Journey::Variant variant : {Journey::Variant::light, Journey::Variant::japanese, Journey::Variant::arabic}) {
            for (int i = 0; i < all.size(); ++i) {
                const QString name =
                    all[i].name != nullptr ? QString::fromLatin1(all[i].name) : desktopPageName(all[i].page);
                const QString language =
                    variant == Journey::Variant::light ? u"english"_s : Journey::variantName(variant);
                QTest::newRow(qPrintable(name + u'/' + language)) << i << static_cast<int>(variant);
            }
        }
    }
    void noTextIsCut() {
        QFETCH(int, screen);
        QFETCH(int, variant);
        const Screen shown = screens().at(screen);
        if (!_journey || _journey->variant() != static_cast<Journey::Variant>(variant)) {
            _journey.reset();
            _journey = std::make_unique<Journey>(static_cast<Journey::Variant>(variant));
            QVERIFY2(_journey->start(), qPrintable(_journey->backendError()));
            // "New" stores an untitled note at once: the ones made here go when the client does.
            const QString since = _journey->sql(u"select now()"_s);
            _journey->atEnd(u"delete from public.notes where created_at >= '%1'"_s.arg(since));
        }
        Journey &journey = *_journey;
        // A row that failed half-way may have left a form open.
        closeWhatIsOpen(journey);
        if (journey.layout()->currentPage() != shown.page) QVERIFY(journey.openPage(shown.page));
        for (const QString &name : shown.clicks) QVERIFY(journey.click(name));
        if (!shown.shownWhenOpen.isEmpty()) QVERIFY(journey.waitFind(shown.shownWhenOpen));
        if (!shown.typed.isEmpty()) QVERIFY(journey.type(shown.typed));
        QStringList cuts = check(journey, QString::fromLatin1(QTest::currentDataTag()));
        if (shown.narrowest) {
            // And at the window's least width.
            QWidget *window = journey.window();
            window->resize(window->minimumWidth(), window->height());
            QTRY_COMPARE(window->width(), window->minimumWidth());
            cuts += check(journey, QString::fromLatin1(QTest::currentDataTag()) + u"-narrowest"_s);
            // The client does not outlive a row that changes its size.
            _journey.reset();
        }
        if (_journey) closeWhatIsOpen(journey);
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }

    // At the default window size, in every look: the meal page's sort menu opens whole inside the
    // window (towards the inside in Arabic too) with every label whole; the sidebar's settings item
    // stays whole at its foot (the pages scroll where they do not fit) and no label is shortened;
    // the todo page's category names show whole; the chore and schedule
    // dialogs end at their card's edge, with no scroll bar while their content fits.
    void shownWholeAtDefaultSize_data() {
        QTest::addColumn<QString>("check");
        const QStringList checks{u"meal-sort-menu"_s, u"sidebar"_s, u"todo-categories"_s, u"chore-addToday"_s,
                                 u"chore-createSchedule"_s, u"chore-manageSchedules"_s};
        for (const char *look : {"english", "dark", "japanese", "arabic"}) {
            for (const QString &check : checks)
                QTest::newRow(qPrintable(check + u'/' + QLatin1StringView(look))) << check;
        }
    }
    void shownWholeAtDefaultSize() {
        QFETCH(QString, check);
        Journey *journey = journeyFor(QTest::currentDataTag());
        QVERIFY(journey);
        QCOMPARE(journey->window()->size(), QSize(1200, 800));
        QStringList faults;
        if (check == u"meal-sort-menu"_s) {
            faults = sortMenuFaults(*journey);
        } else if (check == u"sidebar"_s) {
            QWidget *sidebar = journey->find(u"sidebar"_s);
            QWidget *settings = journey->find(u"sidebarSettingsItem"_s);
            QVERIFY(sidebar && settings);
            QCoreApplication::processEvents();
            if (!sidebar->rect().contains(QRect(settings->mapTo(sidebar, QPoint(0, 0)), settings->size())))
                faults.append(u"the settings item leaves the sidebar"_s);
            faults += paintedElisions(sidebar);
            journey->screenshot(u"labels-sidebar"_s);
        } else if (check == u"todo-categories"_s) {
            QVERIFY(showPage(*journey, DesktopPage::todo));
            QVERIFY(journey->waitFind(u"todoCategoryItemAll"_s));
            QTest::qWait(400);  // late answers and their paints settle before the painted labels are read
            journey->screenshot(u"labels-todo-categories"_s);
            faults = paintedElisions(journey->currentPage());
        } else {
            faults = choreDialogFaults(*journey, check.section(u'-', 1));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The dialogs whose frame or scroll bars once looked wrong, in the light and dark theme and in
    // Arabic: every scroll bar in them is the client's thin one without arrow buttons, and the
    // card's frame shows neither a darker strip along its bottom edge nor square corners under
    // its rounded ones.
    void dialogsDrawnClean_data() {
        QTest::addColumn<QString>("dialog");
        const QStringList dialogs{u"add-chore"_s,  u"create-schedule"_s, u"register-expense"_s, u"record-mood"_s,
                                  u"add-event"_s,  u"note-search"_s,     u"recipe-select"_s};
        for (const char *look : {"english", "dark", "arabic"}) {
            for (const QString &dialog : dialogs)
                QTest::newRow(qPrintable(dialog + u'/' + QLatin1StringView(look))) << dialog;
        }
    }
    void dialogsDrawnClean() {
        QFETCH(QString, dialog);
        Journey *journey = journeyFor(QTest::currentDataTag());
        QVERIFY(journey);
        QVERIFY2(openDialog(*journey, dialog), qPrintable(dialog));
        auto *frame = qobject_cast<DialogFrame *>(journey->userScope());
        QVERIFY(frame);
        QTest::qWait(400);  // its late answers and paints settle before its pixels are read
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).section(u'/', -1);
        journey->screenshot(u"labels-dialog-"_s + dialog);
        QStringList faults = scrollBarFaults(frame);
        // The dark theme's card and the dimmed page under it are both near black: the frame's
        // pixels say something only on a light card.
        if (tag != u"dark"_s) faults += frameFaults(*journey, frame);
        closeWhatIsOpen(*journey);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The note editor's toolbar at 1200 × 800: the tools on one line that scrolls sideways, the
    // status and Save beside it without covering one another, the style box names the style, and
    // no text of the strip is drawn cut; both with the note as saved and with changes.
    void noteToolbarFitsAt1200By800_data() {
        QTest::addColumn<int>("variant");
        QTest::newRow("english") << static_cast<int>(Journey::Variant::light);
        QTest::newRow("japanese") << static_cast<int>(Journey::Variant::japanese);
        QTest::newRow("arabic") << static_cast<int>(Journey::Variant::arabic);
    }
    void noteToolbarFitsAt1200By800() {
        QFETCH(int, variant);
        _journey.reset();
        Journey journey(static_cast<Journey::Variant>(variant));
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString since = journey.sql(u"select now()"_s);
        journey.atEnd(u"delete from public.notes where created_at >= '%1'"_s.arg(since));
        journey.window()->resize(1200, 800);
        QTRY_COMPARE(journey.window()->size(), QSize(1200, 800));
        QVERIFY(journey.openPage(DesktopPage::note));
        QVERIFY(journey.click(u"noteNewButton"_s));
        QVERIFY(journey.waitFind(u"noteSaveButton"_s));
        auto *toolbar = journey.find<QWidget>(u"noteEditorToolbar"_s);
        QVERIFY(toolbar);
        auto *style = journey.find<QComboBox>(u"noteHeading"_s);
        QVERIFY(style);
        QVERIFY2(!style->currentText().isEmpty() && style->currentText() != u"—"_s, qPrintable(style->currentText()));

        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QStringList faults;
        for (const QString &state : {u"saved"_s, u"changed"_s}) {
            if (state == u"changed"_s) QVERIFY(journey.type(u"Plans"_s));
            QTest::qWait(300);  // the status follows the typing; either state it shows is checked
            journey.screenshot(u"labels-note-toolbar-1200x800-"_s + tag + u'-' + state);
            faults += toolbarFaults(toolbar);
            faults += paintedTextCuts(toolbar);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void cleanupTestCase() { _journey.reset(); }

private:
    static bool showPage(Journey &journey, DesktopPage page) {
        return journey.layout()->currentPage() == page || journey.openPage(page);
    }

    static QStringList sortMenuFaults(Journey &journey) {
        QStringList faults;
        if (!showPage(journey, DesktopPage::meal) || !journey.click(u"sortButton"_s)) return {u"no sort button"_s};
        QMenu *menu = nullptr;
        if (!journey.waitUntil(
                [&] {
                    menu = journey.window()->findChild<QMenu *>(u"recipeSortMenu"_s);
                    return menu != nullptr && menu->isVisible();
                },
                u"the sort menu"_s))
            return {u"the sort menu did not open"_s};
        QTest::qWait(300);  // the menu settles where it stays before its place is read
        const QRect inside(journey.window()->mapToGlobal(QPoint(0, 0)), journey.window()->size());
        const QRect shown = menu->geometry();
        if (!inside.contains(shown))
            faults.append(u"the menu at %1,%2 %3x%4 leaves the window at %5,%6 %7x%8"_s.arg(shown.x())
                              .arg(shown.y())
                              .arg(shown.width())
                              .arg(shown.height())
                              .arg(inside.x())
                              .arg(inside.y())
                              .arg(inside.width())
                              .arg(inside.height()));
        if (menu->layoutDirection() != journey.window()->layoutDirection())
            faults.append(u"the menu is not mirrored with the window"_s);
        saveWithPopup(journey, menu, u"labels-meal-sort-menu"_s);
        faults += paintedTextCuts(menu) + paintedElisions(menu);
        menu->close();
        return faults;
    }

    static QStringList choreDialogFaults(Journey &journey, const QString &choice) {
        if (!showPage(journey, DesktopPage::chore) || !journey.click(u"choreAddButton"_s) ||
            !journey.click(u"choreAdd_"_s + choice))
            return {u"the chore dialog did not open"_s};
        DialogFrame *dialog = nullptr;
        if (!journey.waitUntil(
                [&] {
                    dialog = qobject_cast<DialogFrame *>(journey.userScope());
                    return dialog != nullptr && dialog->objectName() != u"choreAddSelectionDialog"_s;
                },
                u"the chore dialog"_s))
            return {u"the chore dialog did not open"_s};
        QTest::qWait(400);  // its late answers and paints settle before its pixels are read
        journey.screenshot(u"labels-chore-"_s + choice);
        QWidget *card = dialog->card();
        QStringList faults = paintedTextCuts(card);
        for (QScrollArea *scroll : card->findChildren<QScrollArea *>()) {
            if (!scroll->isVisible() || scroll->widget() == nullptr) continue;
            const QScrollBar *bar = scroll->verticalScrollBar();
            if (bar->isVisible() && bar->maximum() <= 4)
                faults.append(u"%1 shows a scroll bar to move %2 px"_s.arg(scroll->objectName()).arg(bar->maximum()));
        }
        // Nothing of the card's content reaches past its rounded bottom edge.
        for (QWidget *child : card->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && child->geometry().bottom() > card->rect().bottom())
                faults.append(u"%1 ends %2 px below the card"_s.arg(child->objectName())
                                  .arg(child->geometry().bottom() - card->rect().bottom()));
        }
        closeWhatIsOpen(journey);
        return faults;
    }

    static bool openDialog(Journey &journey, const QString &dialog) {
        const auto open = [&](DesktopPage page, const QStringList &clicks, const QString &shown) {
            if (!showPage(journey, page)) return false;
            for (const QString &name : clicks)
                if (!journey.click(name)) return false;
            return journey.waitFind(shown) != nullptr;
        };
        if (dialog == u"add-chore"_s)
            return open(DesktopPage::chore, {u"choreAddButton"_s, u"choreAdd_addToday"_s}, u"choreFormSubmit"_s);
        if (dialog == u"create-schedule"_s)
            return open(DesktopPage::chore, {u"choreAddButton"_s, u"choreAdd_createSchedule"_s}, u"choreFormSubmit"_s);
        if (dialog == u"register-expense"_s)
            return open(DesktopPage::household, {u"householdRegisterExpense"_s}, u"householdEntrySave"_s);
        if (dialog == u"record-mood"_s) return open(DesktopPage::mood, {u"moodRecordButton"_s}, u"moodFormSubmit"_s);
        if (dialog == u"add-event"_s) return open(DesktopPage::calendar, {u"calendarAddButton"_s}, u"eventFormSave"_s);
        if (dialog == u"note-search"_s) {
            // A letter most notes hold: a list of results taller than the dialog.
            if (!open(DesktopPage::note, {u"noteSearchEntry"_s}, u"noteSearchField"_s)) return false;
            if (!journey.typeInto(u"noteSearchField"_s, u"e"_s)) return false;
            return journey.waitUntil(
                [&journey] {
                    const QWidget *scope = journey.userScope();
                    if (scope == nullptr) return false;
                    for (const QWidget *row : scope->findChildren<QWidget *>())
                        if (row->isVisible() && row->objectName().startsWith(u"noteSearchResult_"_s)) return true;
                    return false;
                },
                u"the results of the search"_s);
        }
        if (dialog == u"recipe-select"_s) {
            if (!showPage(journey, DesktopPage::meal)) return false;
            auto *grid = journey.find<MealWeekGrid>(u"mealWeekGrid"_s);
            if (grid == nullptr || !journey.click(grid, grid->cellRect(6, MealSlot::breakfast).center())) return false;
            // A cell with plans opens its menu first; its Add row leads on.
            if (!journey.waitUntil([&] { return journey.find(u"registerWithMemo"_s) || journey.find(u"addPlan"_s); },
                                   u"the recipe choice or the cell's menu"_s))
                return false;
            if (journey.find(u"addPlan"_s) && !journey.click(u"addPlan"_s)) return false;
            return journey.waitFind(u"registerWithMemo"_s) != nullptr;
        }
        return false;
    }

    // Scroll bars drawn by a style sheet instead of the client's style: wider, with arrow buttons.
    static QStringList scrollBarFaults(QWidget *dialog) {
        QStringList faults;
        for (QScrollBar *bar : dialog->findChildren<QScrollBar *>()) {
            bar->ensurePolished();
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = bar->orientation();
            option.minimum = 0;
            option.maximum = 100;
            option.pageStep = 20;
            option.rect = bar->orientation() == Qt::Vertical ? QRect(0, 0, AppStyle::kScrollBarExtent, 200)
                                                             : QRect(0, 0, 200, AppStyle::kScrollBarExtent);
            QString name;
            for (QWidget *up = bar->parentWidget(); up && name.isEmpty(); up = up->parentWidget())
                name = up->objectName();
            QStyle *style = bar->style();
            if (!style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).isEmpty() ||
                !style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar).isEmpty())
                faults.append(u"a scroll bar of %1 has arrow buttons"_s.arg(name));
            if (style->pixelMetric(QStyle::PM_ScrollBarExtent, &option, bar) != AppStyle::kScrollBarExtent)
                faults.append(u"a scroll bar of %1 is %2 px thick"_s.arg(name).arg(
                    style->pixelMetric(QStyle::PM_ScrollBarExtent, &option, bar)));
        }
        return faults;
    }

    // Around the card, the frame draws the page dimmed and a soft shadow: just outside the card's
    // rounded corners and along its bottom edge, hardly darker than the dimmed page itself.
    static QStringList frameFaults(Journey &journey, DialogFrame *frame) {
        QWidget *window = journey.window();
        QWidget *page = journey.layout();
        const QImage shot = window->grab().toImage();
        // The page alone (the frame is the window's child beside it), dimmed as the frame dims it.
        const QImage under = page->grab().toImage();
        const QRect card(frame->card()->mapTo(window, QPoint(0, 0)), frame->card()->size());
        // How much darker than the dimmed page the frame draws at a point of the window.
        const auto shade = [&](QPoint at) {
            const QPoint onPage = page->mapFrom(window, at);
            const int dimmed = qGray(under.pixel(onPage)) * (255 - 138) / 255;
            return dimmed - qGray(shot.pixel(at));
        };
        QStringList faults;
        const QList<std::pair<QString, QPoint>> points{
            {u"under the bottom edge"_s, QPoint(card.center().x(), card.bottom() + 3)},
            {u"at the bottom leading corner"_s, card.bottomLeft() + QPoint(1, -1)},
            {u"at the bottom trailing corner"_s, card.bottomRight() + QPoint(-1, -1)},
            {u"at the top leading corner"_s, card.topLeft() + QPoint(1, 1)},
            {u"at the top trailing corner"_s, card.topRight() + QPoint(-1, 1)}};
        for (const auto &[where, at] : points) {
            if (shade(at) > 16)
                faults.append(u"the frame draws %1 grey levels darker than the dimmed page %2 (%3,%4)"_s.arg(shade(at))
                                  .arg(where)
                                  .arg(at.x())
                                  .arg(at.y()));
        }
        return faults;
    }

    // The client in the language a row's tag ends with, kept from row to row.
    Journey *journeyFor(const QString &tag) {
        const QString language = tag.section(u'/', -1);
        const Journey::Variant variant = language == u"japanese"_s ? Journey::Variant::japanese
                                         : language == u"arabic"_s ? Journey::Variant::arabic
                                         : language == u"dark"_s   ? Journey::Variant::dark
                                                                   : Journey::Variant::light;
        if (!_journey || _journey->variant() != variant) {
            _journey.reset();
            _journey = std::make_unique<Journey>(variant);
            if (!_journey->start()) {
                qWarning().noquote() << _journey->backendError();
                _journey.reset();
                return nullptr;
            }
        }
        closeWhatIsOpen(*_journey);
        return _journey.get();
    }

    // Closes what is open over the window (a row that failed half-way may have left a form or a
    // menu open), one Escape at a time: each waits until what it closes is gone, however long a
    // loaded machine takes, so the next Escape never reaches what lies beneath.
    static void closeWhatIsOpen(Journey &journey) {
        for (int i = 0; i < 3 && journey.userScope() != journey.window(); ++i) {
            const QPointer<QWidget> open = journey.userScope();
            journey.press(Qt::Key_Escape);
            (void)journey.waitUntil([&] { return !open || !open->isVisible() || journey.userScope() != open; },
                                    u"the closing of what was open"_s, 10000);
        }
    }

    // The window with a pop-up of it drawn where it shows (a grab of the window leaves it out).
    static void saveWithPopup(Journey &journey, QWidget *popup, const QString &name) {
        const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QWidget *window = journey.window();
        QPixmap picture = window->grab();
        {
            QPainter painter(&picture);
            painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        }
        QDir().mkpath(dir + u"/journeys"_s);
        picture.save(u"%1/journeys/LabelsJourney-%2-%3.png"_s.arg(dir, name, Journey::variantName(journey.variant())));
    }

    static QStringList check(Journey &journey, QString tag) {
        // Pictures and late answers arrive after the page settles; let them be drawn.
        QTest::qWait(400);
        journey.screenshot(u"labels-"_s + tag.replace(u'/', u'-'));
        // The mood timeline scrolls through the month's days: the day at its edge shows in part.
        return paintedTextCuts(journey.window(), {u"moodTimeline"_s});
    }

    // What of the note toolbar does not fit: a scroll bar other than the formatting strip's own
    // (the tools scroll sideways where they are wider than their room), the tools not on one line,
    // a part outside the toolbar, parts over one another (the strip's visible part, the picture
    // button, the status and Save).
    static QStringList toolbarFaults(QWidget *toolbar) {
        QStringList faults;
        auto *strip = toolbar->findChild<QScrollArea *>(u"noteFormattingStrip"_s);
        if (strip == nullptr || !strip->isVisible()) return {u"no formatting strip"_s};
        for (QScrollBar *bar : toolbar->findChildren<QScrollBar *>()) {
            if (bar->isVisible() && bar != strip->horizontalScrollBar()) faults.append(u"a scroll bar in the toolbar"_s);
        }
        int row = -1;
        for (QWidget *run : strip->widget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!run->isVisible()) continue;
            if (row >= 0 && run->y() != row) faults.append(u"the tools are not on one line"_s);
            row = run->y();
        }
        QList<QWidget *> parts{strip};
        for (const char *name : {"noteInsertImage", "noteStatus", "noteSaveButton"}) {
            parts.append(toolbar->findChild<QWidget *>(QString::fromLatin1(name)));
        }
        const QRect inside = toolbar->rect();
        QList<std::pair<QString, QRect>> placed;
        for (QWidget *part : parts) {
            if (part == nullptr || !part->isVisible()) continue;
            const QRect at(part->mapTo(toolbar, QPoint(0, 0)), part->size());
            const QString name = part->objectName();
            if (!inside.contains(at)) faults.append(name + u" lies outside the toolbar"_s);
            for (const auto &[other, rect] : placed) {
                if (rect.intersects(at)) faults.append(name + u" covers "_s + other);
            }
            placed.append({name, at});
        }
        return faults;
    }

    std::unique_ptr<Journey> _journey;

private slots:
    // The calendar at the default window size with its filter panel open, in its month and its
    // timeline view: the header's title, view buttons and today button are drawn whole, the
    // closed filter tab writes its word whole (Arabic letters joined), and the timeline's titles
    // are not cut to a few letters.
    void calendarWithFilterAndTimelineReadable_data() {
        QTest::addColumn<int>("variant");
        for (Journey::Variant variant :
             {Journey::Variant::light, Journey::Variant::dark, Journey::Variant::japanese, Journey::Variant::arabic}) {
            QTest::newRow(qPrintable(Journey::variantName(variant))) << static_cast<int>(variant);
        }
    }

    void calendarWithFilterAndTimelineReadable() {
        QFETCH(int, variant);
        _journey.reset();
        Journey journey(static_cast<Journey::Variant>(variant));
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        QWidget *window = journey.window();
        window->resize(1200, 800);
        QTRY_COMPARE(window->size(), QSize(1200, 800));
        QVERIFY(journey.openPage(DesktopPage::calendar));
        QTest::qWait(400);  // late answers and their paints settle before the painted labels are read

        // The closed filter tab: its name whole, one letter under another or, where letters join,
        // as one word.
        QWidget *strip = journey.find(u"calendarFilterStrip"_s);
        QVERIFY(strip);
        QStringList stripRuns = runsOf(strip, u"calendarFilterStrip"_s);
        QCOMPARE(stripRuns.join(QString()), strip->accessibleName());
        if (journey.variant() == Journey::Variant::arabic) QCOMPARE(stripRuns.size(), 1);

        QVERIFY(journey.click(u"calendarFilterStrip"_s));
        QVERIFY(journey.waitFind(u"calendarFilterPanel"_s));
        const QString tag = Journey::variantName(journey.variant());
        QStringList problems = calendarProblems(journey, u"calendar-filter-open-"_s + tag, false);

        QVERIFY(chooseView(journey, u"timelineMonth"_s, 4));
        QVERIFY(journey.waitUntil(
            [&journey] {
                auto *view = journey.find<CalendarView>(u"calendarView"_s);
                return view && view->controller()->view() == CalendarViewKind::timelineMonth && !view->isLoading();
            },
            u"the timeline's events"_s));
        problems += calendarProblems(journey, u"calendar-timeline-"_s + tag, true);
        QVERIFY(chooseView(journey, u"month"_s, 1));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

private:
    // Chooses a view by its chip, or where the header shows the compact selector instead, by the
    // selector's menu (the view's place in it, from 1) with the keyboard.
    static bool chooseView(Journey &journey, const QString &view, int place) {
        if (QWidget *chip = journey.find(u"calendarViewChip_"_s + view)) return journey.click(chip);
        // The menu opens on the press and runs until an entry is chosen: the keys are sent from
        // within it.
        // The keys go once the menu shows, however long a loaded machine takes to open it.
        bool chosen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&journey, &chosen, &poll, place] {
            const QWidget *menu = QApplication::activePopupWidget();
            if (menu == nullptr || !menu->isVisible()) return;
            poll.stop();
            for (int i = 0; i < place; ++i) journey.press(Qt::Key_Down);
            chosen = journey.press(Qt::Key_Return);
        });
        poll.start();
        if (!journey.click(u"calendarCompactViewSelector"_s)) return false;
        return QTest::qWaitFor([&chosen] { return chosen; }, Journey::kWaitMs);
    }

    // The runs of letters `widget` draws (the icons, glyphs of the icon face's private code
    // points, left out).
    static QStringList runsOf(QWidget *root, const QString &widget) {
        QStringList texts;
        for (const auto &[name, text] : paintedTextRuns(root)) {
            if (!name.contains(widget)) continue;
            QString letters = text;
            letters.removeIf([](QChar c) { return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF; });
            if (!letters.isEmpty()) texts.append(letters);
        }
        return texts;
    }

    // Cut strokes anywhere, any text of the calendar's header drawn elided, and, in the timeline,
    // a title cut to fewer than five letters.
    static QStringList calendarProblems(Journey &journey, const QString &shot, bool timeline) {
        QTest::qWait(400);  // late answers and their paints settle before the painted labels are read
        journey.screenshot(shot);
        // The timeline scrolls its days sideways: a day at its edge shows in part.
        QStringList problems =
            paintedTextCuts(journey.window(), timeline ? QStringList{u"calendarView"_s} : QStringList{u"moodTimeline"_s});
        const QList<QPair<QString, QString>> runs = paintedTextRuns(journey.window());
        const QChar ellipsis(0x2026);
        int titles = 0;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const auto &[name, text] = runs.at(i);
            if (name.contains(u"calendarView"_s) && !name.contains(u"calendarViewChip"_s)) ++titles;
            if (!text.contains(ellipsis)) continue;
            // An ellipsis from another face is a run of its own: what it cuts is the run before.
            QString shown = text;
            if (text.trimmed() == QString(ellipsis) && i > 0 && runs.at(i - 1).first == name) shown = runs.at(i - 1).second;
            if (name.contains(u"calendarHeader"_s)) {
                problems.append(u"header text drawn elided: "_s + name + u" \""_s + text + u'"');
            } else if (timeline && name.contains(u"calendarView"_s)) {
                QString letters = shown;
                letters.remove(ellipsis);
                if (letters.trimmed().size() < 5) problems.append(u"timeline title cut short: \""_s + text + u'"');
            }
        }
        if (timeline && titles == 0) problems.append(u"the timeline drew no text"_s);
        return problems;
    }
};

QTEST_MAIN(LabelsJourney)
#include "labels_journey.moc"
