// The calendar view driven headless: taps on cells, appointments, the "more" indicator, time
// slots and timeline rows give the right items; the shown days and the displayed month follow the
// controller; the source is asked once per shown range and never for more; awkward appointments
// draw without hanging; the keyboard; right to left; screenshots of every view in light, dark and
// Arabic.
#include "foundation/core/household_zone.h"
#include "common/screenshot_variants.h"
#include "common/machine_zone.h"
#include "calendar_view/calendar_samples.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "platform/await_task.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/calendar/calendar_view.h"
#include "foundation/core/app_clock.h"

#include <QDir>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

using namespace kivelo;
using namespace kivelo::test;
using kivelo::test::awaitTask;

namespace {

// A source that loads by range: it notes each request and finishes when told to.
class RangeSource : public CalendarListViewSource {
 public:
  using CalendarListViewSource::CalendarListViewSource;
  QList<QPair<QDate, QDate>> requests;
  mutable QList<QPair<QDate, QDate>> reads;

  void handleLoadMore(const QDate& first, const QDate& last) override { requests.append({first, last}); }
  QList<CalendarAppointment> appointments(const QDate& first, const QDate& last) const override {
    reads.append({first, last});
    return CalendarListViewSource::appointments(first, last);
  }
  void finish() { emit loadFinished(); }
};

// A source that hands out whatever list it holds, and says when it finished or changed.
struct HeldSource : CalendarViewSource {
  QList<CalendarAppointment> held;
  QList<CalendarAppointment> appointments(const QDate&, const QDate&) const override { return held; }
  void handleLoadMore(const QDate&, const QDate&) override {}
  void finish() { emit loadFinished(); }
  void change() { emit resetted(); }
};

struct Fixture {
  QWidget window;
  CalendarController controller;
  CalendarListViewSource source;
  CalendarView* view = nullptr;

  explicit Fixture(QSize size = QSize(760, 600)) {
    window.resize(size);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new CalendarView(&controller, &window);
    layout->addWidget(view);
    view->setDataSource(&source);
  }
  bool show() {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
  }
  void click(const QPoint& point) { QTest::mouseClick(view, Qt::LeftButton, {}, point); }
};

QStringList ids(const QList<CalendarAppointment>& list) {
  QStringList out;
  for (const CalendarAppointment& a : list) out << a.id;
  return out;
}

}  // namespace

class CalendarViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    AppStyle::install();
    qRegisterMetaType<CalendarTap>();
  }
  void cleanup() { AppTheme::instance().setColors(std::nullopt); }

  void monthTaps() {
    Fixture f;
    f.controller.setDisplayDate(QDate(2026, 3, 18));
    f.source.setAppointments(householdMonth(QDate(2026, 3, 18)));
    // The page's cell hook gets every shown day with the appointments that touch it.
    QMap<QDate, int> cells;
    f.view->setCellPainter([&cells](QPainter&, const CalendarCellDetails& cell) {
      cells.insert(cell.date, int(cell.appointments.size()));
    });
    QVERIFY(f.show());
    QSignalSpy taps(f.view, &CalendarView::tapped);
    f.view->grab();
    QCOMPARE(cells.size(), 42);
    QCOMPARE(cells.value(QDate(2026, 3, 18)), 9);
    QCOMPARE(cells.value(QDate(2026, 3, 8)), 1);  // the trip
    f.view->setCellPainter({});

    // An empty day: its date and nothing else.
    const QRect empty = f.view->cellRect(QDate(2026, 3, 2));
    QVERIFY(!empty.isEmpty());
    f.click(empty.center() + QPoint(0, empty.height() / 3));
    QCOMPARE(taps.size(), 1);
    CalendarTap tap = taps.takeFirst().first().value<CalendarTap>();
    QCOMPARE(tap.element, CalendarTap::Element::cell);
    QCOMPARE(tap.date, QDate(2026, 3, 2));
    QVERIFY(tap.appointments.isEmpty());
    QCOMPARE(f.controller.selectedDate(), QDate(2026, 3, 2));

    // An appointment: that one.
    const QRect dentist = f.view->appointmentRect(QStringLiteral("dentist"));
    QVERIFY(!dentist.isEmpty());
    f.click(dentist.center());
    tap = taps.takeFirst().first().value<CalendarTap>();
    QCOMPARE(tap.element, CalendarTap::Element::appointment);
    QCOMPARE(ids(tap.appointments), QStringList{"dentist"});
    QCOMPARE(tap.date, QDate(2026, 3, 3));

    // The far end of a multi-day bar gives the same appointment.
    const QRect trip = f.view->appointmentRect(QStringLiteral("trip"));
    f.click(QPoint(trip.right() - 4, trip.center().y()));
    tap = taps.takeFirst().first().value<CalendarTap>();
    QCOMPARE(ids(tap.appointments), QStringList{"trip"});

    // The crowded day shows "+n": a tap there carries all of the day's appointments.
    const QRect crowded = f.view->cellRect(QDate(2026, 3, 18));
    f.click(QPoint(crowded.center().x(), crowded.bottom() - 6));
    tap = taps.takeFirst().first().value<CalendarTap>();
    QCOMPARE(tap.element, CalendarTap::Element::moreIndicator);
    QCOMPARE(tap.date, QDate(2026, 3, 18));
    QCOMPARE(tap.appointments.size(), 9);  // eight meetings and the long title
  }

  void withoutMoreIndicatorWeeksGrow() {
    Fixture f;
    f.controller.setDisplayDate(QDate(2026, 3, 18));
    QList<CalendarAppointment> many;
    for (int i = 0; i < 30; ++i) {
      many << sampleAppointment(QString::number(i), QStringLiteral("E%1").arg(i), HouseholdZone::at(QDate(2026, 3, 18), QTime(8, i)),
                                HouseholdZone::at(QDate(2026, 3, 18), QTime(9, i)), Qt::darkGreen);
    }
    f.source.setAppointments(many);
    f.view->setSettings({Qt::Sunday, false, 60, 60, false});
    QVERIFY(f.show());
    f.view->grab();
    // All thirty are reachable by scrolling; no indicator.
    f.view->setVerticalScroll(100000);
    f.view->grab();
    QVERIFY(f.view->rect().contains(f.view->appointmentRect(QStringLiteral("29"))));
    QVERIFY(f.view->verticalScroll() > 0);
  }

  void timeSlotTaps() {
    Fixture f;
    f.controller.setView(CalendarViewKind::week);
    f.controller.setDisplayDate(QDate(2026, 3, 18));
    f.view->setSettings({Qt::Monday, true, 60, 60, false});
    f.source.setAppointments(householdMonth(QDate(2026, 3, 18)));
    QVERIFY(f.show());
    QSignalSpy taps(f.view, &CalendarView::tapped);
    f.view->setVerticalScroll(9 * 120);  // 09:00 at the top of the slots
    f.view->grab();
    QCOMPARE(f.view->visibleDates().first(), QDate(2026, 3, 16));

    const QRect meeting = f.view->appointmentRect(QStringLiteral("overlap0"));
    QVERIFY(!meeting.isEmpty());
    f.click(meeting.center());
    CalendarTap tap = taps.takeFirst().first().value<CalendarTap>();
    QCOMPARE(tap.element, CalendarTap::Element::appointment);
    QCOMPARE(ids(tap.appointments), QStringList{"overlap0"});
    // Three overlapping meetings sit side by side.
    const QRect second = f.view->appointmentRect(QStringLiteral("overlap1"));
    QVERIFY(!second.isEmpty());
    QVERIFY(!meeting.intersects(second));

    // An empty slot gives its day and the half hour under the pointer.
    // Three day columns after the meeting (Tuesday) is Friday.
    const int fridayX = meeting.center().x() + 3 * (f.view->width() - 56) / 7;
    tap = f.view->tapAt(QPoint(fridayX, meeting.top()));
    QCOMPARE(tap.element, CalendarTap::Element::cell);
    QCOMPARE(tap.date, QDate(2026, 3, 20));
    QCOMPARE(tap.time, HouseholdZone::at(QDate(2026, 3, 20), QTime(10, 0)));

    // The camp is in the all-day band.
    const QRect camp = f.view->appointmentRect(QStringLiteral("camp"));
    QVERIFY(!camp.isEmpty());
    QVERIFY(camp.bottom() < meeting.top());
  }

  // The "now" line of the week view is at the household's wall time in the household's day,
  // whatever the machine's zone: level with an appointment that starts at that minute.
  void nowLineAtTheHouseholdTime_data() {
    QTest::addColumn<QByteArray>("machineZone");
    QTest::newRow("west of UTC") << QByteArray("America/Los_Angeles");
    QTest::newRow("east of the household") << QByteArray("Pacific/Kiritimati");
  }

  void nowLineAtTheHouseholdTime() {
    QFETCH(QByteArray, machineZone);
    const ScopedMachineZone zone(machineZone);
    AppClock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 17), QTimeZone::utc()));  // Monday 19:17 there
    const auto resetClock = qScopeGuard([] { AppClock::reset(); });
    Fixture f;
    f.controller.setView(CalendarViewKind::week);
    f.controller.setDisplayDate(QDate(2026, 12, 14));
    f.view->setSettings({Qt::Monday, true, 60, 60, false});
    const QDate tuesday(2026, 12, 15);
    f.source.setAppointments({sampleAppointment("mark", "Mark", HouseholdZone::at(tuesday, QTime(19, 17)),
                                                HouseholdZone::at(tuesday, QTime(20, 17)), Qt::blue)});
    QVERIFY(f.show());
    f.view->setVerticalScroll(18 * 120);
    f.view->grab();
    const QRect mark = f.view->appointmentRect(QStringLiteral("mark"));
    QVERIFY(!mark.isEmpty());
    const QImage image = f.view->grab().toImage();
    const int mondayX = mark.center().x() - (f.view->width() - 56) / 7;
    int lineY = -1;  // the first reddish pixel down today's column
    for (int y = 0; y < image.height() && lineY < 0; ++y) {
      const QColor c = image.pixelColor(mondayX, y);
      if (c.red() - std::max(c.green(), c.blue()) > 60) lineY = y;
    }
    QVERIFY2(lineY >= 0, "no now line in today's column");
    QVERIFY2(qAbs(lineY - mark.top()) <= 3, qPrintable(QStringLiteral("line at %1, 19:17 at %2").arg(lineY).arg(mark.top())));
  }

  void timelineRows() {
    Fixture f;
    f.controller.setView(CalendarViewKind::timelineMonth);
    f.controller.setDisplayDate(QDate(2026, 3, 1));
    f.source.setResources({{"ann", "Ann", {}, {}}, {"bob", "Bob", {}, {}}, {"cy", "Cy", {}, {}}});
    CalendarAppointment mood = sampleAppointment("m1", "Good", HouseholdZone::at(QDate(2026, 3, 4), QTime(8, 0)),
                                                 HouseholdZone::at(QDate(2026, 3, 4), QTime(8, 0)), Qt::blue);
    mood.resourceIds = {"bob"};
    CalendarAppointment trip = sampleAllDay("t1", "Trip", QDate(2026, 3, 4), QDate(2026, 3, 5), Qt::red);
    trip.resourceIds = {"bob"};
    f.source.setAppointments({mood, trip});
    f.view->setSettings({Qt::Sunday, true, 64, 60, true, true, 120});
    QStringList drawn;
    f.view->setAppointmentPainter([&drawn](QPainter&, const CalendarAppointmentDetails& details) {
      drawn << details.appointments.first().id;
    });
    QVERIFY(f.show());
    drawn.clear();
    f.view->grab();
    drawn.sort();
    QCOMPARE(drawn, (QStringList{"m1", "t1"}));
    // Each appointment is a one-line bar over its days, in a lane of its own where they meet:
    // a day is wide enough for a title, and the trip covers two of them.
    const QRect cell = f.view->appointmentRect(QStringLiteral("m1"));
    const QRect tripBar = f.view->appointmentRect(QStringLiteral("t1"));
    QVERIFY(!cell.isEmpty() && !tripBar.isEmpty());
    QVERIFY2(cell.height() < 64 / 2, "a bar, not the whole row");
    QVERIFY(cell.width() >= 110);
    QVERIFY(qAbs(tripBar.width() - 2 * (cell.width() + 4)) <= 6);
    QVERIFY(!cell.intersects(tripBar));

    CalendarTap tap = f.view->tapAt(cell.center());
    QCOMPARE(tap.element, CalendarTap::Element::appointment);
    QCOMPARE(tap.resourceId, QStringLiteral("bob"));
    QCOMPARE(ids(tap.appointments), QStringList{"m1"});
    // The same day in Cy's row is an empty cell with its date.
    tap = f.view->tapAt(cell.center() + QPoint(0, 64));
    QCOMPARE(tap.element, CalendarTap::Element::cell);
    QCOMPARE(tap.date, QDate(2026, 3, 4));
    QCOMPARE(tap.resourceId, QStringLiteral("cy"));
    QVERIFY(tap.appointments.isEmpty());
    // The row header names its resource.
    tap = f.view->tapAt(QPoint(f.view->layoutDirection() == Qt::RightToLeft ? f.view->width() - 20 : 20, cell.center().y()));
    QCOMPARE(tap.element, CalendarTap::Element::resourceHeader);
    QCOMPARE(tap.resourceId, QStringLiteral("bob"));
  }

  // The shown days, the middle date and the ranges the source is asked for.
  void rangesAndLoading() {
    QWidget window;
    CalendarController controller;
    controller.setDisplayDate(QDate(2025, 9, 30));
    CalendarView view(&controller, &window);
    view.resize(700, 500);
    QSignalSpy months(&view, &CalendarView::displayedMonthChanged);
    QSignalSpy visible(&view, &CalendarView::visibleDatesChanged);
    RangeSource source;
    view.setDataSource(&source);
    QCOMPARE(source.requests.size(), 1);
    QVERIFY(view.isLoading());
    source.finish();
    QVERIFY(!view.isLoading());

    view.setSettings({Qt::Monday, true, 60, 60, false});
    controller.setView(CalendarViewKind::week);
    QCOMPARE(months.last().first().toDate(), QDate(2025, 10, 2));  // 29 Sep - 5 Oct is October
    QCOMPARE(visible.last().first().value<QList<QDate>>().size(), 7);
    const int before = int(source.requests.size());
    view.update();
    controller.setSelectedDate(QDate(2025, 10, 1));
    QCOMPARE(source.requests.size(), before);  // the same range is not asked again

    const QList<CalendarViewKind> views{CalendarViewKind::month, CalendarViewKind::day, CalendarViewKind::timelineMonth,
                                        CalendarViewKind::schedule, CalendarViewKind::timelineWeek};
    for (CalendarViewKind kind : views) {
      controller.setView(kind);
      for (int i = 0; i < 3; ++i) controller.forward();
      source.finish();
    }
    for (const auto& range : source.requests + source.reads) {
      QVERIFY(range.first.isValid() && range.second.isValid());
      QVERIFY2(range.first.daysTo(range.second) < 42, "never more than the shown days");
    }
  }

  // The view lays its appointments out again only when the source hands out another list: a load
  // that finishes with the very list the view holds keeps the layout; a changed list is drawn.
  void sameAnswerKeepsTheLayout() {
    QWidget window;
    CalendarController controller;
    controller.setDisplayDate(QDate(2025, 9, 30));
    CalendarView view(&controller, &window);
    view.resize(700, 500);
    HeldSource source;
    CalendarAppointment first;
    first.id = QStringLiteral("first");
    first.subject = QStringLiteral("First");
    first.start = QDateTime(QDate(2025, 9, 10), QTime(9, 0));
    first.end = first.start.addSecs(3600);
    source.held = {first};
    view.setDataSource(&source);
    QVERIFY(view.isLoading());
    const int version = view.appointmentsVersion();
    source.finish();
    QVERIFY(!view.isLoading());
    QCOMPARE(view.appointmentsVersion(), version);
    QVERIFY(!view.appointmentRect(QStringLiteral("first")).isEmpty());

    CalendarAppointment second = first;
    second.id = QStringLiteral("second");
    second.start = first.start.addDays(2);
    second.end = first.end.addDays(2);
    source.held.append(second);
    source.change();
    QVERIFY(view.appointmentsVersion() != version);
    QCOMPARE(view.appointments().size(), 2);
    QVERIFY(!view.appointmentRect(QStringLiteral("second")).isEmpty());
  }

  // A busy month coming in for the days on show is laid out on a worker: until it is, the view
  // shows what it showed and still counts as loading; then it shows exactly the layout it would
  // have worked out itself. A list out of date by then (another answer, other days, the view
  // gone) is never shown.
  void busyMonthIsLaidOutElsewhere() {
    // Timed and all-day appointments over the shown weeks, some over several days.
    const auto busy = [](const QString& prefix, int count) {
      QList<CalendarAppointment> out;
      for (int i = 0; i < count; ++i) {
        CalendarAppointment a;
        a.id = prefix + QString::number(i);
        a.subject = a.id;
        a.start = QDateTime(QDate(2025, 8, 31).addDays(i % 42), QTime(i % 24, (i * 7) % 60));
        a.end = a.start.addSecs(i % 97 == 0 ? 3 * 86400 : 1800 + (i % 5) * 600);
        a.allDay = i % 11 == 0;
        out.append(a);
      }
      return out;
    };
    QWidget window;
    CalendarController controller;
    controller.setDisplayDate(QDate(2025, 9, 30));
    auto* view = new CalendarView(&controller, &window);
    view->resize(700, 900);
    HeldSource source;
    view->setDataSource(&source);
    source.finish();
    const QList<CalendarAppointment> first = busy(QStringLiteral("a"), 6000);
    source.held = first;
    source.change();
    // Until its layout is in, the view keeps what it showed. (On a busy machine the worker may
    // finish before the view awaits it; the result is then applied at once, which is as right.)
    if (view->isLoading()) QVERIFY(view->appointments().isEmpty());
    QTRY_VERIFY(!view->isLoading());
    QCOMPARE(view->appointments().size(), first.size());
    QMap<QString, QRect> laidElsewhere;
    for (const CalendarAppointment& a : first) laidElsewhere.insert(a.id, view->appointmentRect(a.id));
    QVERIFY(std::count_if(laidElsewhere.cbegin(), laidElsewhere.cend(), [](const QRect& r) { return !r.isEmpty(); }) > 40);
    const QRect more = view->cellRect(QDate(2025, 9, 10));
    const CalendarTap moreBefore = view->tapAt(QPoint(more.center().x(), more.bottom() - 6));
    view->setSettings(view->settings());  // laid out again here
    for (const CalendarAppointment& a : first) QCOMPARE(view->appointmentRect(a.id), laidElsewhere.value(a.id));
    const CalendarTap moreAfter = view->tapAt(QPoint(more.center().x(), more.bottom() - 6));
    QCOMPARE(moreAfter.element, CalendarTap::Element::moreIndicator);
    QCOMPARE(ids(moreAfter.appointments), ids(moreBefore.appointments));

    // Two answers in a row: the later one is shown.
    source.held = busy(QStringLiteral("b"), 5000);
    source.change();
    source.held = busy(QStringLiteral("c"), 4500);
    source.change();
    if (view->isLoading()) QCOMPARE(view->appointments().first().id, QStringLiteral("a0"));
    QTRY_VERIFY(!view->isLoading());
    QCOMPARE(view->appointments().size(), 4500);
    QCOMPARE(view->appointments().first().id, QStringLiteral("c0"));
    QTest::qWait(100);
    QCOMPARE(view->appointments().first().id, QStringLiteral("c0"));

    // Other days asked for meanwhile: they are laid out at once, and the answer on its way for the
    // days before is dropped.
    source.held = busy(QStringLiteral("d"), 5000);
    source.change();
    source.held = busy(QStringLiteral("e"), 4200);
    controller.forward();
    source.finish();
    QCOMPARE(view->appointments().first().id, QStringLiteral("e0"));
    const int version = view->appointmentsVersion();
    QTest::qWait(100);
    QCOMPARE(view->appointmentsVersion(), version);
    QCOMPARE(view->appointments().first().id, QStringLiteral("e0"));
    QVERIFY(!view->isLoading());

    // The view gone while its month is laid out.
    source.held = busy(QStringLiteral("f"), 5000);
    source.change();  // usually still being laid out when the view goes
    delete view;
    QTest::qWait(100);
  }

  // Appointments that end before they start, last no time, run for forty days or crowd one day
  // draw in every view without hanging.
  void awkwardAppointments() {
    Fixture f;
    QList<CalendarAppointment> list{
        sampleAppointment("odd", "odd", HouseholdZone::at(QDate(2026, 3, 10), QTime(15, 0)),
                          HouseholdZone::at(QDate(2026, 3, 1), QTime(9, 0)), Qt::red),
        sampleAppointment("zero", "zero", HouseholdZone::at(QDate(2026, 3, 10), QTime(23, 59)),
                          HouseholdZone::at(QDate(2026, 3, 10), QTime(23, 59)), Qt::blue),
        sampleAppointment("forty", "forty", HouseholdZone::at(QDate(2026, 2, 20), QTime(10, 0)),
                          HouseholdZone::at(QDate(2026, 3, 31), QTime(10, 0)), Qt::green),
        sampleAppointment("invalid", "invalid", QDateTime(), QDateTime(), Qt::gray)};
    for (int i = 0; i < 200; ++i) {
      list << sampleAppointment(QStringLiteral("c%1").arg(i), QStringLiteral("Crowd %1").arg(i),
                                HouseholdZone::at(QDate(2026, 3, 10), QTime(9, i % 60)), HouseholdZone::at(QDate(2026, 3, 10), QTime(11, 0)),
                                Qt::darkCyan);
    }
    f.source.setAppointments(list);
    f.controller.setDisplayDate(QDate(2026, 3, 10));
    QVERIFY(f.show());
    for (CalendarViewKind kind : {CalendarViewKind::month, CalendarViewKind::week, CalendarViewKind::day,
                                  CalendarViewKind::timelineMonth, CalendarViewKind::schedule, CalendarViewKind::timelineDay,
                                  CalendarViewKind::workWeek, CalendarViewKind::timelineWorkWeek}) {
      f.controller.setView(kind);
      f.view->setVerticalScroll(9 * 120);
      QVERIFY(!f.view->grab().isNull());
    }
    f.controller.setView(CalendarViewKind::day);
    f.view->grab();
    QVERIFY(!f.view->appointmentRect(QStringLiteral("c199")).isEmpty());
    f.view->setVerticalScroll(14 * 120);
    f.view->grab();
    QVERIFY(!f.view->appointmentRect(QStringLiteral("odd")).isEmpty());
    QVERIFY(!f.view->appointmentRect(QStringLiteral("forty")).isEmpty());  // in the all-day band
  }

  void keyboard_data() {
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QDate>("afterRight");
    QTest::newRow("left to right") << Qt::LeftToRight << QDate(2026, 3, 19);
    QTest::newRow("right to left") << Qt::RightToLeft << QDate(2026, 3, 17);
  }
  void keyboard() {
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QDate, afterRight);
    Fixture f;
    f.view->setLayoutDirection(direction);
    f.controller.setDisplayDate(QDate(2026, 3, 18));
    f.controller.setSelectedDate(QDate(2026, 3, 18));
    QVERIFY(f.show());
    f.view->setFocus();
    QTest::keyClick(f.view, Qt::Key_Right);
    QCOMPARE(f.controller.selectedDate(), afterRight);
    QTest::keyClick(f.view, Qt::Key_Down);
    QCOMPARE(f.controller.selectedDate(), afterRight.addDays(7));
    QTest::keyClick(f.view, Qt::Key_PageDown);
    QCOMPARE(f.controller.displayDate(), QDate(2026, 4, 18));
    // Moving the selection out of the shown weeks shows its month.
    f.controller.setSelectedDate(QDate(2026, 5, 9));
    QTest::keyClick(f.view, Qt::Key_Down);
    QCOMPARE(f.controller.displayDate(), QDate(2026, 5, 16));
    QSignalSpy taps(f.view, &CalendarView::tapped);
    QTest::keyClick(f.view, Qt::Key_Return);
    QCOMPARE(taps.size(), 1);
    QCOMPARE(taps.first().first().value<CalendarTap>().date, QDate(2026, 5, 16));
  }

  void rightToLeftMirrors() {
    Fixture f;
    f.view->setLayoutDirection(Qt::RightToLeft);
    f.controller.setDisplayDate(QDate(2026, 3, 18));
    QVERIFY(f.show());
    f.view->grab();
    // 1 March 2026 is a Sunday, the first weekday: at the right edge.
    const QRect first = f.view->cellRect(QDate(2026, 3, 1));
    QVERIFY(first.right() >= f.view->width() - 2);
    QCOMPARE(f.view->tapAt(first.center()).date, QDate(2026, 3, 1));
  }

  void themeFollows() {
    Fixture f;
    f.controller.setDisplayDate(QDate(2026, 3, 18));
    QVERIFY(f.show());
    AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
    const QPoint blank(f.view->width() / 2, 2);
    QCOMPARE(f.view->grab().toImage().pixelColor(blank), AppTheme::colors().background());
    AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::dark));
    QCOMPARE(f.view->grab().toImage().pixelColor(blank), AppTheme::colors().background());
  }

  void screenshots_data() { addScreenshotVariantRows(); }
  void screenshots() {
    const ScreenshotVariant variant;
    if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
    const QString &dir = variant.dir();
    const QString suffix = variant.suffix();
    Fixture f(QSize(900, 640));
    const QDate today = AppClock::today();
    f.controller.setDisplayDate(today);
    f.controller.setSelectedDate(today.addDays(1));
    QList<CalendarAppointment> month = householdMonth(today);
    const char* names[] = {"ann", "bob", "mia", "leo"};
    for (int i = 0; i < month.size(); ++i) month[i].resourceIds = {QString::fromLatin1(names[i % 4])};
    f.source.setAppointments(month);
    f.source.setResources({{"ann", "Ann", {}, {}}, {"bob", "Bob", {}, {}}, {"mia", "Mia", {}, {}}, {"leo", "Leo", {}, {}}});
    QVERIFY(f.show());
    const QList<QPair<CalendarViewKind, QString>> views{{CalendarViewKind::month, "month"},
                                                       {CalendarViewKind::week, "week"},
                                                       {CalendarViewKind::day, "day"},
                                                       {CalendarViewKind::timelineMonth, "timeline_month"},
                                                       {CalendarViewKind::schedule, "schedule"}};
    for (const auto& [kind, name] : views) {
      f.controller.setView(kind);
      if (kind == CalendarViewKind::week || kind == CalendarViewKind::day) f.view->setVerticalScroll(7 * 120);
      QCoreApplication::processEvents();
      QVERIFY(f.window.grab().save(dir + QStringLiteral("/calendar_view_") + name + u'_' + suffix + QStringLiteral(".png")));
    }
  }
};

QTEST_MAIN(CalendarViewTest)
#include "calendar_view_test.moc"
