// Every page and the forms most used, in English, Japanese and Arabic, with the demo household's
// data at the default window size: no text is drawn with part of its strokes cut off. Arabic takes
// its glyphs from a face with deeper descents than the Japanese face the client names first, so a
// box measured with the first face's line height cuts the lower strokes; Japanese and English show
// the ones cut at their sides.

#include "journeys/journey.h"

#include "common/painted_text_check.h"
#include "design_system/app_font.h"

#include <QComboBox>
#include <QScrollBar>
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

    // The note editor's toolbar at 1200 × 800: every tool, the status and Save fit in the strip
    // without scrolling and without covering one another, the style box names the style, and no
    // text of the strip is drawn cut; both with the note as saved and with changes.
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
            QTest::qWait(300);
            journey.screenshot(u"labels-note-toolbar-1200x800-"_s + tag + u'-' + state);
            faults += toolbarFaults(toolbar);
            faults += paintedTextCuts(toolbar);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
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

    // What of the note toolbar does not fit: a scroll bar, a part outside the strip, parts over
    // one another (the tools' runs, the picture button, the status and Save).
    static QStringList toolbarFaults(QWidget *toolbar) {
        QStringList faults;
        for (QScrollBar *bar : toolbar->findChildren<QScrollBar *>()) {
            if (bar->isVisible()) faults.append(u"a scroll bar in the toolbar"_s);
        }
        QList<QWidget *> parts;
        for (QWidget *tools : toolbar->findChildren<QWidget *>(u"noteFormattingTools"_s)) {
            for (QWidget *run : tools->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) parts.append(run);
        }
        for (const char *name : {"noteInsertImage", "noteStatus", "noteSaveButton"}) {
            parts.append(toolbar->findChild<QWidget *>(QString::fromLatin1(name)));
        }
        const QRect strip = toolbar->rect();
        QList<std::pair<QString, QRect>> placed;
        for (QWidget *part : parts) {
            if (part == nullptr || !part->isVisible()) continue;
            const QRect at(part->mapTo(toolbar, QPoint(0, 0)), part->size());
            const QString name = part->objectName().isEmpty() ? QString::number(placed.size()) : part->objectName();
            if (!strip.contains(at)) faults.append(name + u" lies outside the toolbar"_s);
            for (const auto &[other, rect] : placed) {
                if (rect.intersects(at)) faults.append(name + u" covers "_s + other);
            }
            placed.append({name, at});
        }
        return faults;
    }

    std::unique_ptr<Journey> _journey;
};

QTEST_MAIN(LabelsJourney)
#include "labels_journey.moc"
