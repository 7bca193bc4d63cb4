// The calendar view under load, on the offscreen platform: a month of 1,000 appointments and a
// week of 300 (also the timeline month and the schedule), each frame a resize or a scroll step
// followed by painting the view (its layout runs on the new size); the month without the "more"
// indicator (weeks grown to hold every appointment); and the resident memory after showing 10 and
// then 120 months of 1,000 appointments each. Every count is multiplied by KIVELO_BENCH_SCALE.

#include "../common/bench_support.h"
#include "calendar_view/calendar_samples.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/calendar/calendar_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>

using namespace kivelo;
using namespace kivelo::test;

namespace {

long residentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Figures {
  double median = 0;
  double p95 = 0;
  double cpuMedian = 0;
  double cpuP95 = 0;
};

// Runs `frame` `count` times and times each call in milliseconds: wall clock, and the CPU time of
// this thread (what the frame itself costs, whatever else the machine runs).
Figures timeFrames(int count, const std::function<void(int)>& frame) {
  QList<double> wall, cpu;
  QElapsedTimer clock;
  for (int i = 0; i < count; ++i) {
    clock.start();
    const double cpuStart = threadCpuMs();
    frame(i);
    cpu.append(threadCpuMs() - cpuStart);
    wall.append(clock.nsecsElapsed() / 1e6);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  const auto p95 = [](const QList<double>& v) { return v.at(std::min<qsizetype>(v.size() - 1, v.size() * 95 / 100)); };
  return {wall.at(wall.size() / 2), p95(wall), cpu.at(cpu.size() / 2), p95(cpu)};
}

// Printed, and its median CPU time handed to the scale run under `step` (none: not compared).
void report(const char* what, const Figures& f, const char* step = nullptr) {
  std::printf("%-56s wall median %6.2f p95 %6.2f | cpu median %6.2f p95 %6.2f ms\n", what, f.median, f.p95,
              f.cpuMedian, f.cpuP95);
  if (step) bench::reportFigure("calendar view", step, f.cpuMedian, "ms");
}

const int kMonthAppointments = bench::scaled(1000);
const int kWeekAppointments = bench::scaled(300);

// A month of 1,000 appointments for every month a source is asked for, made on demand so that
// the source itself keeps nothing between months.
class GeneratedSource : public CalendarViewSource {
 public:
  QList<CalendarAppointment> appointments(const QDate& first, const QDate& last) const override {
    QList<CalendarAppointment> out;
    for (QDate m(first.year(), first.month(), 1); m <= last; m = m.addMonths(1)) {
      for (const CalendarAppointment& a : bulkMonth(m, kMonthAppointments, quint32(m.year() * 12 + m.month()))) {
        if (a.start.date() <= last && a.end.date() >= first) out.append(a);
      }
    }
    return out;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QDate month(2026, 3, 1);

  CalendarController controller;
  controller.setDisplayDate(month.addDays(14));
  CalendarListViewSource source;
  std::printf("scale x%d: %d appointments a month, %d in the week\n", bench::benchScale(), kMonthAppointments,
              kWeekAppointments);
  source.setAppointments(bulkMonth(month, kMonthAppointments));
  CalendarView view(&controller);
  view.setDataSource(&source);
  view.resize(1000, 700);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) return 1;

  // A frame: the new size (the view's layout runs in its resize) and the view painted into an
  // image allocated once. Through the window instead, each resize also makes the platform
  // allocate and clear a new backing store, which is the platform's cost, not the view's; the
  // line "through the window" shows it.
  QImage target(1400, 1100, QImage::Format_ARGB32_Premultiplied);
  const auto resizeFrame = [&view, &target](int i) {
    view.resize(900 + (i % 20) * 15, 640 + (i % 13) * 12);
    QPainter painter(&target);
    view.render(&painter);
  };
  const auto scrollFrame = [&view, &target](int i) {
    view.setVerticalScroll((i % 40) * 60);
    QPainter painter(&target);
    view.render(&painter);
  };
  report("month: resize + paint", timeFrames(200, resizeFrame), "month: resize + paint");
  report("month: resize + paint through the window", timeFrames(200, [&view](int i) {
           view.resize(900 + (i % 20) * 15, 640 + (i % 13) * 12);
           view.repaint();
         }));

  view.setSettings({Qt::Sunday, false, 60, 60, false});
  view.resize(1000, 700);
  view.repaint();
  report("month, no more indicator (weeks grow): resize + paint", timeFrames(200, resizeFrame));
  view.resize(1000, 700);
  report("month, no more indicator: scroll step + paint", timeFrames(200, scrollFrame),
         "month, weeks grown: scroll step");
  view.setSettings({Qt::Sunday, true, 60, 60, false});

  // 300 timed and all-day appointments in one week (times the scale).
  QList<CalendarAppointment> week;
  for (const CalendarAppointment& a : bulkMonth(month, kWeekAppointments * 13 / 3, 11)) {
    if (a.start.date() >= QDate(2026, 3, 15) && a.start.date() <= QDate(2026, 3, 21) && week.size() < kWeekAppointments)
      week.append(a);
  }
  source.setAppointments(week);
  controller.setView(CalendarViewKind::week);
  std::printf("week holds %lld appointments\n", static_cast<long long>(view.appointments().size()));
  report("week: resize + paint", timeFrames(200, resizeFrame), "week: resize + paint");
  view.resize(1000, 700);
  report("week: scroll step + paint", timeFrames(200, scrollFrame), "week: scroll step");

  controller.setView(CalendarViewKind::timelineMonth);
  source.setAppointments(bulkMonth(month, kMonthAppointments));
  report("timeline month: resize + paint", timeFrames(100, resizeFrame), "timeline month: resize + paint");
  controller.setView(CalendarViewKind::schedule);
  report("schedule: scroll step + paint", timeFrames(100, [&view, &target](int i) {
           view.setVerticalScroll(i * 200);
           QPainter painter(&target);
           view.render(&painter);
         }), "schedule: scroll step");

  // Memory against the number of months shown.
  GeneratedSource generated;
  controller.setView(CalendarViewKind::month);
  view.setDataSource(&generated);
  const auto visit = [&](int months) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < months; ++i) {
      controller.forward();
      view.repaint();
    }
    return clock.elapsed() / double(months);
  };
  const double firstTen = visit(10);
  const long afterTen = residentKiB();
  const double next = visit(110);
  const long afterHundredTwenty = residentKiB();
  bench::reportFigure("calendar view", "next month (generating its appointments)", next, "ms");
  bench::reportFigure("calendar view", "memory after 120 months", afterHundredTwenty / 1024.0, "MiB");
  std::printf("month navigation, generating %d appointments a month: %.1f ms a month (first 10), %.1f ms "
              "(next 110)\n", kMonthAppointments, firstTen, next);
  std::printf("resident memory after 10 months: %ld KiB, after 120 months: %ld KiB\n", afterTen, afterHundredTwenty);
  return 0;
}
