#pragma once

#include "widgets/calendar/calendar_appointment.h"
#include "widgets/calendar/calendar_layout.h"

#include <QDate>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

class QPainter;
class QScrollBar;
class QTimer;

namespace kivelo {

class CalendarController;
class CalendarViewSource;

// What a tap on the calendar hit: the element, its date (and time of day in the time-slot
// views), the appointments under it (the tapped one first) and, in the timeline, the row's
// resource.
struct CalendarTap {
  enum class Element { none, cell, appointment, moreIndicator, allDayPanel, resourceHeader, viewHeader };
  Element element = Element::none;
  QDate date;
  QDateTime time;
  QList<CalendarAppointment> appointments;
  QString resourceId;
};

// The appointments of one month cell, as references into the view's own list: a busy month paints
// hundreds per cell, and copying each one for every cell on every paint held the window.
class CalendarAppointmentRefs {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CalendarAppointment;
    using difference_type = std::ptrdiff_t;
    using pointer = const CalendarAppointment*;
    using reference = const CalendarAppointment&;
    const_iterator() = default;
    explicit const_iterator(std::vector<const CalendarAppointment*>::const_iterator at) : _at(at) {}
    reference operator*() const { return **_at; }
    pointer operator->() const { return *_at; }
    const_iterator& operator++() {
      ++_at;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(_at++); }
    bool operator==(const const_iterator&) const = default;

   private:
    std::vector<const CalendarAppointment*>::const_iterator _at;
  };

  CalendarAppointmentRefs() = default;
  // The appointments must outlive the references.
  CalendarAppointmentRefs(std::initializer_list<const CalendarAppointment*> refs) : _refs(refs) {}
  void reserve(qsizetype n) { _refs.reserve(size_t(n)); }
  void append(const CalendarAppointment& a) { _refs.push_back(&a); }
  qsizetype size() const { return qsizetype(_refs.size()); }
  bool isEmpty() const { return _refs.empty(); }
  const CalendarAppointment& at(qsizetype i) const { return *_refs.at(size_t(i)); }
  const_iterator begin() const { return const_iterator(_refs.cbegin()); }
  const_iterator end() const { return const_iterator(_refs.cend()); }

 private:
  std::vector<const CalendarAppointment*> _refs;
};

// A month cell for the page's cell hook; valid while the hook runs.
struct CalendarCellDetails {
  QDate date;
  QRectF bounds;
  bool isToday = false;
  bool inDisplayedMonth = true;
  CalendarAppointmentRefs appointments;  // all that touch the day, drawn or not
};

// One drawn appointment block for the page's appointment hook: in the timeline the cell's
// appointments, elsewhere the one appointment of the block.
struct CalendarAppointmentDetails {
  QList<CalendarAppointment> appointments;
  QRectF bounds;
  CalendarViewKind view = CalendarViewKind::month;
  bool continuesBefore = false;
  bool continuesAfter = false;
};

struct CalendarResourceDetails {
  CalendarResource resource;
  QRectF bounds;
};

// Settings of the view that a page chooses.
struct CalendarViewSettings {
  Qt::DayOfWeek firstDayOfWeek = Qt::Sunday;
  // Month cells list at most 5 appointments and show "+n" for the rest; without it up to 100,
  // and the weeks grow (and scroll) to hold them.
  bool showMoreIndicator = true;
  // Timeline rows.
  int resourceRowHeight = 60;
  int resourcePanelWidth = 60;
  // A tapped cell shows no selection border.
  bool transparentSelection = false;
  // Timeline: each row's appointments as bars of one title line over the days they cover, in
  // lanes (otherwise each day's cell is drawn whole with its appointments, a picture a day), and
  // the least width of a day (a month wider than the view scrolls sideways).
  bool timelineBars = false;
  int timelineDayWidth = 44;
};

// Our calendar: month grid, day and week time slots with an all-day band, the timeline (one row
// per resource over a month, a week or a day) and the schedule list. It pulls the shown days'
// appointments from a data source, lays them out with calendar_layout and paints them with the
// theme's colours in the interface language, mirrored right to left. Pages draw their own cells,
// appointments and row headers through the hooks; without them the view draws a plain look.
// Keyboard: arrows move the selected day, Page Up / Page Down a period, Home to today, Enter or
// Space tap the selected day.
class CalendarView : public QWidget {
  Q_OBJECT

 public:
  using CellPainter = std::function<void(QPainter&, const CalendarCellDetails&)>;
  using AppointmentPainter = std::function<void(QPainter&, const CalendarAppointmentDetails&)>;
  using ResourcePainter = std::function<void(QPainter&, const CalendarResourceDetails&)>;

  explicit CalendarView(CalendarController* controller, QWidget* parent = nullptr);
  ~CalendarView() override;

  CalendarController* controller() const { return _controller; }
  void setDataSource(CalendarViewSource* source);
  CalendarViewSource* dataSource() const { return _source; }
  void setSettings(const CalendarViewSettings& settings);
  const CalendarViewSettings& settings() const { return _settings; }
  void setCellPainter(CellPainter painter);
  void setAppointmentPainter(AppointmentPainter painter);
  void setResourcePainter(ResourcePainter painter);

  QList<QDate> visibleDates() const { return _visibleDates; }
  // The appointments of the shown days as the source gave them.
  const QList<CalendarAppointment>& appointments() const { return _appointments; }
  // Moves whenever the appointments, the shown days or the settings change: painters may keep
  // what they work out from the appointments until it does.
  int appointmentsVersion() const { return _dataVersion; }
  // Loading, or a busy month that came in still being laid out (it is shown once it is).
  bool isLoading() const { return _loading || _layingOut; }

  // Where things are drawn (widget coordinates, mirrored right to left), for tests and pages.
  QRect cellRect(const QDate& date) const;
  // The first drawn block of the appointment with this id, or an empty rectangle.
  QRect appointmentRect(const QString& id) const;
  CalendarTap tapAt(const QPoint& point) const;
  int verticalScroll() const;
  void setVerticalScroll(int value);

  // The drawing the view does without hooks, for hooks that add to it.
  static void paintDefaultAppointment(QPainter& painter, const CalendarAppointmentDetails& details);
  // A block too narrow or too low for its rounded corners or a line of its title to show (a week
  // holding hundreds of overlapping appointments a day): painters fill it as a plain rectangle,
  // which looks the same and costs a fraction of an antialiased rounded outline.
  static bool isSliver(const QRectF& bounds);
  static void paintSliver(QPainter& painter, const QRectF& bounds, const QColor& fill);

  QSize sizeHint() const override { return {700, 560}; }
  QSize minimumSizeHint() const override { return {280, 240}; }

 signals:
  void tapped(const kivelo::CalendarTap& tap);
  // The shown days changed (view, period or first weekday).
  void visibleDatesChanged(const QList<QDate>& dates);
  // The middle of the shown days: what the page names in its title.
  void displayedMonthChanged(const QDate& date);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Hit {
    QRectF rect;  // logical, left to right, in widget coordinates
    CalendarTap::Element element;
    QDate date;
    std::vector<int> appointments;
    int resourceRow = -1;
    bool timeSlots = false;  // the date's time comes from the point's height
  };

  void updateVisibleDates();
  void reloadAppointments();
  void requestLoad();
  void invalidateLayout();
  void invalidateData();
  void ensureLayout() const;
  // The lanes a month cell lists at the view's height.
  int monthLanesFitting() const;
  // The month's bars and each cell's appointments, worked out apart from the widget.
  struct MonthLayout {
    calendar_layout::BarLayout bars;
    std::vector<std::vector<int>> cells;
  };
  static std::vector<std::vector<int>> monthCells(const QDate& first, const QList<CalendarAppointment>& appointments,
                                                  const std::vector<calendar_layout::DaySpan>& spans);
  static QCoro::Task<void> layOutElsewhere(QPointer<CalendarView> self, QList<CalendarAppointment> incoming,
                                           QDate first, int lanes, bool more, quint64 round);
  void updateSpinner();
  void ensureHits() const;
  void updateScrollBars();
  QRectF visual(const QRectF& logical) const;
  QPointF logicalPoint(const QPoint& point) const;

  void paintMonth(QPainter& p) const;
  void paintTimeSlots(QPainter& p) const;
  void paintTimeline(QPainter& p) const;
  void paintSchedule(QPainter& p) const;
  void paintLoading(QPainter& p) const;
  QRectF spinnerRect() const;
  void paintAppointment(QPainter& p, const CalendarAppointmentDetails& details) const;
  void paintSelection(QPainter& p, const QRectF& logical) const;
  void addHit(Hit hit) const;

  // Geometry of the current view, computed from the size, the settings and the appointments.
  int monthHeaderHeight() const;
  QRectF monthCell(int row, int column) const;
  int timeSlotDays() const;
  double timeColumnWidth() const;
  int allDayBandHeight() const;
  double timelineColumnWidth() const;

  QPointer<CalendarController> _controller;
  QPointer<CalendarViewSource> _source;
  CalendarViewSettings _settings;
  CellPainter _cellPainter;
  AppointmentPainter _appointmentPainter;
  ResourcePainter _resourcePainter;
  QScrollBar* _vbar;
  QScrollBar* _hbar;
  QTimer* _spinner;
  int _spinAngle = 0;

  QList<QDate> _visibleDates;
  QDate _loadedFirst, _loadedLast;
  QList<CalendarAppointment> _appointments;
  // The days `_appointments` were asked for.
  QDate _appointmentsFirst, _appointmentsLast;
  // A busy month's appointments for the days shown, in from the source while a worker lays them
  // out: until then the view shows what it showed, so the window never waits for that layout.
  QList<CalendarAppointment> _incoming;
  bool _layingOut = false;
  quint64 _layoutRound = 0;
  QList<CalendarResource> _resources;
  bool _loading = false;
  QDate _requestedFirst, _requestedLast;

  // Layout cache, rebuilt when the days, the data, the settings or the size change.
  mutable bool _layoutValid = false;
  // The layout functions' results depend on the days, the appointments and the settings, and in
  // the month on the lanes that fit; a resize that keeps those reuses them.
  int _dataVersion = 0;
  mutable int _laidOutVersion = -1;
  mutable int _laidOutLanes = -1;
  mutable calendar_layout::BarLayout _bars;
  mutable std::vector<std::vector<int>> _cellIndices;  // month cells: the appointments touching each day
  mutable std::vector<int> _bandIndex;  // all-day band appointments -> index in _appointments
  mutable calendar_layout::BarLayout _band;
  mutable std::vector<double> _rowTops;  // month rows: tops from the grid's top, and its height last
  mutable int _monthLanes = 0;
  mutable std::vector<calendar_layout::TimedPiece> _timed;
  mutable calendar_layout::TimelineLayout _timeline;
  mutable std::vector<calendar_layout::BarLayout> _timelineBars;  // per timeline row
  mutable int _timelineLanes = 0;
  mutable std::vector<calendar_layout::ScheduleLine> _schedule;
  mutable int _contentHeight = 0;
  mutable int _contentWidth = 0;
  mutable std::vector<Hit> _hits;
  // What the paint in progress draws again (widget coordinates).
  QRect _exposed;
};

}  // namespace kivelo

Q_DECLARE_METATYPE(kivelo::CalendarTap)
