// The calendar page against the stand-in, driven headless: its shape at each width, the demo month
// on show and the selected day's cards, month and week navigation, the add requests, the colour
// filter, the settings and holiday settings dialogs (the close button waits for the reload; other
// ways of closing reload too), deleting with its snack bars, the drawing rules, and screenshots.

#include "common/page_test_fixture.h"
#include "common/screenshot.h"
#include "common/screenshot_variants.h"
#include "calendar_page/calendar_page_fixture.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "state/calendar/calendar_state.h"
#include "state/calendar/desktop_appointment_data_source.h"
#include "ui/page/desktop_calendar_page.h"
#include "ui/widget/calendar/event_detail_dialog.h"
#include "ui/widget/calendar/event_form_dialog.h"
#include "ui/widget/calendar/manage_labels_dialog.h"
#include "ui/widget/calendar/calendar_filter_panel.h"
#include "ui/widget/calendar/calendar_page_event_list.h"
#include "ui/widget/calendar/calendar_page_painters.h"
#include "ui/widget/calendar/calendar_page_panels.h"
#include "ui/widget/calendar/calendar_page_view_source.h"
#include "ui/widget/calendar/calendar_settings_dialog.h"
#include "ui/widget/calendar/holiday_settings_dialog.h"
#include "ui/components/empty_view.h"
#include "ui/components/error_view.h"
#include "ui/components/page_failure_cover.h"
#include "ui/components/ui_kit.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view.h"
#include "widgets/snack_bar.h"
#include "widgets/virtual_list.h"
#include "foundation/core/app_clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;
using namespace kivelo::test;
using namespace kivelo::test::calendar_page;

Q_DECLARE_METATYPE(std::optional<QTime>)

namespace {

template<typename T>
T *visible(const QString &objectName) {
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && (objectName.isEmpty() || t->objectName() == objectName)) {
            return t;
        }
    }
    return nullptr;
}

QStringList subjects(CalendarView *view) {
    QStringList out;
    for (const CalendarAppointment &a : view->appointments()) out.append(a.subject);
    return out;
}

std::optional<Event> shownEvent(CalendarView *view, const QString &id) {
    for (const CalendarAppointment &a : view->appointments()) {
        if (a.id == id) return CalendarPageViewSource::eventIn(a);
    }
    return std::nullopt;
}

bool shows(CalendarView *view, const QString &id) { return shownEvent(view, id).has_value(); }

// Every read of a month answers as a statement past the backend's time limit does (500, code
// 57014): the range function is swapped for one raising that error, and the stored rows'
// read meets a policy raising it. `restoreMonthReads` puts everything back.
const QString kRangeFunctions = QStringLiteral("array['get_recurring_events_v5']");
const QString kRangeSignature = QStringLiteral("(uuid, timestamptz, timestamptz, uuid, integer)");

QString cancelMonthReads() {
    return QStringLiteral(
               "create or replace function public.test_statement_cancelled() returns boolean language plpgsql as "
               "$f$ begin raise exception 'canceling statement due to statement timeout' using errcode = '57014'; end $f$;"
               "grant execute on function public.test_statement_cancelled() to authenticated;"
               "create policy events_test_cancelled on public.events as restrictive for select to authenticated "
               "using (public.test_statement_cancelled());"
               "do $$ declare f text; begin foreach f in array %1 loop "
               "if to_regprocedure('public.' || f || '%2') is not null then "
               "execute format('alter function public.%I%2 rename to %I', f, f || '_kept'); "
               "execute format('create function public.%I(input_group_id uuid, input_start_date timestamptz, "
               "input_end_date timestamptz, input_user_id uuid, input_timezone_offset integer) returns jsonb "
               "language plpgsql as $g$ begin perform public.test_statement_cancelled(); return null; end $g$', f); "
               "execute format('grant execute on function public.%I%2 to authenticated', f); "
               "end if; end loop; end $$;")
        .arg(kRangeFunctions, kRangeSignature);
}

// Every expanding read of a month answers only after `seconds`: the range function is
// wrapped in one that sleeps first. `restoreMonthReads` puts it back.
QString slowMonthReads(double seconds) {
    return QStringLiteral(
               "do $$ declare f text; begin foreach f in array %1 loop "
               "if to_regprocedure('public.' || f || '%2') is not null then "
               "execute format('alter function public.%I%2 rename to %I', f, f || '_kept'); "
               "execute format('create function public.%I(input_group_id uuid, input_start_date timestamptz, "
               "input_end_date timestamptz, input_user_id uuid, input_timezone_offset integer) returns json "
               "language plpgsql security definer set search_path = '''' as $g$ begin perform pg_sleep(%3); "
               "return public.%I(input_group_id, input_start_date, input_end_date, input_user_id, "
               "input_timezone_offset); end $g$', f, f || '_kept'); "
               "execute format('grant execute on function public.%I%2 to authenticated', f); "
               "end if; end loop; end $$;")
        .arg(kRangeFunctions, kRangeSignature)
        .arg(seconds);
}

QString restoreMonthReads() {
    return QStringLiteral(
               "drop policy if exists events_test_cancelled on public.events;"
               "do $$ declare f text; begin foreach f in array %1 loop "
               "if to_regprocedure('public.' || f || '_kept%2') is not null then "
               "execute format('drop function if exists public.%I%2', f); "
               "execute format('alter function public.%I%2 rename to %I', f || '_kept', f); "
               "end if; end loop; end $$;"
               "drop function if exists public.test_statement_cancelled();")
        .arg(kRangeFunctions, kRangeSignature);
}

Event makeEvent(const QString &color, bool holiday) {
    Event::Fields f;
    f.id = QStringLiteral("e");
    f.title = QStringLiteral("x");
    f.startDatetime = Timestamp::local(2026, 5, 2);
    f.endDatetime = Timestamp::local(2026, 5, 3);
    f.allDay = true;
    f.color = color;
    f.isHoliday = holiday;
    f.groupId = kSatoGroup;
    f.createdUserId = kAliceMember;
    f.createdAt = Timestamp::nowUtc();
    f.updatedAt = Timestamp::nowUtc();
    return Event(f);
}

} // namespace

class CalendarPageTest : public QObject, PageTestFixture<CalendarPageFixture, DesktopCalendarPage> {
    Q_OBJECT

    void openPage(int width = 1100) {
        buildPage(QSize(width, 760));
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        QTRY_VERIFY(_container->notifier(desktopCalendarPageProvider).settingsLoaded());
        QTRY_VERIFY_WITH_TIMEOUT(shows(_page->calendarView(), kDentist) && !_page->calendarView()->isLoading(), 10000);
    }

    void tapDay(const QDate &date) {
        CalendarView *view = _page->calendarView();
        const QRect cell = view->cellRect(date);
        QVERIFY(!cell.isEmpty());
        // The lower part of the cell: under its appointments.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(cell.center().x(), cell.bottom() - 3));
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        qRegisterMetaType<std::optional<QTime>>();
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
    }

    void init() {
        _fx->restoreSeed();
        signInFresh();
    }

    void cleanup() {
        _fx->sql(QStringLiteral("grant update on public.events to authenticated"));
        _fx->sql(restoreMonthReads());
        tearDownPage();
    }

    // A month whose reads all end in the backend's statement time limit: the page shows its
    // failure with the backend's message instead of an empty month, and the month when shown again.
    void statementTimeLimitShowsTheFailure() {
        _fx->sql(cancelMonthReads());
        buildPage(QSize(1100, 760));
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        auto *cover = _page->findChild<PageFailureCover *>();
        QVERIFY(cover);
        QTRY_VERIFY_WITH_TIMEOUT(cover->isCovering(), 10000);
        QVERIFY2(cover->errorView()->message().contains(QStringLiteral("statement timeout")),
                 qPrintable(cover->errorView()->message()));
        QVERIFY(!shows(_page->calendarView(), kDentist));

        // The page shown again reads the month again.
        _fx->sql(restoreMonthReads());
        _window.reset();
        _page = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        buildPage(QSize(1100, 760));
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        cover = _page->findChild<PageFailureCover *>();
        QTRY_VERIFY_WITH_TIMEOUT(!cover->isCovering() && shows(_page->calendarView(), kDentist), 10000);
    }

    // Month reads that take longer than the client waits: each read gives up, falls back to the
    // stored rows, and the months stepped through meanwhile, with reads out, still load and show
    // their one-off events.
    void slowMonthReadsFallBackToStoredRows() {
        _fx->sql(slowMonthReads(3));
        _fx->client->http().setTimeout(std::chrono::milliseconds(1500));
        openPage();
        // Fewer reads out at once than the client's connections to the backend: a read queued
        // behind them would time out before it is sent.
        _page->showNextMonth();
        QTest::qWait(300); // the next month's reads go out before the step back
        _page->showPreviousMonth();
        QTRY_VERIFY_WITH_TIMEOUT(!_page->calendarView()->isLoading() && shows(_page->calendarView(), kDentist), 30000);
        auto *cover = _page->findChild<PageFailureCover *>();
        QVERIFY(cover && !cover->isCovering());
        // The reads given up on still answer later: nothing of theirs may reach the page.
        QTest::qWait(3000);
        QVERIFY(shows(_page->calendarView(), kDentist));
    }

    // A busy month (its appointments built on a worker): the loading indicator ends only once all
    // of them are in the view, and a month stepped away from and back to still shows them all, at
    // once or, for a month too busy to hand over while the window waits, once put together on a
    // worker and laid out before the loading indicator ends.
    void busyMonth_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shownAtOnce");
        QTest::newRow("busy") << 2600 << true;
        QTest::newRow("busier") << 4500 << false;
    }

    void busyMonth() {
        QFETCH(int, count);
        QFETCH(bool, shownAtOnce);
        _fx->sql(QStringLiteral(
                     "set session_replication_role = replica;"
                     "insert into public.events (id, title, start_datetime, end_datetime, color, group_id, created_user_id) "
                     "select ('7e200000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, 'Busy ' || n, "
                     "(date_trunc('month', private.household_now()) + interval '8 days' + (n % 12) * interval '1 day' "
                     "+ interval '9 hours') at time zone 'Asia/Tokyo', "
                     "(date_trunc('month', private.household_now()) + interval '8 days' + (n % 12) * interval '1 day' "
                     "+ interval '10 hours') at time zone 'Asia/Tokyo', "
                     "'8BC34A', '%1', '%2' from generate_series(1, %3) n;")
                     .arg(kSatoGroup, kAliceMember)
                     .arg(count));
        const auto busy = [this] {
            const QList<CalendarAppointment> &all = _page->calendarView()->appointments();
            return std::count_if(all.begin(), all.end(),
                                 [](const CalendarAppointment &a) { return a.subject.startsWith(QStringLiteral("Busy ")); });
        };
        buildPage(QSize(1100, 760));
        // What the view holds at the moment each load counts as finished.
        QList<qsizetype> atFinish;
        auto *source = _page->findChild<CalendarPageViewSource *>();
        QVERIFY(source);
        connect(source, &CalendarViewSource::loadFinished, this, [&] { atFinish.append(busy()); });
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(shows(_page->calendarView(), kDentist) && !_page->calendarView()->isLoading(), 20000);
        QCOMPARE(busy(), count);
        // A month that busy is laid out on a worker after its load: the view shows the loading
        // indicator until then.
        if (shownAtOnce) QCOMPARE(atFinish, QList<qsizetype>{count});
        _page->showNextMonth();
        QTRY_VERIFY_WITH_TIMEOUT(!_page->calendarView()->isLoading(), 20000);
        _page->showPreviousMonth();
        if (shownAtOnce) QCOMPARE(busy(), count);
        QTRY_VERIFY_WITH_TIMEOUT(!_page->calendarView()->isLoading(), 20000);
        if (shownAtOnce) QCOMPARE(atFinish.last(), count);
        QCOMPARE(busy(), count);
        _fx->sql(QStringLiteral("delete from public.events where title like 'Busy %';"));
    }

    void cleanupTestCase() {
        if (_fx) _fx->restoreSeed();
    }

    // Under 700 px the page is narrow, up to 999 it has no side list, from 1000 the side list
    // is 250, 280 or 320 px wide.
    void layoutFollowsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("sideList");
        QTest::newRow("699") << 699 << int(DesktopCalendarPage::Layout::narrow) << 0;
        QTest::newRow("700") << 700 << int(DesktopCalendarPage::Layout::medium) << 0;
        QTest::newRow("999") << 999 << int(DesktopCalendarPage::Layout::medium) << 0;
        QTest::newRow("1000") << 1000 << int(DesktopCalendarPage::Layout::wide) << 250;
        QTest::newRow("1200") << 1200 << int(DesktopCalendarPage::Layout::wide) << 280;
        QTest::newRow("1400") << 1400 << int(DesktopCalendarPage::Layout::wide) << 320;
    }
    void layoutFollowsWidth() {
        QFETCH(int, width);
        QFETCH(int, layout);
        QFETCH(int, sideList);
        openPage(width);
        const bool narrow = layout == int(DesktopCalendarPage::Layout::narrow);
        QCOMPARE(int(_page->currentLayout()), layout);
        QCOMPARE(_page->findChild<QWidget *>(QStringLiteral("calendarCompactViewSelector"))->isVisible(), narrow);
        QCOMPARE(_page->findChild<QWidget *>(QStringLiteral("calendarViewChips"))->isVisible(), !narrow);
        QCOMPARE(_page->findChild<QWidget *>(QStringLiteral("calendarFilterButton"))->isVisible(), narrow);
        QCOMPARE(_page->findChild<QWidget *>(QStringLiteral("calendarEventListButton"))->isVisible(), narrow);
        QCOMPARE(_page->findChild<QWidget *>(QStringLiteral("calendarFilterStrip"))->isVisible(), !narrow);
        QCOMPARE(_page->findChild<QWidget *>(QStringLiteral("calendarEventStrip"))->isVisible(), sideList > 0);
        QCOMPARE(_page->eventList()->isVisible(), sideList > 0);
        if (sideList > 0) QCOMPARE(_page->eventList()->width(), sideList);
        const Timestamp month = _container->read(displayedMonthProvider);
        QCOMPARE(_page->titleText(), UiKit::formatDate(month, narrow ? QStringLiteral("yM") : QStringLiteral("yMMMM")));
        // The add button stays inside the calendar's lower corner.
        const QRect add = _page->addButton()->geometry();
        const int inset = narrow ? 16 : 24;
        QCOMPARE(_page->addButton()->parentWidget()->height() - add.bottom() - 1, inset);
    }

    // The demo month is on show; tapping a day lists its events, a card opens its event with what
    // the backend holds for it, and a holiday's card opens nothing.
    void dayListAndOpening() {
        _fx->addHoliday(QStringLiteral("JP"), 4, QStringLiteral("Test holiday"));
        openPage(1200);
        const Event dentist = *shownEvent(_page->calendarView(), kDentist);
        const QDate day = dentist.startDatetime().toLocal().toDateTime().date();
        tapDay(day);
        QCOMPARE(_container->read(selectedDateProvider).toLocal().toDateTime().date(), day);
        CalendarPageEventList *list = _page->eventList();
        QTRY_VERIFY(list->list() && list->events().size() >= 1);
        QCOMPARE(list->dateText(), UiKit::formatDate(Timestamp::local(day.year(), day.month(), day.day()),
                                                     QStringLiteral("yMMMd")));
        QCOMPARE(list->showsTodayBadge(), day == AppClock::today());
        QList<Event> opened;
        connect(_page, &DesktopCalendarPage::eventOpenRequested, this, [&opened](const Event &e) { opened.append(e); });
        CalendarPageEventCard *dentistCard = nullptr;
        CalendarPageEventCard *holidayCard = nullptr;
        // The day's events may arrive in more than one step (the events, then the holidays).
        auto findCards = [&] {
            dentistCard = holidayCard = nullptr;
            if (!list->list()) return false;
            for (QWidget *row : list->list()->rows()) {
                auto *card = static_cast<CalendarPageEventCard *>(row);
                if (card->event()->id() == kDentist) dentistCard = card;
                if (card->event()->isHoliday()) holidayCard = card;
            }
            return dentistCard && holidayCard;
        };
        QTRY_VERIFY_WITH_TIMEOUT(findCards(), 10000);
        // All-day events first: the holiday leads.
        QCOMPARE(static_cast<CalendarPageEventCard *>(list->list()->rows().first()), holidayCard);
        QCOMPARE(holidayCard->timeText(), t().common().allDay());
        QRegularExpression range(QStringLiteral("^\\d{1,2}:\\d{2} - \\d{1,2}:\\d{2}$"));
        QVERIFY2(range.match(dentistCard->timeText()).hasMatch(), qPrintable(dentistCard->timeText()));
        QCOMPARE(dentistCard->titleLines(), QStringList{QStringLiteral("Dentist")});

        QTest::mouseClick(holidayCard, Qt::LeftButton);
        QTest::qWait(50); // nothing may follow: nothing opens within this time
        QCOMPARE(opened.count(), 0);
        QTest::mouseClick(dentistCard, Qt::LeftButton);
        QTRY_COMPARE(opened.count(), 1);
        const Event loaded = opened.first();
        QCOMPARE(loaded.id(), kDentist);
        QCOMPARE(loaded.location().value_or(QString()), QStringLiteral("Sakura Dental Clinic"));
        QCOMPARE(loaded.description().value_or(QString()), QStringLiteral("Check-up for Hana"));

        // A tap on the holiday in the calendar selects its day and opens nothing either.
        const QRect block = _page->calendarView()->appointmentRect(QStringLiteral("%1JP-%2").arg(
            kTestHolidayPrefix, day.toString(Qt::ISODate)));
        if (!block.isEmpty()) {
            QTest::mouseClick(_page->calendarView(), Qt::LeftButton, {}, block.center());
            QTest::qWait(50); // nothing may follow: nothing opens within this time
            QCOMPARE(opened.count(), 1);
        }
    }

    // Next and previous move one calendar month from the displayed month, whatever the view; the
    // selected day stays.
    void monthNavigation() {
        openPage();
        const QDate today = AppClock::today();
        const QDate selected = _container->read(selectedDateProvider).toLocal().toDateTime().date();
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("calendarNextMonth")), Qt::LeftButton);
        const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
        QCOMPARE(_page->controller()->displayDate(), next);
        QTRY_COMPARE(_page->titleText(), UiKit::formatDate(Timestamp::local(next.year(), next.month(), 1),
                                                           QStringLiteral("yMMMM")));
        QCOMPARE(_container->read(selectedDateProvider).toLocal().toDateTime().date(), selected);
        QTRY_VERIFY(!shows(_page->calendarView(), kDentist));
        _page->showPreviousMonth();
        _page->showPreviousMonth();
        QCOMPARE(_page->controller()->displayDate(), QDate(today.year(), today.month(), 1).addMonths(-1));

        // The count starts from the displayed month, also when it was set from elsewhere.
        _container->set(displayedMonthProvider, Timestamp::local(2027, 2, 14));
        _page->showNextMonth();
        QCOMPARE(_page->controller()->displayDate(), QDate(2027, 3, 1));
        _container->set(displayedMonthProvider, Timestamp::local(2027, 3, 20));
        _page->showNextMonth();
        QCOMPARE(_page->controller()->displayDate(), QDate(2027, 4, 1));
        QCOMPARE(_container->read(selectedDateProvider).toLocal().toDateTime().date(), selected);

        _page->showToday();
        QCOMPARE(_page->controller()->displayDate(), today);
        QCOMPARE(_page->controller()->selectedDate(), today);
    }

    // In every view next and previous move one calendar month from the displayed month, and the
    // calendar shows the period holding that month's first day. A week reports the month of its
    // middle day, so the week holding the first of a month that begins late in the week is titled
    // with the month before; one more step in the same direction then shows that same week under
    // the month it was moved to, and the step after that moves on.
    void navigationStepsByMonth_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("mondayFirst");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("presses"); // N next, P previous
        QTest::addColumn<QList<QDate>>("shownDates");
        QTest::addColumn<QList<int>>("titleMonths");
        QTest::newRow("week, 1 April and 1 May 2027 late in the week")
            << int(CalendarViewKind::week) << false << QDate(2027, 3, 1) << u"NNNNNPP"_s
            << QList<QDate>{{2027, 4, 1}, {2027, 4, 1}, {2027, 5, 1}, {2027, 5, 1}, {2027, 6, 1}, {2027, 5, 1}, {2027, 3, 1}}
            << QList<int>{3, 4, 4, 5, 6, 4, 3};
        QTest::newRow("week from Monday, across the year end")
            << int(CalendarViewKind::week) << true << QDate(2026, 12, 1) << u"NNNPP"_s
            << QList<QDate>{{2027, 1, 1}, {2027, 1, 1}, {2027, 2, 1}, {2027, 1, 1}, {2026, 11, 1}}
            << QList<int>{12, 1, 2, 12, 10};
        QTest::newRow("work week, 1 May 2027") << int(CalendarViewKind::workWeek) << false << QDate(2027, 4, 10)
                                               << u"NNN"_s << QList<QDate>{{2027, 5, 1}, {2027, 5, 1}, {2027, 6, 1}}
                                               << QList<int>{4, 5, 6};
        QTest::newRow("month, whatever the weekday") << int(CalendarViewKind::month) << false << QDate(2027, 3, 1)
                                                     << u"NNP"_s << QList<QDate>{{2027, 4, 1}, {2027, 5, 1}, {2027, 4, 1}}
                                                     << QList<int>{4, 5, 4};
    }
    void navigationStepsByMonth() {
        QFETCH(int, view);
        QFETCH(bool, mondayFirst);
        QFETCH(QDate, start);
        QFETCH(QString, presses);
        QFETCH(QList<QDate>, shownDates);
        QFETCH(QList<int>, titleMonths);
        openPage();
        QCoro::waitFor(_container->notifier(desktopCalendarPageProvider).setCalendarStartMonday(mondayFirst));
        _page->chooseView(CalendarViewKind(view));
        _container->set(displayedMonthProvider, Timestamp::local(start.year(), start.month(), start.day()));
        _page->controller()->setDisplayDate(start);
        QCoreApplication::processEvents(); // the middle day's month arrives after the change, as a queued call
        const auto displayedMonth = [this] {
            return _container->read(displayedMonthProvider).toLocal().toDateTime().date().month();
        };
        QCOMPARE(displayedMonth(), start.month());
        auto *next = _page->findChild<QAbstractButton *>(u"calendarNextMonth"_s);
        auto *previous = _page->findChild<QAbstractButton *>(u"calendarPreviousMonth"_s);
        for (int i = 0; i < presses.size(); ++i) {
            QTest::mouseClick(presses.at(i) == u'N' ? next : previous, Qt::LeftButton);
            QCoreApplication::processEvents();
            const QString step = u"press %1"_s.arg(i + 1);
            QVERIFY2(_page->controller()->displayDate() == shownDates.at(i), qPrintable(step));
            QVERIFY2(displayedMonth() == titleMonths.at(i), qPrintable(step));
            const QDate month = _container->read(displayedMonthProvider).toLocal().toDateTime().date();
            QVERIFY2(_page->titleText() == UiKit::formatDate(Timestamp::local(month.year(), month.month(), 1), u"yMMMM"_s),
                     qPrintable(step + u": "_s + _page->titleText()));
        }
        QCoro::waitFor(_container->notifier(desktopCalendarPageProvider).setCalendarStartMonday(false));
    }

    // A card's times follow the process's default formatting locale, not the language chosen
    // since: in Arabic chosen over an English start they keep their Latin digits.
    void cardTimesFollowTheDefaultLocale_data() {
        QTest::addColumn<QString>("defaultLocale");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en start, ar chosen") << u"en_US"_s << int(AppLocale::ar) << u"09:05 - 10:30"_s;
        QTest::newRow("ja start, ar chosen") << u"ja_JP"_s << int(AppLocale::ar) << u"9:05 - 10:30"_s;
        QTest::newRow("ar start, en chosen") << u"ar_EG"_s << int(AppLocale::en) << u"٠٩:٠٥ - ١٠:٣٠"_s;
    }
    void cardTimesFollowTheDefaultLocale() {
        QFETCH(QString, defaultLocale);
        QFETCH(int, chosen);
        QFETCH(QString, expected);
        const QLocale before;
        QLocale::setDefault(QLocale(defaultLocale));
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale(chosen)));
        Event::Fields f = makeEvent(u"#2196F3"_s, false).fields();
        f.allDay = false;
        f.startDatetime = Timestamp::local(2026, 5, 2, 9, 5);
        f.endDatetime = Timestamp::local(2026, 5, 2, 10, 30);
        CalendarPageEventCard card;
        card.setEvent(Event(f));
        const QString shown = card.timeText();
        QLocale::setDefault(before);
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
        QCOMPARE(shown, expected);
    }

    // The header keeps its controls inside its width as the open side panels narrow it: the month
    // title is cut with an ellipsis first; where the controls do not fit beside its shortest form
    // the chips give way to the compact selector, and then the today button to its icon. Every
    // button keeps its text whole and nothing is pushed past the header's end.
    // Whatever the width, every control stays inside the header with one view selector; the month
    // title is shown whole wherever the compact controls leave it room, the chips and the labelled
    // today button giving way first (-1: either form may be shown at that width).
    void headerKeepsItsControlsInside_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("filterOpen");
        QTest::addColumn<int>("chips");
        QTest::addColumn<int>("todayLabel");
        QTest::newRow("1400") << 1400 << false << 1 << 1;
        QTest::newRow("700") << 700 << false << 1 << 1;
        for (const int width : {1400, 1200, 1160, 1127, 1000, 999, 880, 800, 760, 720, 700}) {
            QTest::addRow("%d, filter open", width) << width << true << -1 << -1;
        }
    }
    void headerKeepsItsControlsInside() {
        QFETCH(int, width);
        QFETCH(bool, filterOpen);
        QFETCH(int, chips);
        QFETCH(int, todayLabel);
        openPage(width);
        _page->setFilterPanelOpen(filterOpen);
        auto *header = _page->findChild<QWidget *>(QStringLiteral("calendarHeader"));
        QTRY_VERIFY(header->width() < width);
        QCoreApplication::processEvents();
        auto *title = _page->findChild<QLabel *>(QStringLiteral("calendarMonthTitle"));
        QVERIFY(title->width() >= 40);
        int shownSelectors = 0;
        for (QWidget *w : header->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(header) || w->parentWidget() == nullptr) continue;
            const QRect box(w->mapTo(header, QPoint(0, 0)), w->size());
            QVERIFY2(box.right() < header->width(), qPrintable(w->objectName()));
            if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()) {
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
            }
            if (w->objectName() == QStringLiteral("calendarViewChips") ||
                w->objectName() == QStringLiteral("calendarCompactViewSelector")) {
                ++shownSelectors;
            }
        }
        QCOMPARE(shownSelectors, 1);
        const bool chipsShown = _page->findChild<QWidget *>(QStringLiteral("calendarViewChips"))->isVisibleTo(header);
        const bool todayShown = _page->findChild<QWidget *>(QStringLiteral("calendarTodayButton"))->isVisibleTo(header);
        if (chips >= 0) QCOMPARE(chipsShown, chips == 1);
        if (todayLabel >= 0) QCOMPARE(todayShown, todayLabel == 1);
        // Controls give way before the title is cut: a cut title comes with both compact forms.
        const bool titleWhole = title->contentsRect().width() >= title->fontMetrics().horizontalAdvance(title->text());
        if (!titleWhole) QVERIFY2(!chipsShown && !todayShown, qPrintable(title->text()));
        if (width >= 1200) QVERIFY2(titleWhole, qPrintable(title->text()));
    }

    // The header narrowed by the open filter panel, light, dark and in Arabic.
    void narrowedHeaderLooks_data() { addScreenshotVariantRows(); }
    void narrowedHeaderLooks() {
        const ScreenshotVariant variant;
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        for (const int width : {1000, 760}) {
            _container = std::make_unique<ProviderContainer>();
            openPage(width);
            _page->setFilterPanelOpen(true);
            QTest::qWait(100); // the page's paints settle before the screenshot
            screenshot(_window.get(), u"calendar_header_filter_open_%1_%2"_s.arg(width).arg(variant.suffix()));
            _window.reset();
        }
        AppTheme::instance().setColors(std::nullopt);
    }

    // The add button and the empty day's button ask for a new event at the selected moment.
    void addRequests() {
        openPage();
        QSignalSpy create(_page, &DesktopCalendarPage::eventCreateRequested);
        const QDate empty = AppClock::today().addMonths(7);
        const Timestamp moment = Timestamp::local(empty.year(), empty.month(), empty.day(), 14, 35);
        _container->set(selectedDateProvider, moment);
        QTRY_VERIFY(_page->eventList()->emptyView());
        QCOMPARE(_page->eventList()->emptyView()->message(), t().calendar().noEvents());
        QTest::mouseClick(_page->eventList()->emptyView()->button(), Qt::LeftButton);
        QCOMPARE(create.count(), 1);
        QCOMPARE(create.at(0).at(0).value<Timestamp>(), moment);
        QTest::mouseClick(_page->addButton(), Qt::LeftButton);
        QCOMPARE(create.count(), 2);
        QCOMPARE(create.at(1).at(0).value<Timestamp>(), moment);

        QSignalSpy labels(_page, &DesktopCalendarPage::labelManagerRequested);
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("calendarLabelsButton")), Qt::LeftButton);
        QCOMPARE(labels.count(), 1);
    }

    // Wired as in the running client, the requests open the event dialogs over the window.
    void requestsOpenTheEventDialogs() {
        openPage();
        _page->openEventDialogsOnRequest();
        QTest::mouseClick(_page->addButton(), Qt::LeftButton);
        QTRY_VERIFY(_window->findChild<EventFormDialog *>());
        QVERIFY(!_window->findChild<EventFormDialog *>()->isEditing());
        _window->findChild<EventFormDialog *>()->reject();
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("calendarLabelsButton")), Qt::LeftButton);
        QTRY_VERIFY(_window->findChild<ManageLabelsDialog *>());
        _window->findChild<ManageLabelsDialog *>()->reject();
        const Event dentist = *shownEvent(_page->calendarView(), kDentist);
        emit _page->eventOpenRequested(dentist);
        QTRY_VERIFY(_window->findChild<EventDetailDialog *>());
    }

    // The today badge is filled with the highlight colour inside rounded corners: its corners
    // show what lies under it.
    void todayBadgeHasRoundCorners() {
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        CalendarPageEventList list;
        list.resize(280, 400);
        list.setDay(AppClock::today(), {});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *badge = list.findChild<QLabel *>(u"calendarEventListToday"_s);
        QVERIFY(badge && badge->isVisible());
        const QImage shot = list.grab(badge->geometry()).toImage();
        const QColor under = AppTheme::colors().secondaryBackground();
        const QColor centre = shot.pixelColor(shot.width() / 2, 1);
        const QColor corner = shot.pixelColor(0, 0);
        AppTheme::instance().setColors(std::nullopt);
        QVERIFY2(centre.lightness() < under.lightness() - 60, qPrintable(centre.name()));
        QCOMPARE(corner.rgb(), under.rgb());
    }

    // A saved add or edit is followed by the page's own reload of the shown range, after the form
    // has closed (the form reloaded before it closed); a form closed without saving reloads nothing.
    void savedFormsRefreshThePage() {
        openPage();
        _page->openEventDialogsOnRequest();
        DesktopAppointmentDataSource *events = _container->read(appointmentDataSourceProvider).get();
        int reloadsAfterClose = 0;
        bool formClosed = false;
        connect(events, &DesktopAppointmentDataSource::changed, this, [&] {
            if (formClosed) ++reloadsAfterClose;
        });
        const auto openedForm = [this, &formClosed]() -> EventFormDialog * {
            EventFormDialog *form = nullptr;
            if (!QTest::qWaitFor([&] { return (form = visible<EventFormDialog>(QString())) && form->isInitialised(); },
                                 10000)) {
                return nullptr;
            }
            formClosed = false;
            connect(form, &QDialog::finished, this, [&formClosed] { formClosed = true; });
            return form;
        };

        // Closed without saving.
        QTest::mouseClick(_page->addButton(), Qt::LeftButton);
        EventFormDialog *form = openedForm();
        QVERIFY(form);
        form->reject();
        QTRY_VERIFY(formClosed);
        QTest::qWait(300); // nothing may follow: no reload within this time
        QCOMPARE(reloadsAfterClose, 0);

        // A saved new event.
        QTest::mouseClick(_page->addButton(), Qt::LeftButton);
        form = openedForm();
        QVERIFY(form);
        QTest::keyClicks(form->findChild<QLineEdit *>(u"eventTitleField"_s), u"Piano lesson"_s);
        QTest::mouseClick(form->findChild<QAbstractButton *>(u"eventFormSave"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(formClosed, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(reloadsAfterClose >= 1, 10000);

        // A saved edit begun in the detail.
        reloadsAfterClose = 0;
        emit _page->eventOpenRequested(*shownEvent(_page->calendarView(), kDentist));
        EventDetailDialog *detail = nullptr;
        QTRY_VERIFY((detail = visible<EventDetailDialog>(QString())));
        QTest::mouseClick(detail->findChild<QAbstractButton *>(u"eventDetailEdit"_s), Qt::LeftButton);
        form = openedForm();
        QVERIFY(form);
        QVERIFY(form->isEditing());
        QTest::mouseClick(form->findChild<QAbstractButton *>(u"eventFormSave"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(formClosed, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(reloadsAfterClose >= 1, 10000);
        _fx->sql(u"delete from public.events where title = 'Piano lesson';"_s);
    }

    // A chip switched off hides its colour code's events (written in any form) at once; the
    // clear button shows them again and also drops a hidden code whose label is gone.
    void filterByLabel() {
        openPage();
        QVERIFY(!_page->filterPanel()->isVisible());
        QTest::mouseClick(_page->findChild<QWidget *>(QStringLiteral("calendarFilterStrip")), Qt::LeftButton);
        QVERIFY(_page->filterPanel()->isVisible());
        CalendarFilterPanel *panel = _page->filterPanel();
        QTRY_COMPARE(panel->chips().size(), 4);
        for (CalendarFilterChip *chip : panel->chips()) QVERIFY(chip->isChecked());
        QVERIFY(!panel->clearButton()->isVisible());
        CalendarFilterChip *work = nullptr;
        for (CalendarFilterChip *chip : panel->chips()) {
            if (chip->text() == QStringLiteral("Work")) work = chip;
        }
        QVERIFY(work);
        QTest::mouseClick(work, Qt::LeftButton);
        // "#E53935" and "e53935" are the same code.
        QTRY_VERIFY(!shows(_page->calendarView(), kDentist));
        QVERIFY(!shows(_page->calendarView(), kTeamOffsite));
        QTRY_VERIFY(panel->clearButton()->isVisible());
        QTRY_COMPARE(panel->chips().size(), 4);
        for (CalendarFilterChip *chip : panel->chips()) QCOMPARE(chip->isChecked(), chip->text() != QStringLiteral("Work"));
        QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
        QTRY_VERIFY(shows(_page->calendarView(), kDentist));
        QTRY_VERIFY(!panel->clearButton()->isVisible());

        _container->notifier(desktopCalendarPageProvider).toggleColorFilter(QStringLiteral("123456"));
        QTRY_VERIFY(panel->clearButton()->isVisible());
        QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
        QTRY_VERIFY(_container->read(desktopCalendarPageProvider).colorFilters.isEmpty());
    }

    void holidaySummary_data() {
        QTest::addColumn<QList<HolidayLanguageType>>("countries");
        QTest::addColumn<QString>("text");
        using H = HolidayLanguageType;
        QTest::newRow("none") << QList<H>{} << QStringLiteral("Hidden");
        QTest::newRow("one") << QList<H>{H::unitedStates} << QStringLiteral("United States");
        QTest::newRow("in chosen order") << QList<H>{H::germany, H::japan} << QStringLiteral("Germany, Japan");
        QTest::newRow("three") << QList<H>{H::japan, H::france, H::italy} << QStringLiteral("Japan, France, Italy");
        QTest::newRow("four") << QList<H>{H::japan, H::france, H::italy, H::china}
                              << QStringLiteral("4 countries selected");
    }
    void holidaySummary() {
        QFETCH(QList<HolidayLanguageType>, countries);
        QFETCH(QString, text);
        QCOMPARE(kivelo::holidaySummary(countries), text);
        if (countries.isEmpty()) QCOMPARE(kivelo::holidaySummary(std::nullopt), text);
    }

    // The holiday dialog: Show and Hide, the boxes in chosen order; its close button waits for the
    // reload, after which the calendar shows the chosen countries' holidays.
    void holidaySettingsShowTheChosenCountries() {
        _fx->addHoliday(QStringLiteral("US"), 10, QStringLiteral("Test US holiday"));
        _fx->addHoliday(QStringLiteral("DE"), 11, QStringLiteral("Test German holiday"));
        openPage();
        QVERIFY(!subjects(_page->calendarView()).contains(QStringLiteral("Test US holiday")));
        auto *settings = qobject_cast<CalendarSettingsDialog *>(_page->openSettings());
        QVERIFY(settings);
        QCOMPARE(settings->holidayLinkText(), QStringLiteral("Japan"));
        QSignalSpy opened(settings, &CalendarSettingsDialog::holidaySettingsOpened);
        QTest::mouseClick(settings->holidayLink(), Qt::LeftButton);
        QCOMPARE(opened.count(), 1);
        QPointer<HolidaySettingsDialog> holidays = qobject_cast<HolidaySettingsDialog *>(opened.first().first().value<QDialog *>());
        QVERIFY(holidays);
        QTRY_VERIFY(holidays->isVisible());
        QVERIFY(visible<CalendarSettingsDialog>(QString()) == nullptr);
        auto box = [&](HolidayLanguageType c) { return holidays->countryBoxes().at(allHolidayLanguageTypes().indexOf(c)); };
        QCOMPARE(holidays->countryBoxes().size(), 24);
        QVERIFY(holidays->showSegment()->isChosen());
        QVERIFY(box(HolidayLanguageType::japan)->isChecked());

        QTest::mouseClick(holidays->hideSegment(), Qt::LeftButton);
        QTRY_VERIFY(holidays->hideSegment()->isChosen());
        for (QCheckBox *b : holidays->countryBoxes()) QVERIFY(!b->isChecked());
        QTest::mouseClick(holidays->showSegment(), Qt::LeftButton);
        QTRY_VERIFY(_container->read(desktopCalendarPageProvider).holidayLanguages ==
                    std::optional<QList<HolidayLanguageType>>(QList{HolidayLanguageType::japan}));
        // Unchecking the last country switches to Hide.
        box(HolidayLanguageType::japan)->click();
        QTRY_VERIFY(holidays->hideSegment()->isChosen());
        box(HolidayLanguageType::germany)->click();
        box(HolidayLanguageType::unitedStates)->click();
        QTRY_VERIFY(_container->read(desktopCalendarPageProvider).holidayLanguages ==
                    std::optional<QList<HolidayLanguageType>>(
                        QList{HolidayLanguageType::germany, HolidayLanguageType::unitedStates}));
        QVERIFY(holidays->showSegment()->isChosen());

        QTest::mouseClick(holidays->closeButton(), Qt::LeftButton);
        // Open until the range has reloaded; then the chosen countries' holidays are there.
        QVERIFY(holidays && holidays->isVisible());
        QVERIFY(!holidays->closeButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!holidays || !holidays->isVisible(), 10000);
        const QStringList shown = subjects(_page->calendarView());
        QVERIFY2(shown.contains(QStringLiteral("Test US holiday")), qPrintable(shown.join(u',')));
        QVERIFY(shown.contains(QStringLiteral("Test German holiday")));
        QVERIFY(!shown.contains(QStringLiteral("元日")));
    }

    // The settings apply at once; closing by Escape reloads the range too (new holidays show).
    void settingsApplyAndReload() {
        openPage();
        auto *settings = qobject_cast<CalendarSettingsDialog *>(_page->openSettings());
        QTRY_VERIFY(settings->isVisible());
        QTest::mouseClick(settings->findChild<QAbstractButton *>(QStringLiteral("calendarWeekStartMonday")), Qt::LeftButton);
        QTRY_COMPARE(_page->calendarView()->settings().firstDayOfWeek, Qt::Monday);
        QCOMPARE(_page->calendarView()->visibleDates().first().dayOfWeek(), int(Qt::Monday));
        settings->findChild<QAbstractButton *>(QStringLiteral("calendarFontSize_10"))->click();
        settings->findChild<QAbstractButton *>(QStringLiteral("calendarTimedStyle_outline"))->click();
        settings->findChild<QAbstractButton *>(QStringLiteral("calendarShowMoreIndicator"))->click();
        QTRY_COMPARE(_container->read(desktopCalendarPageProvider).eventFontSize, 10.0);
        QVERIFY(_container->read(desktopCalendarPageProvider).timeLabelStyle == EventLabelStyle::outline);
        QVERIFY(!_page->calendarView()->settings().showMoreIndicator);
        QVERIFY(settings->findChild<CalendarOptionButton *>(QStringLiteral("calendarFontSize_10"))->isChosen());
        QVERIFY(!settings->findChild<CalendarOptionButton *>(QStringLiteral("calendarFontSize_9"))->isChosen());

        _fx->addHoliday(QStringLiteral("JP"), 12, QStringLiteral("Late holiday"));
        QTest::keyClick(settings, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(subjects(_page->calendarView()).contains(QStringLiteral("Late holiday")), 10000);
    }

    // Colour texts: six upper-case digits out; six or eight (alpha first) in, "#" or not.
    void colorTexts() {
        QCOMPARE(colorToHex(QColor(0xFF, 0x57, 0x22)), QStringLiteral("FF5722"));
        QCOMPARE(colorToHex(QColor(0x0A, 0x0B, 0x0C, 0x40)), QStringLiteral("0A0B0C"));
        QCOMPARE(colorToHex(QColor::fromRgbF(0.5, 0.0, 1.0)), QStringLiteral("8000FF"));
        QCOMPARE(calendar_page_paint::colorFromHex(QStringLiteral("#FF5722")), QColor(0xFF, 0x57, 0x22));
        QCOMPARE(calendar_page_paint::colorFromHex(QStringLiteral("80FF5722")), QColor(0xFF, 0x57, 0x22, 0x80));
        QCOMPARE(calendar_page_paint::colorFromHex(QStringLiteral("#80ff5722")), QColor(0xFF, 0x57, 0x22, 0x80));
        QVERIFY(!calendar_page_paint::colorFromHex(QStringLiteral("nonsense")).isValid());
    }

    // Day numbers: a holiday is red even on a Saturday; Saturday blue and Sunday red follow the
    // settings; other weekend days are tertiary.
    void dayNumberColors_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<bool>("saturdayBlue");
        QTest::addColumn<int>("slot");
        QTest::newRow("saturday holiday") << QDate(2026, 5, 2) << true << true << int(AppColorSlot::red);
        QTest::newRow("saturday blue") << QDate(2026, 5, 2) << false << true << int(AppColorSlot::blue);
        QTest::newRow("saturday plain") << QDate(2026, 5, 2) << false << false << int(AppColorSlot::tertiaryLabel);
        QTest::newRow("sunday") << QDate(2026, 5, 3) << false << false << int(AppColorSlot::red);
        QTest::newRow("weekday") << QDate(2026, 5, 4) << false << true << int(AppColorSlot::label);
        QTest::newRow("weekday holiday") << QDate(2026, 5, 4) << true << true << int(AppColorSlot::red);
    }
    void dayNumberColors() {
        QFETCH(QDate, date);
        QFETCH(bool, holiday);
        QFETCH(bool, saturdayBlue);
        QFETCH(int, slot);
        CalendarCellDetails cell;
        cell.date = date;
        CalendarAppointment a;
        a.payload = QVariant::fromValue(std::make_shared<const Event>(makeEvent(QStringLiteral("FF5722"), holiday)));
        cell.appointments = {&a};
        DesktopCalendarPageState state;
        state.isSaturdayBlue = saturdayBlue;
        const AppColors colors = AppTheme::colors();
        QCOMPARE(calendar_page_paint::dayNumberColor(cell, state, colors), colors.color(AppColorSlot(slot)));
    }

    // The holiday days the month's day numbers are coloured by are worked out once per change of
    // the view's appointments: a holiday added, moved, lengthened or removed reaches them, a plain
    // event on a day does not count, and days outside the shown weeks are never holiday days.
    void holidayDaysFollowTheShownAppointments() {
        CalendarController controller;
        controller.setDisplayDate(QDate(2026, 5, 15));
        CalendarView view(&controller);
        view.resize(700, 560);
        CalendarListViewSource source;
        view.setDataSource(&source);
        auto appointment = [](const QDate &first, int days, bool holiday) {
            Event::Fields f = makeEvent(QStringLiteral("FF5722"), holiday).fields();
            const QDate after = first.addDays(days);
            f.startDatetime = Timestamp::local(first.year(), first.month(), first.day());
            f.endDatetime = Timestamp::local(after.year(), after.month(), after.day());
            CalendarAppointment a;
            a.id = first.toString(Qt::ISODate);
            a.start = f.startDatetime.toDateTime();
            a.end = f.endDatetime->toDateTime();
            a.allDay = true;
            a.payload = QVariant::fromValue(std::make_shared<const Event>(Event(f)));
            return a;
        };
        const QDate may4(2026, 5, 4);
        const QDate may5(2026, 5, 5);
        const QDate may7(2026, 5, 7);
        calendar_page_paint::HolidayDays holidays;
        source.setAppointments({appointment(may4, 1, true), appointment(may5, 1, false)});
        QVERIFY(holidays.contains(view, may4));
        QVERIFY(!holidays.contains(view, may5));
        source.setAppointments({appointment(may5, 1, true)});
        QVERIFY(!holidays.contains(view, may4));
        QVERIFY(holidays.contains(view, may5));
        source.setAppointments({appointment(may5, 3, true)});
        QVERIFY(holidays.contains(view, may7));
        QVERIFY(!holidays.contains(view, may7.addDays(1)));
        source.setAppointments({});
        QVERIFY(!holidays.contains(view, may5));
        source.setAppointments({appointment(QDate(2026, 9, 1), 1, true)});
        QVERIFY(!holidays.contains(view, QDate(2026, 9, 1)));
    }

    // Label styles: a light holiday sits on its colour at 20 % with the holiday text colour.
    void blockLooks() {
        DesktopCalendarPageState state;
        state.allDayLabelStyle = EventLabelStyle::light;
        state.holidayTextColor = QStringLiteral("112233");
        const AppColors colors = AppTheme::colors();
        auto look = calendar_page_paint::blockLook(makeEvent(QStringLiteral("FF5722"), true), state, colors);
        QCOMPARE(look.text, QColor(0x11, 0x22, 0x33));
        QCOMPARE(look.fill.rgb(), QColor(0xFF, 0x57, 0x22).rgb());
        QVERIFY(qAbs(look.fill.alphaF() - 0.2) < 0.01);
        state.allDayLabelStyle = EventLabelStyle::normal;
        state.isEventColorWhite = true;
        look = calendar_page_paint::blockLook(makeEvent(QStringLiteral("FF5722"), false), state, colors);
        QCOMPARE(look.text, QColor(Qt::white));
        state.allDayLabelStyle = EventLabelStyle::textOnly;
        look = calendar_page_paint::blockLook(makeEvent(QStringLiteral("FF5722"), false), state, colors);
        QCOMPARE(look.radius, 0.0);
        QCOMPARE(look.text, QColor(0xFF, 0x57, 0x22));
        QVERIFY(!look.border.isValid());
    }

    // Deleting drops the event at once and says so; a refused delete says why and keeps it.
    void deleting() {
        openPage();
        const Event dentist = *shownEvent(_page->calendarView(), kDentist);
        _fx->sql(QStringLiteral("revoke update on public.events from authenticated"));
        awaitTask(_page->deleteEvent(dentist, std::nullopt));
        auto *failed = _window->findChild<SnackBar *>();
        QVERIFY(failed);
        QVERIFY2(failed->text().startsWith(QStringLiteral("Failed to delete")), qPrintable(failed->text()));
        QTRY_VERIFY(shows(_page->calendarView(), kDentist));
        _fx->sql(QStringLiteral("grant update on public.events to authenticated"));

        awaitTask(_page->deleteEvent(dentist, std::nullopt));
        QVERIFY(!shows(_page->calendarView(), kDentist));
        QTRY_VERIFY(_window->findChild<SnackBar *>() &&
                    _window->findChild<SnackBar *>()->text() == QStringLiteral("Deleted \"Dentist\""));
    }

    // Narrow: the header's buttons open the day's list and the filter in sheets.
    void narrowSheets() {
        openPage(600);
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("calendarEventListButton")), Qt::LeftButton);
        auto *sheet = _window->findChild<CalendarPageBottomSheet *>();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->sheetRect().height(), int(_window->height() * 0.6));
        sheet->setHeightFraction(0.95);
        QCOMPARE(sheet->heightFraction(), 0.9);
        screenshot(_window.get(), QStringLiteral("calendar_page_narrow_day_sheet"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!_window->findChild<CalendarPageBottomSheet *>());
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("calendarFilterButton")), Qt::LeftButton);
        sheet = _window->findChild<CalendarPageBottomSheet *>();
        QVERIFY(sheet && qobject_cast<CalendarFilterPanel *>(sheet->content()));
        QTRY_COMPARE(static_cast<CalendarFilterPanel *>(sheet->content())->chips().size(), 4);
        screenshot(_window.get(), QStringLiteral("calendar_page_narrow_filter_sheet"));
    }

    void screenshots() {
        if (qEnvironmentVariable("KIVELO_SCREENSHOT_DIR").isEmpty()) QSKIP("no screenshot folder");
        _fx->addHoliday(QStringLiteral("JP"), 23, QStringLiteral("Test holiday"));
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            for (const int width : {699, 700, 1000, 1400}) {
                _container = std::make_unique<ProviderContainer>();
                openPage(width);
                if (width == 1400) _page->setFilterPanelOpen(true);
                QTest::qWait(100); // the page's paints settle before the screenshot
                screenshot(_window.get(), QStringLiteral("calendar_page_%1_%2").arg(width).arg(theme));
                if (width == 1000) {
                    auto *settings = _page->openSettings();
                    QTRY_VERIFY(settings->isVisible());
                    screenshot(_window.get(), QStringLiteral("calendar_settings_%1").arg(theme));
                    auto *link = settings->findChild<QAbstractButton *>(QStringLiteral("calendarHolidayLink"));
                    QTest::mouseClick(link, Qt::LeftButton);
                    auto *holidays = visible<HolidaySettingsDialog>(QString());
                    QTRY_VERIFY(holidays);
                    screenshot(_window.get(), QStringLiteral("calendar_holiday_settings_%1").arg(theme));
                    holidays->reject();
                }
                _window.reset();
            }
        }
        AppTheme::instance().setColors(std::nullopt);
        for (const AppLocale locale : {AppLocale::ja, AppLocale::ar}) {
            QCoro::waitFor(LocaleSettings::instance().setLocale(locale));
            _container = std::make_unique<ProviderContainer>();
            openPage(1200);
            const QString tag = locale == AppLocale::ja ? QStringLiteral("japanese") : QStringLiteral("arabic");
            screenshot(_window.get(), QStringLiteral("calendar_page_%1").arg(tag));
            auto *settings = _page->openSettings();
            QTRY_VERIFY(settings->isVisible());
            screenshot(_window.get(), QStringLiteral("calendar_settings_%1").arg(tag));
            settings->reject();
            _window.reset();
        }
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

QTEST_MAIN(CalendarPageTest)
#include "calendar_page_test.moc"
