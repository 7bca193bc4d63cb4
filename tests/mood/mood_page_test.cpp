// The mood page against the stand-in, driven headless: today's mood recorded through the form and
// seen in the timeline, the month grid and the list; the diary's limit in visible characters and
// the date range of the form; a failed save's message; the detail dialog's rules for other
// members' moods and comments; screenshots of the views and dialogs (light, dark, and the page in
// Arabic).

#include "common/optional_rpc_path.h"
#include "common/screenshot.h"
#include "common/screenshot_variants.h"
#include "common/page_test_fixture.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "mood/mood_backend_fixture.h"
#include "platform/await_task.h"
#include "state/mood/mood_notifiers.h"
#include "state/mood/mood_state.h"
#include "supabase/supabase_http.h"
#include "ui/components/avatar_image.h"
#include "ui/page/desktop_mood_page.h"
#include "ui/widget/mood/mood_calendar_data_source.h"
#include "ui/widget/mood/mood_calendar_view.h"
#include "ui/widget/mood/mood_detail_dialog.h"
#include "ui/widget/mood/mood_emoji_selector.h"
#include "ui/widget/mood/mood_form_dialog.h"
#include "ui/widget/mood/mood_icon.h"
#include "ui/widget/mood/mood_list_view.h"
#include "ui/widget/mood/mood_personal_calendar_view.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/snack_bar.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

namespace {

// Scans every widget of the application and returns the first visible one of type T, or null. The
// tests use it both ways: to get hold of a dialog that a click has just opened, and, polled inside
// a QTRY macro, to wait until no such dialog is left. With two visible at once it would return
// either one, so the tests close one dialog before opening the next of its type.
template<typename T>
T *shown() {
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) return t;
    }
    return nullptr;
}

// A visible label inside `root` reading "Failed to load".
bool failureShownIn(QWidget *root) {
    // findChildren goes down the whole tree and also returns hidden labels, hence the visibility
    // check. The wording is looked up in the translations at each call, so the check does not
    // depend on the language the page is shown in.
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == t().error().loadFailed()) return true;
    }
    return false;
}

// Returns a copy of the first mood with exactly this diary text, so the result outlives a reload
// of the list. A mood without a diary never matches, not even an empty text. The tests give each
// mood they record a wording of its own, which makes the first match the right one.
std::optional<DailyMood> find(const QList<DailyMood> &moods, const QString &diary) {
    for (const DailyMood &m : moods) {
        if (m.diaryText() == diary) return m;
    }
    return std::nullopt;
}

} // namespace

// Drives the real page and dialogs with simulated clicks and keys, then checks the result in the
// widgets, the providers and the backend's tables. The fixture base supplies the window, page,
// container and backend connection that the tests share. Qt Test fills a test's rows from the
// function of the same name ending in _data, and calls init and cleanup around each single row, so
// rows do not see each other's moods or comments.
class MoodPageTest : public QObject, PageTestFixture<MoodBackendFixture, DesktopMoodPage> {
    Q_OBJECT

    void openPage() { buildPage(QSize(1200, 760)); }

    // Waits until the moods and the members are both there, as either alone leaves the timeline
    // half filled. It returns false after 15 seconds and does not fail by itself, so callers wrap
    // it in QVERIFY. The QTRY macros could not be used here: they leave the function with a plain
    // return, which a bool function does not allow.
    bool timelineLoaded() {
        return QTest::qWaitFor([&] {
            return _page->timeline()->source()->moods().size() > 10 && _page->timeline()->source()->members().size() >= 4;
        }, 15000);
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        // A skip in this function skips every test of the class, so without a reachable backend
        // the run ends as skipped and not as failed.
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
    }

    // The seed comes back before each test and each data row. The exact counts below rest on this,
    // such as one comment on Hana's mood before a test adds its own. The tests then act as Alice,
    // the member signed in here.
    void init() {
        _fx->restoreSeed();
        signInFresh();
    }

    void cleanup() { tearDownPage(); }

    void cleanupTestCase() {
        // Qt Test calls this function even when initTestCase skipped, so the fixture or its
        // backend may not exist.
        if (_fx && _fx->backend) _fx->restoreSeed();
    }

    // Follows one mood from the Record button through the form to the three views. Each view is
    // polled, because it shows the mood only after the page has read the moods again from the
    // backend.
    void recordTodaysMoodAndSeeItInEveryView() {
        openPage();
        QVERIFY(timelineLoaded());
        QCOMPARE(_page->currentView(), static_cast<QWidget *>(_page->timeline()));
        // Bob's private mood is nowhere in Alice's timeline.
        QVERIFY(!_page->timeline()->source()->moodById(kBobPrivateMood));
        // Each row header draws its member's avatar, one kept per member.
        AvatarImage *alicesAvatar = _page->timeline()->avatarOf(kAlice);
        QVERIFY(alicesAvatar && alicesAvatar->user() && alicesAvatar->user()->id() == kAlice);
        QVERIFY(!_page->timeline()->avatarOf(QStringLiteral("no such member")));

        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("moodRecordButton")), Qt::LeftButton);
        auto *form = shown<MoodFormDialog>();
        QVERIFY(form);
        QVERIFY(!form->isEditing());
        QCOMPARE(form->recordedAt().date(), AppClock::today());
        // Without a mood nothing is sent and the form stays.
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("moodFormSubmit")), Qt::LeftButton);
        // Waiting for the message first proves that the click was handled. Only then does a form
        // that is still visible mean that the submit was turned down.
        QTRY_VERIFY(_window->findChild<SnackBar *>());
        QVERIFY(form->isVisible());

        auto *selector = form->findChild<MoodEmojiSelector *>();
        // itemRect takes the mood value itself, not a position in the row: clicking the middle of
        // itemRect(1) makes selected() report 1, and negative values such as -2 are items too.
        QTest::mouseClick(selector, Qt::LeftButton, {}, selector->itemRect(1).center());
        QCOMPARE(selector->selected(), std::optional<int>(1));
        // Raised and ringed over 150 ms, not at once.
        QVERIFY(selector->selectedness(1) < 1.0);
        QTRY_COMPARE(selector->selectedness(1), 1.0);
        QCOMPARE(selector->activeness(1), 1.0);
        QCOMPARE(selector->activeness(-2), 0.0);
        auto *diary = form->findChild<QPlainTextEdit *>(QStringLiteral("moodFormDiary"));
        diary->setFocus();
        QTest::keyClicks(diary, QStringLiteral("Sunny walk"));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("moodFormSubmit")), Qt::LeftButton);
        // The form closes only once the save has gone through, and stays open when it fails, so
        // its disappearance is the sign of a stored mood. The pointer to the form is not used
        // after this.
        QTRY_VERIFY_WITH_TIMEOUT(!shown<MoodFormDialog>(), 15000);

        // The timeline: in Alice's row, today, ringed as her latest.
        std::optional<DailyMood> recorded;
        // The lambda assigns on each poll, so when the wait ends the variable holds the mood that
        // was found, with the id the backend stored. The checks below compare by that id.
        QVERIFY(QTest::qWaitFor([&] { return (recorded = find(_page->timeline()->source()->moods(), QStringLiteral("Sunny walk"))).has_value(); }, 15000));
        QCOMPARE(recorded->userId(), kAlice);
        QCOMPARE(recorded->moodType(), 1);
        QCOMPARE(recorded->recordedAtLocal().date(), AppClock::today());
        QCOMPARE(_page->timeline()->source()->getLatestMoodsPerUser().value(kAlice).id(), recorded->id());
        QCOMPARE(_page->timeline()->avatarOf(kAlice), alicesAvatar); // kept through the reload
        // The rectangle stays empty until the calendar has laid the mood out, which may come later
        // than its arrival in the source, so this is polled as well.
        QTRY_VERIFY(!_page->timeline()->calendar()->appointmentRect(recorded->id()).isEmpty());

        // Alice's month grid shows it on today.
        _page->selectMember(kAlice);
        QCOMPARE(_page->currentView(), static_cast<QWidget *>(_page->personalCalendar()));
        // For a day without an entry value() gives a default mood, whose id does not match. The
        // comparison therefore just keeps polling until the month has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(_page->personalCalendar()->dayMoods().value(AppClock::today()).id(), recorded->id(), 15000);

        // And the list, first.
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("moodListMode")), Qt::LeftButton);
        QCOMPARE(_page->currentView(), static_cast<QWidget *>(_page->listView()));
        // The list must have rows before first() is called below, as first() on an empty list is
        // not allowed.
        QTRY_VERIFY(!_page->listView()->shownMoods().isEmpty());
        QCOMPARE(_page->listView()->shownMoods().first().id(), recorded->id());
        QTRY_VERIFY(_page->listView()->list()->rowFor(recorded->id()));
    }

    // A second mood of the day, recorded through the form while the page is shown: the page reads
    // the month again, and both calendars, the ring and the list all show the second, as the
    // dashboard does.
    void aSecondMoodOfTheDayIsStoredAndTheDayShowsIt() {
        // Read once, so that the stored mood, the appointment query and the month grid are all
        // asked about the same day.
        const QDate today = AppClock::today();
        openPage();
        QVERIFY(timelineLoaded());
        auto &notifier = _container->notifier(moodNotifierProvider);
        // Stored through the notifier at 00:00, the earliest time of the day, so the mood then
        // recorded through the form cannot fall before it. The order of the two, on which every
        // check below depends, does not hang on the hour at which the test runs.
        QVERIFY(awaitTask(notifier.createMood(QStringLiteral("first of the day"), false, -1, {},
                                              HouseholdZone::at(today, QTime(0, 0)))));
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("moodRecordButton")), Qt::LeftButton);
        auto *form = shown<MoodFormDialog>();
        QVERIFY(form);
        auto *selector = form->findChild<MoodEmojiSelector *>();
        QTest::mouseClick(selector, Qt::LeftButton, {}, selector->itemRect(2).center());
        auto *diary = form->findChild<QPlainTextEdit *>(QStringLiteral("moodFormDiary"));
        diary->setFocus();
        QTest::keyClicks(diary, QStringLiteral("second of the day"));
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("moodFormSubmit")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shown<MoodFormDialog>(), 15000);

        MoodCalendarDataSource *source = _page->timeline()->source();
        std::optional<DailyMood> first;
        std::optional<DailyMood> second;
        // Both moods are looked up again in each poll, so the wait ends on one state of the list
        // that holds the two together.
        QVERIFY(QTest::qWaitFor([&] {
            first = find(source->moods(), QStringLiteral("first of the day"));
            second = find(source->moods(), QStringLiteral("second of the day"));
            return first && second;
        }, 15000));
        QList<CalendarAppointment> alicesDay;
        // The range from today to today covers the one day but all members, so Alice's entries are
        // picked out by resource id. The count of two also relies on the seed holding no mood of
        // hers for today.
        for (const CalendarAppointment &a : source->appointments(today, today)) {
            if (a.resourceIds.contains(kAlice)) alicesDay.append(a);
        }
        QCOMPARE(alicesDay.size(), 2);
        // dayFace picks the one mood that stands for a day out of that day's appointments. With -1
        // at midnight and 2 recorded later, it has to be the later one, the same that counts as
        // her latest.
        QCOMPARE(source->dayFace(alicesDay)->id(), second->id());
        QCOMPARE(source->getLatestMoodsPerUser().value(kAlice).id(), second->id());

        _page->selectMember(kAlice);
        QTRY_COMPARE_WITH_TIMEOUT(_page->personalCalendar()->dayMoods().value(today).id(), second->id(), 15000);
        QTest::mouseClick(_page->findChild<QPushButton *>(QStringLiteral("moodListMode")), Qt::LeftButton);
        QTRY_VERIFY(!_page->listView()->shownMoods().isEmpty());
        QCOMPARE(_page->listView()->shownMoods().first().id(), second->id());
    }

    // The timeline shares the view's whole height among its rows (the household's five members),
    // each row between 48 and 80 high.
    void timelineRowsShareTheViewsHeight_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rowHeight");
        // With five members, a height of 300 gives 300 / 5 = 60, which is within the limits. 600
        // gives 120 and is held at 80; 200 gives 40 and is raised to 48.
        QTest::newRow("a fifth each") << 300 << 60;
        QTest::newRow("at most 80") << 600 << 80;
        QTest::newRow("at least 48") << 200 << 48;
    }
    void timelineRowsShareTheViewsHeight() {
        QFETCH(int, height);
        QFETCH(int, rowHeight);
        // The view is put into the fixture's own window, so cleanup takes it down like a page. No
        // page is built: the view stands alone with a fixed geometry, so its height is exactly the
        // row's value.
        _window = pageWindow(QSize(900, 700));
        auto *view = new MoodCalendarView(*_container, _window.get());
        view->setGeometry(0, 0, 900, height);
        _window->show();
        // The members must be complete before the row height is checked, as the height is divided
        // by their number: with four of them, 300 would give 75 and not 60. The cast is there
        // because the compare macro wants the same type on both sides.
        QTRY_COMPARE_WITH_TIMEOUT(view->source()->members().size(), qsizetype(5), 15000);
        QTRY_COMPARE(view->calendar()->settings().resourceRowHeight, rowHeight);
    }

    void diaryLimitCountsWhatTheUserSees_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("visible");
        const QString thumb = QStringLiteral("👍🏽"); // one character on screen, four code units
        const QString accented = QStringLiteral("e\u0301");
        // The rows set visible characters against code units. 499 letters and the emoji make 503
        // units but 500 characters, so nothing is cut. 500 letters and the accented e make 501
        // characters, so the last one goes. 500 emoji are 2000 units and stay whole, where a limit
        // of 500 units would keep only 125. 501 accented letters are 1002 units and lose one
        // character.
        QTest::newRow("500 letters") << QString(500, u'a') << 500;
        QTest::newRow("499 letters and an emoji") << QString(499, u'a') + thumb << 500;
        QTest::newRow("a 501st character is cut") << QString(500, u'a') + accented << 500;
        QTest::newRow("500 emoji") << thumb.repeated(500) << 500;
        QTest::newRow("combining marks") << accented.repeated(501) << 500;
    }
    void diaryLimitCountsWhatTheUserSees() {
        QFETCH(QString, text);
        QFETCH(int, visible);
        QWidget window;
        window.resize(800, 800);
        window.show();
        auto *form = new MoodFormDialog(*_container, std::nullopt, std::nullopt, &window);
        form->open();
        form->findChild<QPlainTextEdit *>(QStringLiteral("moodFormDiary"))->setPlainText(text);
        QCOMPARE(visibleCharacterCount(*form->diaryToSend()), visible);
        QVERIFY(form->diaryToSend()->size() <= text.size());
        // What is sent must be the beginning of what was typed: characters may be dropped at the
        // end only, not taken out or changed in between.
        QVERIFY(text.startsWith(*form->diaryToSend()));
        form->reject();
    }

    // A new mood the backend does not store says so: "An error occurred: " and the failure's text,
    // also a busy backend's, whose own text reads "An error occurred".
    void aFailedNewMoodSaysWhy_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("busy");
        QTest::newRow("gateway gave up") << 504 << true;
        QTest::newRow("backend error") << 500 << false;
    }
    void aFailedNewMoodSaysWhy() {
        QFETCH(int, status);
        QFETCH(bool, busy);
        QWidget window;
        window.resize(800, 800);
        window.show();
        // The window owns the form. The QPointer turns null should the form be deleted, so the
        // check after the save can tell a form that is gone from one that is still open.
        QPointer<MoodFormDialog> form = new MoodFormDialog(*_container, std::nullopt, std::nullopt, &window);
        form->open();
        auto *selector = form->findChild<MoodEmojiSelector *>();
        QTest::mouseClick(selector, Qt::LeftButton, {}, selector->itemRect(1).center());
        // A new mood is sent to the server function where the backend has it, and otherwise as a
        // row to the table. The fault has to sit on the path this backend really uses: on the
        // other one it would not be met, and the save would succeed.
        const bool rows = backendLacksOptionalFunctions();
        _fx->backend->send("POST", QStringLiteral("/test/v1/faults/fail-once"),
                           QJsonDocument(QJsonObject{{QStringLiteral("method"), QStringLiteral("POST")},
                                                     {QStringLiteral("path"), rows ? QStringLiteral("/rest/v1/daily_moods")
                                                                                   : QStringLiteral("/rest/v1/rpc/save_daily_mood")},
                                                     {QStringLiteral("status"), status}})
                               .toJson());
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("moodFormSubmit")), Qt::LeftButton);
        SnackBar *bar = nullptr;
        // The message may belong to the form or to the window, so both are searched. The
        // assignment inside the condition keeps the bar that was found for the text checks below.
        QTRY_VERIFY_WITH_TIMEOUT((bar = form->findChild<SnackBar *>()) || (bar = window.findChild<SnackBar *>()), 15000);
        _fx->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
        QVERIFY(form && form->isVisible());
        const QString generic = t().error().occurredGeneric();
        if (busy) {
            QCOMPARE(bar->text(), t().error().occurred(generic));
        } else {
            // Formatting the message with an empty text leaves just its fixed beginning. The bar
            // must start with that and must not end in the generic wording, so it has to carry a
            // text of its own after the beginning.
            QVERIFY2(bar->text().startsWith(t().error().occurred(QString())) && !bar->text().endsWith(generic),
                     qPrintable(bar->text()));
        }
        form->reject();
    }

    // The form after a save the busy backend did not answer, light, dark and in Arabic.
    void failedSaveLooks_data() { addScreenshotVariantRows(); }
    void failedSaveLooks() {
        const ScreenshotVariant variant;
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        QWidget window;
        window.resize(900, 900);
        window.show();
        auto *form = new MoodFormDialog(*_container, std::nullopt, std::nullopt, &window);
        form->open();
        auto *selector = form->findChild<MoodEmojiSelector *>();
        QTest::mouseClick(selector, Qt::LeftButton, {}, selector->itemRect(1).center());
        _fx->backend->send("POST", QStringLiteral("/test/v1/faults/fail-once"),
                           QJsonDocument(QJsonObject{{QStringLiteral("method"), QStringLiteral("POST")},
                                                     {QStringLiteral("path"), backendLacksOptionalFunctions()
                                                                                  ? QStringLiteral("/rest/v1/daily_moods")
                                                                                  : QStringLiteral("/rest/v1/rpc/save_daily_mood")},
                                                     {QStringLiteral("status"), 504}})
                               .toJson());
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("moodFormSubmit")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<SnackBar *>(), 15000);
        _fx->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
        screenshot(form->window(), QStringLiteral("mood_form_failed_") + variant.suffix(), 300);
        form->reject();
        // The theme is one instance for the whole process, so colours left set here would carry
        // over into the tests that follow.
        AppTheme::instance().setColors(std::nullopt);
    }

    void theFormKeepsDatesWithin2020To2030_data() {
        QTest::addColumn<QDateTime>("initial");
        QTest::addColumn<QDate>("shown");
        // Only the day is moved to the nearest limit; the time is kept. 2019-05-01 09:30 opens as
        // 2020-01-01 09:30, and picking 7 July 2024 then gives 2024-07-07 09:30.
        QTest::newRow("before 2020") << QDateTime(QDate(2019, 5, 1), QTime(9, 30)) << QDate(2020, 1, 1);
        QTest::newRow("after 2030") << QDateTime(QDate(2035, 2, 1), QTime(0, 0)) << QDate(2030, 12, 31);
        QTest::newRow("inside") << QDateTime(QDate(2025, 3, 10), QTime(0, 0)) << QDate(2025, 3, 10);
    }
    void theFormKeepsDatesWithin2020To2030() {
        QFETCH(QDateTime, initial);
        QFETCH(QDate, shown);
        QWidget window;
        window.resize(800, 800);
        auto *form = new MoodFormDialog(*_container, std::nullopt, initial, &window);
        QCOMPARE(form->recordedAt().date(), shown);
        QCOMPARE(form->recordedAt().time(), initial.time());
        // A picked day keeps the time of day.
        form->applyPickedDate(QDate(2024, 7, 7));
        QCOMPARE(form->recordedAt(), HouseholdZone::at(QDate(2024, 7, 7), QTime(initial.time().hour(), initial.time().minute())));
        // The form was never opened, so it is deleted directly. This happens while its parent
        // window still exists, and takes the form off the window's list of children, so it is not
        // deleted twice.
        delete form;
    }

    // A file that is no picture (a text file named ".jpg", a PNG cut short) is named and left out
    // when picked; should one reach a save all the same, nothing of the mood is stored.
    void picturesAreCheckedByTheirContent() {
        QTemporaryDir dir;
        // Returns the full path, or an empty string if the file cannot be opened. The file is
        // closed as the lambda returns, so the bytes are on disk before the form reads them.
        const auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly)) return QString();
            file.write(bytes);
            return file.fileName();
        };
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString good = dir.filePath(QStringLiteral("walk.png"));
        QVERIFY(image.save(good));
        const QString text = write(QStringLiteral("diary.jpg"), "not a picture at all");
        // The length is given because the bytes contain zeros: without it the array would end at
        // the first zero, after 8 of the 16 bytes.
        const QString cut = write(QStringLiteral("cut.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        QWidget window;
        window.resize(800, 800);
        window.show();
        auto *form = new MoodFormDialog(*_container, std::nullopt, std::nullopt, &window);
        form->open();
        form->addPictureFiles({text, good, cut});
        QCOMPARE(form->newPictureFiles(), QStringList{good});
        const auto bars = window.findChildren<SnackBar *>();
        QVERIFY(!bars.isEmpty());
        // The refused files share one message, in the order they were passed in, and the good one
        // between them is not mentioned. The wording is compared in English, so the test needs the
        // English locale.
        QCOMPARE(bars.last()->text(), QStringLiteral("Error: diary.jpg: Not a picture; cut.png: Not a picture"));
        form->reject();

        const QString moods = _fx->count(QStringLiteral("public.daily_moods"));
        const QString pictures = _fx->count(QStringLiteral("public.app_images"));
        auto &notifier = _container->notifier(moodNotifierProvider);
        // The good picture comes before the bad file on purpose. If the save stopped at the bad
        // one and left the good one stored, the picture count below would be higher than before.
        QVERIFY(!awaitTask(notifier.createMood(QStringLiteral("with a letter"), false, 1, {good, text},
                                                AppClock::now())));
        QCOMPARE(_fx->count(QStringLiteral("public.daily_moods")), moods);
        QCOMPARE(_fx->count(QStringLiteral("public.app_images")), pictures);
    }

    // Another member's mood: no edit; delete buttons only on the viewer's own comments; a comment of
    // spaces is not sent; Enter while a comment is on its way sends it once.
    void detailOfAnotherMembersMood() {
        openPage();
        QVERIFY(timelineLoaded());
        const auto hana = _page->timeline()->source()->moodById(kHanaYesterday);
        QVERIFY(hana);
        auto *detail = showMoodDetailDialog(*_container, _window.get(), *hana);
        // The comments arrive after the dialog has opened. The number of delete buttons means
        // something only once the seeded comment is shown.
        QTRY_VERIFY_WITH_TIMEOUT(detail->findChildren<QWidget *>(QStringLiteral("moodDetailComment")).size() == 1, 15000);
        QVERIFY(!detail->findChild<QWidget *>(QStringLiteral("moodDetailEdit"))->isVisible());
        QCOMPARE(detail->findChildren<QWidget *>(QStringLiteral("moodDetailDeleteComment")).size(), 1); // Alice's own
        QTRY_VERIFY(detail->findChild<QPushButton *>(QStringLiteral("moodDetailBookmark"))->property("bookmarked").toBool());

        QLineEdit *input = detail->commentInput();
        input->setText(QStringLiteral("   "));
        detail->submitComment();
        QVERIFY(!detail->isSending());
        input->setText(QStringLiteral("Great day!"));
        QTest::keyClick(input, Qt::Key_Return);
        // The first Enter must already have set the sending state when keyClick returns. Otherwise
        // the second Enter would not meet a comment on its way, and the test would prove nothing
        // about double sending.
        QVERIFY(detail->isSending());
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isSending(), 15000);
        QVERIFY(input->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(detail->findChildren<QWidget *>(QStringLiteral("moodDetailComment")).size(), 2, 15000);
        QCOMPARE(_fx->count(QStringLiteral("public.mood_comments where content = 'Great day!'")), QStringLiteral("1"));
        detail->reject();
    }

    // A comment whose answer is lost (stored, but the client gave up waiting) keeps its text with
    // the error; sent again it keeps its id and is stored once. The failed send, light, dark and
    // in Arabic.
    void aCommentSentAgainAfterALostAnswerIsStoredOnce_data() { addScreenshotVariantRows(); }
    // Sends one comment whose answer comes too late, checks that the text is kept, sends it again,
    // and then sends the same text as a new comment. The stored rows go 1, 1, 2: the second send
    // reuses the id of the first, while the third gets a new one because the second succeeded.
    void aCommentSentAgainAfterALostAnswerIsStoredOnce() {
        const ScreenshotVariant variant;
        openPage();
        QVERIFY(timelineLoaded());
        const auto hana = _page->timeline()->source()->moodById(kHanaYesterday);
        QVERIFY(hana);
        auto *detail = showMoodDetailDialog(*_container, _window.get(), *hana);
        QTRY_VERIFY_WITH_TIMEOUT(detail->findChildren<QWidget *>(QStringLiteral("moodDetailComment")).size() == 1, 15000);
        const QString text = QStringLiteral("Sent once, %1").arg(variant.suffix());
        const QString stored = QStringLiteral("public.mood_comments where content = '%1'").arg(text);
        // The client waits 1000 ms while the backend holds the request for 2500 ms, so the client
        // gives up first and the comment is stored afterwards. The short limit is set only after
        // the dialog has loaded, so that it does not hit the reads before.
        _fx->client->http().setTimeout(std::chrono::milliseconds(1000));
        _fx->backend->send("POST", QStringLiteral("/test/v1/faults/delay"),
                           QJsonDocument(QJsonObject{{QStringLiteral("ms"), 2500},
                                                     {QStringLiteral("path"), QStringLiteral("/rest/v1/mood_comments")}})
                               .toJson());
        QLineEdit *input = detail->commentInput();
        input->setText(text);
        QTest::mouseClick(detail->findChild<QPushButton *>(QStringLiteral("moodDetailSend")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isSending(), 15000);
        // Back to the normal limit before anything else is requested, or the later reads and the
        // second send would have only one second too.
        _fx->client->http().setTimeout(SupabaseHttp::kDefaultTimeout);
        QCOMPARE(input->text(), text);
        QVERIFY(detail->findChild<SnackBar *>() || _window->findChild<SnackBar *>());
        // The request went through after the client gave up on it; the list read again shows it.
        QTRY_COMPARE_WITH_TIMEOUT(_fx->count(stored), QStringLiteral("1"), 15000);
        _fx->backend->send("DELETE", QStringLiteral("/test/v1/faults"));
        // The client took the send for a failure, so the test itself asks for the list to be read
        // again. The delay is lifted just before. The list then shows two comments, the seeded one
        // and the one stored late, while the text still stands in the input.
        _container->invalidate(moodCommentsProvider(kHanaYesterday));
        QTRY_COMPARE_WITH_TIMEOUT(detail->findChildren<QWidget *>(QStringLiteral("moodDetailComment")).size(), 2, 15000);
        QCOMPARE(input->text(), text);
        if (!variant.dir().isEmpty()) screenshot(_window.get(), QStringLiteral("mood_comment_failed_") + variant.suffix(), 300);

        QTest::mouseClick(detail->findChild<QPushButton *>(QStringLiteral("moodDetailSend")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isSending() && input->text().isEmpty(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(detail->findChildren<QWidget *>(QStringLiteral("moodDetailComment")).size(), 2, 15000);
        QCOMPARE(_fx->count(stored), QStringLiteral("1"));

        // A new comment after that is a comment of its own.
        input->setText(text);
        // The text is the same as before on purpose: only a new id can make this a second row, so
        // the count of 2 shows that the id was not kept after the successful send.
        QTest::mouseClick(detail->findChild<QPushButton *>(QStringLiteral("moodDetailSend")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isSending() && input->text().isEmpty(), 15000);
        QCOMPARE(_fx->count(stored), QStringLiteral("2"));
        detail->reject();
        AppTheme::instance().setColors(std::nullopt);
    }

    // With every read failing, each view says "Failed to load" where it shows the moods, and the
    // member panel's "All", the view modes, the month navigation and Record stay usable. Once the
    // backend answers, a step of the month reads the moods again, and the page shown again reads
    // the members again.
    void controlsStayUsableWhileReadsFail_data() { addScreenshotVariantRows(); }
    void controlsStayUsableWhileReadsFail() {
        const ScreenshotVariant variant;
        // Set before the page is built, so that its very first reads fail. The sign-in has already
        // happened in init and is not affected.
        QCOMPARE(_fx->backend->failEveryAnswer(), 204);
        // A failed check leaves the function at once. The guard then makes the backend answer
        // again, so that the tests after this one do not fail along with it.
        auto answerAgain = qScopeGuard([&] { _fx->backend->answerAgain(); });
        // Looks a control up by its object name and asks that it exists, is visible and is
        // enabled. The loops pass the name on as the failure message, which tells which control
        // was lost.
        const auto usable = [&](const char *name) {
            auto *control = _page->findChild<QWidget *>(QString::fromLatin1(name));
            return control && control->isVisible() && control->isEnabled();
        };
        openPage();
        QTRY_VERIFY_WITH_TIMEOUT(failureShownIn(_page->timeline()), 15000);
        QVERIFY(_page->timeline()->calendar()->isVisible());
        for (const char *name : {"moodAllMembers", "moodRecordButton"}) QVERIFY2(usable(name), name);
        screenshot(_window.get(), QStringLiteral("mood_timeline_failed_") + variant.suffix());

        // One member's views (the member list could not be read, so the member is chosen as a
        // member kept from before would be).
        _container->set(selectedMoodUserIdProvider, std::optional<QString>(demo::kAliceInSato));
        QTRY_VERIFY_WITH_TIMEOUT(failureShownIn(_page->personalCalendar()), 15000);
        for (const char *name : {"moodPreviousMonth", "moodNextMonth", "moodThisMonth", "moodMonthLabel",
                                 "moodListMode", "moodCalendarMode", "moodAllMembers", "moodRecordButton"})
            QVERIFY2(usable(name), name);
        screenshot(_window.get(), QStringLiteral("mood_personal_failed_") + variant.suffix());
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("moodListMode")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(failureShownIn(_page->listView()), 15000);

        answerAgain.dismiss();
        _fx->backend->answerAgain();
        // One month back and one forward ends on the month shown before, but each step asks for
        // moods again. That is how the page recovers without being rebuilt.
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("moodPreviousMonth")), Qt::LeftButton);
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("moodNextMonth")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!failureShownIn(_page->listView()), 15000);
        // The container outlives the window, and with it the chosen member. Without clearing the
        // choice the new page would open on that member's view and not on the timeline.
        _container->set(selectedMoodUserIdProvider, std::optional<QString>());
        _window.reset();
        openPage();
        QVERIFY(timelineLoaded());
        QVERIFY(!failureShownIn(_page->timeline()));
    }

    void screenshots() {
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            // Colours and container are renewed before the page is built, so each theme starts
            // with no member chosen and no moods read. The window of the round before is already
            // gone by then; its widgets work on the container and must not outlive it.
            _container = std::make_unique<ProviderContainer>();
            openPage();
            QVERIFY(timelineLoaded());
            QTest::qWait(300); // the remaining pictures and paints settle before the screenshot
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            screenshot(_window.get(), QStringLiteral("mood_timeline_") + theme);
            _page->selectMember(kAlice);
            QTRY_VERIFY_WITH_TIMEOUT(!_page->personalCalendar()->dayMoods().isEmpty(), 15000);
            QTest::qWait(200); // the month's paints settle before the screenshot
            screenshot(_window.get(), QStringLiteral("mood_personal_month_") + theme);
            _container->set(moodViewModeProvider, MoodViewMode::list);
            QTRY_VERIFY(!_page->listView()->shownMoods().isEmpty());
            QTest::qWait(200); // the list's paints settle before the screenshot
            screenshot(_window.get(), QStringLiteral("mood_list_") + theme);
            _container->set(moodViewModeProvider, MoodViewMode::personalCalendar);

            const auto withPictures = _page->timeline()->source()->moodById(kAliceMoodWithPictures);
            QVERIFY(withPictures);
            auto *detail = showMoodDetailDialog(*_container, _window.get(), *withPictures);
            QTRY_VERIFY_WITH_TIMEOUT(detail->findChildren<QWidget *>(QStringLiteral("moodDetailComment")).size() == 3, 15000);
            QTest::qWait(1500); // the pictures
            screenshot(_window.get(), QStringLiteral("mood_detail_") + theme);
            detail->reject();
            // The closed dialog must be gone from the screen before the form opens, or it could
            // still show in the form's picture.
            QTRY_VERIFY(!shown<MoodDetailDialog>());

            auto *form = showMoodFormDialog(*_container, _window.get(), *withPictures);
            QTest::qWait(1500); // the form's pictures come in before the screenshot
            screenshot(_window.get(), QStringLiteral("mood_form_") + theme);
            form->reject();
            QTRY_VERIFY(!shown<MoodFormDialog>());
            _container->set(selectedMoodUserIdProvider, std::optional<QString>());
            _window.reset();
        }
        AppTheme::instance().setColors(std::nullopt);

        // Changing the language is an asynchronous task. waitFor runs it to its end, so the page
        // built below finds the Arabic texts from the start.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        _container = std::make_unique<ProviderContainer>();
        openPage();
        QVERIFY(timelineLoaded());
        QTest::qWait(300); // the remaining pictures and paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("mood_timeline_arabic"));
        _container->set(selectedMoodUserIdProvider, std::optional<QString>(kAlice));
        _container->set(moodViewModeProvider, MoodViewMode::list);
        QTRY_VERIFY(!_page->listView()->shownMoods().isEmpty());
        QTest::qWait(200); // the list's paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("mood_list_arabic"));
        // View mode, member and language go back to their usual values, and the window is dropped
        // before the language changes. The language setting belongs to the whole process, and
        // other tests compare English wording.
        _container->set(moodViewModeProvider, MoodViewMode::personalCalendar);
        _container->set(selectedMoodUserIdProvider, std::optional<QString>());
        _window.reset();
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

// Widgets need a QApplication, which this macro creates; the guiless variant would provide only a
// core application. The moc file is included below because the class with Q_OBJECT is declared in
// a source file and not in a header.
QTEST_MAIN(MoodPageTest)
#include "mood_page_test.moc"
