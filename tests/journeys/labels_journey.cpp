// Every page and the forms most used, in English, Japanese and Arabic, with the demo household's
// data at the default window size: no text is drawn with part of its strokes cut off. Arabic takes
// its glyphs from a face with deeper descents than the Japanese face the client names first, so a
// box measured with the first face's line height cuts the lower strokes; Japanese and English show
// the ones cut at their sides.

#include "journeys/journey.h"

#include "common/painted_text_check.h"
#include "design_system/app_font.h"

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
        for (int i = 0; i < 3 && journey.userScope() != journey.window(); ++i) {
            journey.press(Qt::Key_Escape);
            QTest::qWait(300);
        }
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
        for (int i = 0; _journey && i < 3 && journey.userScope() != journey.window(); ++i) {
            journey.press(Qt::Key_Escape);
            QTest::qWait(300);
        }
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }

    void cleanupTestCase() { _journey.reset(); }

private:
    static QStringList check(Journey &journey, QString tag) {
        // Pictures and late answers arrive after the page settles; let them be drawn.
        QTest::qWait(400);
        journey.screenshot(u"labels-"_s + tag.replace(u'/', u'-'));
        // The mood timeline scrolls through the month's days: the day at its edge shows in part.
        return paintedTextCuts(journey.window(), {u"moodTimeline"_s});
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
        QTest::qWait(400);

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
        QTest::qWait(600);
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
        bool chosen = false;
        QTimer::singleShot(300, [&journey, &chosen, place] {
            for (int i = 0; i < place; ++i) journey.press(Qt::Key_Down);
            chosen = journey.press(Qt::Key_Return);
        });
        if (!journey.click(u"calendarCompactViewSelector"_s)) return false;
        return QTest::qWaitFor([&chosen] { return chosen; }, 3000);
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
        QTest::qWait(400);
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
