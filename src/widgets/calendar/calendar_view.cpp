/*
 * Paints a calendar as month, day and week, timeline or schedule, and turns mouse and key input
 * into selected dates and taps. The controller supplies the view and date; updateVisibleDates
 * derives the shown days from them, reloadAppointments fetches their appointments from the source,
 * and ensureLayout turns those into pieces and scroll ranges. Painting places the pieces and
 * records a hit rectangle for what it draws, which tapAt and the rect lookups read later. Geometry
 * is worked out left to right and mirrored by visual() at the last step for right-to-left
 * languages. Pieces and hits hold indices into _appointments, so a new list must invalidate the
 * layout before they are used again.
 */
#include "widgets/calendar/calendar_view.h"

#include "design_system/drawn_text.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "reactive/elsewhere.h"
#include "reactive/launch.h"
#include "widgets/bounded_text.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view_source.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStaticText>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kivelo {

namespace layout = calendar_layout;

namespace {

// Month grid.
constexpr int kMonthHeader = 28;
constexpr int kLaneTop = 30;  // below the 24 px day number box, 4 px in
// Two pixels less than the step, which leaves a gap between stacked bars.
constexpr int kLaneHeight = 18;
constexpr int kLaneStep = 20;
// Day and week.
constexpr int kDayHeader = 52;
// Width of the hour labels' column; the day columns begin where it ends.
constexpr int kRuler = 56;
constexpr int kBandLaneStep = 22;
// The all-day band shows at most this many lanes. Appointments beyond them are counted in a "+n"
// line.
constexpr int kBandLanes = 3;
constexpr int kInitialScrollHour = 8;
// Turns minutes since midnight into pixels and back, so blocks, the line for now and the time of a
// tap agree on one scale.
constexpr double kPixelsPerMinute = double(layout::kSlotHeight) / layout::kSlotMinutes;
// Timeline.
constexpr int kTimelineHeader = 44;
// The scroll step sideways; a day is at least as wide as the settings say.
constexpr int kTimelineMinColumn = 44;
// The bars' lanes start this far below a row's top.
constexpr int kTimelineLaneTop = 3;
// From this many appointments a replaced list is freed on a worker.
constexpr qsizetype kReleaseElsewhereFrom = 2000;
// From this many appointments a month's new list is laid out on a worker: sorting a busy month
// into lanes held the window for longer than a frame.
constexpr qsizetype kLayOutElsewhereFrom = 4000;
// Schedule.
constexpr int kScheduleHeader = 32;
constexpr int kScheduleRow = 40;
constexpr int kScheduleTime = 88;

// Qt counts Monday as 1 and Sunday as 7, so Saturday (6) and Sunday are the two days that pass.
bool isWeekend(const QDate& date) { return date.dayOfWeek() >= Qt::Saturday; }

// Works on a copy of the font. The size is set in pixels because the rows and lanes are fixed
// pixel heights; it also gives fontKey a real number, as pixelSize() is -1 for a font set in
// points.
QFont sized(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal) {
  QFont font = base;
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

// Read afresh on each paint, so a change of language needs no more than a repaint to show in names
// and digits.
QLocale appLocale() { return toQLocale(LocaleSettings::instance().currentLocale()); }

// Readable text on a fill: white on dark colours, black on light ones.
QColor textOn(const QColor& fill) {
  // Green counts most towards perceived brightness and blue least. Pure red gives 0.299 and gets
  // white text; pure yellow gives 0.299 + 0.587 = 0.886 and gets black.
  const double luminance = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
  return luminance < 0.62 ? QColor(Qt::white) : QColor(Qt::black);
}

// Text laid out once. A busy view draws the same titles frame after frame, and shaping text is
// most of what a block costs; while a window is resized every width is new, so a title that fits
// is kept by its text alone, and one that must be cut is cut to a width rounded down to 4 px.
// The caches are bounded, so memory stays flat however many months are shown.
QString fontKey(const QFont& font) {
  // Size, weight and family tell cached entries apart. A font that differs in another property
  // would need it added here, or it would share the entry of its twin.
  return QString::number(font.pixelSize()) + u'/' + QString::number(font.weight()) + u'/' + font.family();
}

// The reference points into the cache and holds until the next call, which may insert or clear.
// Use it at once, as drawLine does. The cache has no lock, so this belongs on the window's thread.
const QStaticText& staticLine(const QString& line, const QFont& font) {
  static QHash<QString, QStaticText> cache;
  // The control character keeps text and font key apart, so a title that ends in digits cannot run
  // into the font size and match another entry.
  const QString key = line + QChar(0x1F) + fontKey(font);
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  // Emptied whole before the insert, so the entry returned below is not lost to the clearing.
  if (cache.size() >= 4000) cache.clear();
  QStaticText text(line);
  text.setTextFormat(Qt::PlainText);
  text.setPerformanceHint(QStaticText::AggressiveCaching);
  // Lays the text out now with this font, so that size() is right for the caller and drawing with
  // the same font need not shape it again.
  text.prepare(QTransform(), font);
  return *cache.insert(key, text);
}

// The title as it fits into `width`: whole when it fits, else elided.
QString fittedLine(const QString& subject, const QFont& font, int width) {
  // Two steps, two caches: the full width of a title, which does not depend on the block, and the
  // shortened text for each rounded width.
  static QHash<QString, double> advances;
  static QHash<QString, QString> elided;
  constexpr qsizetype kLongest = 400;  // more than any block shows
  const QString head = subject.left(kLongest);
  const QString key = head + QChar(0x1F) + fontKey(font);
  auto advance = advances.constFind(key);
  if (advance == advances.constEnd()) {
    if (advances.size() >= 4000) advances.clear();
    // The largest double stands for "does not fit at any width". Very long titles skip the costly
    // measuring this way, and titles with a line break are sent through elision instead of being
    // drawn whole.
    const double measured = subject.size() > kLongest || subject.contains(u'\n')
                                ? std::numeric_limits<double>::max()
                                : QFontMetricsF(font).horizontalAdvance(subject);
    advance = advances.insert(key, measured);
  }
  // One pixel is kept spare: a title measuring 99.5 is not drawn whole in a width of 100, while
  // one of 99 is.
  if (*advance <= width - 1) return subject;
  // Integer division comes first: 103 / 4 * 4 is 100, so widths 100 to 103 share one entry. Widths
  // below 4 would give 0 and are raised to 1.
  const int rounded = std::max(1, width / 4 * 4);
  const QString cutKey = key + QChar(0x1F) + QString::number(rounded);
  auto cut = elided.constFind(cutKey);
  if (cut != elided.constEnd()) return *cut;
  if (elided.size() >= 4000) elided.clear();
  return *elided.insert(cutKey, BoundedText::elided(subject, font, rounded));
}

// Draws one line of text in `rect`, aligned as asked (horizontally and vertically centred or top).
void drawLine(QPainter& p, const QRectF& rect, Qt::Alignment alignment, const QString& text) {
  // Uses the painter's current font, so set it before calling. The width is cut to whole pixels,
  // 57.8 to 57, so the fitted text does not exceed the rectangle by a fraction.
  const QStaticText& line = staticLine(fittedLine(text, p.font(), int(rect.width())), p.font());
  const QSizeF size = line.size();
  // Left is the default. The flags are taken literally and not mirrored, so callers pass leading
  // text through QStyle::visualAlignment first.
  double x = rect.left();
  if (alignment & Qt::AlignRight) x = rect.right() - size.width();
  if (alignment & Qt::AlignHCenter) x = rect.center().x() - size.width() / 2;
  // Whatever is not asked to be at the top is centred vertically; a bottom flag has no effect
  // here.
  const double y = (alignment & Qt::AlignTop) ? rect.top() : rect.center().y() - size.height() / 2;
  p.drawStaticText(QPointF(x, y), line);
}

// The cell's bounds are already mirrored for the reading direction, so just the number's corner
// has to be chosen here. Leaves pen, brush and font changed, which the caller sets anew for what
// it draws next.
void paintDefaultCell(QPainter& p, const CalendarCellDetails& cell, const QFont& base, const QLocale& locale) {
  const AppColors colors = AppTheme::colors();
  p.setPen(QPen(colors.separator(), 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(cell.bounds);
  const bool rtl = p.layoutDirection() == Qt::RightToLeft;
  // The number's 24 px box sits 4 px in from the leading corner. With bounds from 100 to 200 it
  // covers 104 to 128 left to right, and 172 to 196 right to left.
  const QRectF box(rtl ? cell.bounds.right() - 28 : cell.bounds.left() + 4, cell.bounds.top() + 4, 24, 24);
  QColor number = isWeekend(cell.date) ? colors.tertiaryLabel() : colors.label();
  if (cell.isToday) {
    p.setPen(Qt::NoPen);
    p.setBrush(colors.calendarSelection());
    p.drawEllipse(box);
    number = Qt::white;
  }
  p.setPen(number);
  p.setFont(sized(base, 12, cell.isToday ? QFont::Bold : QFont::Normal));
  drawLine(p, box, Qt::AlignCenter, locale.toString(cell.date.day()));
}

}  // namespace

CalendarView::CalendarView(CalendarController* controller, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _vbar(new QScrollBar(Qt::Vertical, this)),
      _hbar(new QScrollBar(Qt::Horizontal, this)),
      _spinner(new QTimer(this)) {
  setObjectName(QStringLiteral("calendarView"));
  setFocusPolicy(Qt::StrongFocus);
  // Tells Qt not to clear the widget before painting, which avoids flicker. In return paintEvent
  // must cover the whole area itself, and it does so by filling it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Hidden until ensureLayout finds content larger than the view. timeColumnWidth also looks at
  // this state to decide whether to leave room for the bar.
  _vbar->hide();
  _hbar->hide();
  // Geometry reads the scroll bars' values while painting, so scrolling needs a repaint but no new
  // layout.
  connect(_vbar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
  connect(_hbar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
  // At 12 degrees a tick, a full turn takes 30 ticks of 30 ms, about 0.9 seconds.
  _spinner->setInterval(30);
  connect(_spinner, &QTimer::timeout, this, [this] {
    _spinAngle = (_spinAngle + 12) % 360;
    // Only the ring: a busy month painted whole at every turn of it kept the window busy while
    // the month loads.
    update(spinnerRect().toAlignedRect().adjusted(-2, -2, 2, 2));
  });
  if (_controller) {
    connect(_controller, &CalendarController::displayDateChanged, this, &CalendarView::updateVisibleDates);
    connect(_controller, &CalendarController::viewChanged, this, [this] {
      // An offset from the old view means nothing in the new one, whose content has another height
      // and width, so both bars go back to the start.
      _vbar->setValue(0);
      _hbar->setValue(0);
      updateVisibleDates();
      if (layout::drawnView(_controller->view()) == CalendarViewKind::day ||
          layout::drawnView(_controller->view()) == CalendarViewKind::week) {
        // Day and week open at the morning instead of midnight. setVerticalScroll lays out first,
        // so the bar has the new view's range by then; with the old range the value could be
        // clamped.
        setVerticalScroll(kInitialScrollHour * 60 * int(kPixelsPerMinute));
      }
    });
    connect(_controller, &CalendarController::selectedDateChanged, this, qOverload<>(&QWidget::update));
  }
  // Day and month names and digits follow the interface language.
  connect(&LocaleSettings::instance(), &LocaleSettings::currentLocaleChanged, this, [this] {
    // The arranged pieces hold no text, so they stay valid and the data version is left alone.
    // Names and digits are formatted during painting.
    invalidateLayout();
    update();
  });
  // The controller's signals report later changes, so its present date and view are picked up
  // here.
  updateVisibleDates();
}

CalendarView::~CalendarView() {
  // A busy month's appointments take a while to free, and leaving the page should not wait for
  // it: they are let go on a worker (the page's source lets go of its own copies the same way).
  if (!_appointments.isEmpty()) releaseElsewhere(std::exchange(_appointments, {}));
  // A month still being laid out sits in _incoming. Its coroutine later finds its QPointer null
  // and stops without touching the view.
  if (!_incoming.isEmpty()) releaseElsewhere(std::exchange(_incoming, {}));
}

// Switches sources: drops the old one's signals, forgets what was asked of it, shows what the new
// one already holds and then asks it to load. The view does not delete the old source.
void CalendarView::setDataSource(CalendarViewSource* source) {
  if (_source == source) return;
  if (_source) disconnect(_source, nullptr, this, nullptr);
  _source = source;
  // requestLoad skips a range it has already asked for. Without this reset the new source would
  // not be asked when the shown days stay the same.
  _requestedFirst = {};
  _requestedLast = {};
  _loading = false;
  if (_source) {
    connect(_source, &CalendarViewSource::appointmentsAdded, this, &CalendarView::reloadAppointments);
    connect(_source, &CalendarViewSource::appointmentsRemoved, this, &CalendarView::reloadAppointments);
    connect(_source, &CalendarViewSource::resetted, this, &CalendarView::reloadAppointments);
    connect(_source, &CalendarViewSource::resourcesChanged, this, &CalendarView::reloadAppointments);
    connect(_source, &CalendarViewSource::loadFinished, this, [this] {
      // Cleared before the reload, since updateSpinner decides by the loading state. The reload
      // may itself start a layout on a worker, and the ring then keeps turning until that is done.
      _loading = false;
      reloadAppointments();
      updateSpinner();
    });
  }
  reloadAppointments();
  updateSpinner();
  // Last on purpose: the source may finish inside this call, and its loadFinished signal has to
  // find the connections above in place.
  requestLoad();
}

void CalendarView::setSettings(const CalendarViewSettings& settings) {
  _settings = settings;
  // paintTimeline divides by the row height to find the visible rows, so it must not be zero.
  _settings.resourceRowHeight = std::max(1, _settings.resourceRowHeight);
  _settings.resourcePanelWidth = std::max(0, _settings.resourcePanelWidth);
  // A new first day of the week can shift the days shown, which then brings a reload and a load
  // request with it.
  updateVisibleDates();
  invalidateData();
  update();
}

// Painters change looks and not positions, so this and the two setters below repaint without a new
// layout. An empty painter brings back the built-in look.
void CalendarView::setCellPainter(CellPainter painter) {
  _cellPainter = std::move(painter);
  update();
}

void CalendarView::setAppointmentPainter(AppointmentPainter painter) {
  _appointmentPainter = std::move(painter);
  update();
}

void CalendarView::setResourcePainter(ResourcePainter painter) {
  _resourcePainter = std::move(painter);
  update();
}

// Brings the view in line with the controller. Changed dates lead to a reload, a load request and
// the signals, in that order, so listeners find the view already holding the new days.
void CalendarView::updateVisibleDates() {
  if (!_controller) return;
  const QList<QDate> dates =
      layout::visibleDates(_controller->view(), _controller->displayDate(), _settings.firstDayOfWeek);
  // Done before the dates are compared: switching between two views that show the same days still
  // needs another arrangement.
  invalidateData();
  update();
  if (dates == _visibleDates) return;
  // Stored before the calls below, since both reloadAppointments and requestLoad take their range
  // from this member.
  _visibleDates = dates;
  reloadAppointments();
  requestLoad();
  emit visibleDatesChanged(dates);
  if (!dates.isEmpty()) emit displayedMonthChanged(layout::middleDate(dates));
}

// Fetches the shown days' list and either takes it over at once or, for a large month on unchanged
// days, hands it to layOutElsewhere. Without a source or valid dates the view ends up with empty
// lists. Comparing lists by isSharedWith costs the same for ten entries or ten thousand.
void CalendarView::reloadAppointments() {
  // A shared copy, kept to tell at the end whether the resources were replaced. Comparing after
  // the assignment without it would find the list equal to itself.
  const QList<CalendarResource> resourcesBefore = _resources;
  QList<CalendarAppointment> incoming;
  QList<CalendarResource> resources;
  const QDate first = _visibleDates.isEmpty() ? QDate() : _visibleDates.first();
  const QDate last = _visibleDates.isEmpty() ? QDate() : _visibleDates.last();
  if (_source && first.isValid()) {
    // Only ever the shown days: a source is never asked for an open-ended range.
    incoming = _source->appointments(first, last);
    resources = _source->resources();
  }
  // The list being laid out handed back again (its load finished meanwhile): it stays on its way.
  if (_layingOut && incoming.isSharedWith(_incoming) && resources.isSharedWith(_resources)) return;
  // Whatever is on its way is out of date now.
  ++_layoutRound;
  // The new round number already makes a running worker's result be dropped, so the view stops
  // waiting for it here.
  _layingOut = false;
  if (!_incoming.isEmpty()) releaseElsewhere(std::exchange(_incoming, {}));
  // A busy month coming in for the days already shown is laid out on a worker; the view shows
  // what it showed until then (the loading ring stays). Other days are laid out at once, as the
  // days shown must match the grid painted.
  const bool sameDays = first.isValid() && first == _appointmentsFirst && last == _appointmentsLast;
  const bool month = _controller && layout::drawnView(_controller->view()) == CalendarViewKind::month;
  if (sameDays && month && incoming.size() >= kLayOutElsewhereFrom && !incoming.isSharedWith(_appointments) &&
      resources.isSharedWith(_resources)) {
    // The held list stays in _appointments meanwhile, so the indices in the current bars, cells
    // and hits still point at the right entries.
    _incoming = incoming;
    _layingOut = true;
    updateSpinner();
    // Lane count and indicator setting are passed by value, as the worker must not read the
    // widget. layOutElsewhere compares them with the view's state when it comes back.
    launch(layOutElsewhere(this, std::move(incoming), first, monthLanesFitting(), _settings.showMoreIndicator,
                           _layoutRound),
           QStringLiteral("CalendarView"));
    return;
  }
  QList<CalendarAppointment> previous = std::exchange(_appointments, std::move(incoming));
  _resources = std::move(resources);
  // Remembered so that the next reload can tell fresh data for the same days from a move to other
  // days.
  _appointmentsFirst = first;
  _appointmentsLast = last;
  // A busy month's appointments take a while to free: not on the window's thread. Their values
  // are implicitly shared with atomic counts, so any thread may let go of them.
  if (previous.size() >= kReleaseElsewhereFrom && !previous.isSharedWith(_appointments)) {
    releaseElsewhere(std::move(previous));
  }
  // The source handing back the very list the view holds (its load finished with nothing new)
  // changes nothing drawn: laying a busy month out again would hold the window for nothing.
  if (!previous.isSharedWith(_appointments) || !resourcesBefore.isSharedWith(_resources)) {
    invalidateData();
  }
  updateSpinner();
  update();
}

// Lays out a month on a worker and installs the result back in the view. The parameters are taken
// by value because they must outlive the caller, which returns while the work goes on. The view is
// held by a QPointer, as it may be gone by then.
QCoro::Task<void> CalendarView::layOutElsewhere(QPointer<CalendarView> self, QList<CalendarAppointment> incoming,
                                                QDate first, int lanes, bool more, quint64 round) {
  // The closure owns shares of its input and touches no member, so the view stays usable meanwhile
  // and may even be destroyed.
  MonthLayout laid = co_await computeElsewhere([incoming, first, lanes, more] {
    const std::vector<layout::DaySpan> spans = layout::daySpans(incoming);
    MonthLayout out;
    out.bars = layout::layoutBars(first, layout::kMonthWeeks, 7, incoming, spans, lanes, more);
    out.cells = monthCells(first, incoming, spans);
    return out;
  });
  // Each reload that goes ahead raises _layoutRound. A result from an older round describes a list
  // that has been replaced, so it is dropped; the newer round looks after the loading state.
  if (!self || round != self->_layoutRound) co_return;
  CalendarView* view = self.data();
  view->_layingOut = false;
  // Moves the waiting list into place and leaves _incoming empty. It has to happen before the bars
  // are stored, since their indices refer to this list.
  QList<CalendarAppointment> previous = std::exchange(view->_appointments, std::exchange(view->_incoming, {}));
  if (previous.size() >= kReleaseElsewhereFrom) releaseElsewhere(std::move(previous));
  // Comes before the results are stored because it raises the data version, which they are marked
  // with below.
  view->invalidateData();
  // Laid out for what the view still shows (a resize or a change of settings meanwhile is laid
  // out again when painted).
  if (view->_controller && layout::drawnView(view->_controller->view()) == CalendarViewKind::month &&
      !view->_visibleDates.isEmpty() && view->_visibleDates.first() == first && lanes == view->monthLanesFitting() &&
      more == view->_settings.showMoreIndicator) {
    view->_bars = std::move(laid.bars);
    view->_cellIndices = std::move(laid.cells);
    // Marks the bars and cells as made for the current data and lane count. ensureLayout then
    // skips that costly part, yet still works out row heights and scroll ranges, as the layout as
    // a whole is invalid. Without the mark the whole month would be arranged again on the window's
    // thread.
    view->_laidOutVersion = view->_dataVersion;
    view->_laidOutLanes = lanes;
  }
  view->updateSpinner();
  view->update();
}

void CalendarView::updateSpinner() {
  if (!isLoading()) {
    _spinner->stop();
  } else if (!_spinner->isActive()) {
    // Started just when idle, since starting a running timer begins its interval again, and
    // frequent calls could hold the ring still.
    _spinner->start();
  }
}

// Asks the source for the shown days. The same range is not asked for twice in a row, so repeated
// updates cause no second load.
void CalendarView::requestLoad() {
  if (!_source || _visibleDates.isEmpty()) return;
  const QDate first = _visibleDates.first();
  const QDate last = _visibleDates.last();
  if (first == _requestedFirst && last == _requestedLast) return;
  _requestedFirst = first;
  _requestedLast = last;
  // Set before the call below. If the source finishes inside it, loadFinished clears the flag;
  // setting it afterwards would leave the ring turning.
  _loading = true;
  updateSpinner();
  _source->handleLoadMore(first, last);  // may finish at once
}

// Marks geometry as stale, as after a resize. The arranged pieces are kept and reused where the
// lane count allows it.
void CalendarView::invalidateLayout() { _layoutValid = false; }

void CalendarView::invalidateData() {
  // ensureLayout compares this number with the one it last worked from, and arranges the
  // appointments anew when they differ.
  ++_dataVersion;
  invalidateLayout();
}

int CalendarView::verticalScroll() const { return _vbar->value(); }

// Lays out first so that the bar's range matches the present content; the bar clamps the value to
// that range.
void CalendarView::setVerticalScroll(int value) {
  ensureLayout();
  _vbar->setValue(value);
}

// Mirrors a rectangle for right-to-left layouts. In a view 800 wide, one from 100 to 150 lands at
// 650 to 700. Apply it once: a second call undoes the first.
QRectF CalendarView::visual(const QRectF& r) const {
  if (layoutDirection() != Qt::RightToLeft) return r;
  return QRectF(width() - r.right(), r.top(), r.width(), r.height());
}

// The reverse step for pointer positions, so they can be compared with the hits, which are stored
// unmirrored.
QPointF CalendarView::logicalPoint(const QPoint& point) const {
  if (layoutDirection() != Qt::RightToLeft) return point;
  return QPointF(width() - point.x(), point.y());
}

// ---- geometry ---------------------------------------------------------------------------------

int CalendarView::monthHeaderHeight() const { return kMonthHeader; }

// A cell in unmirrored widget coordinates, with scrolling already taken off. Needs _rowTops from
// ensureLayout, which holds one entry more than there are rows, so that row + 1 is valid for the
// last one.
QRectF CalendarView::monthCell(int row, int column) const {
  const double columnWidth = width() / 7.0;
  const double top = kMonthHeader + _rowTops[size_t(row)] - _vbar->value();
  return QRectF(column * columnWidth, top, columnWidth, _rowTops[size_t(row) + 1] - _rowTops[size_t(row)]);
}

int CalendarView::timeSlotDays() const { return int(_visibleDates.size()); }

double CalendarView::timeColumnWidth() const {
  // The day columns end where the vertical scroll bar starts, so no block hides under it.
  const int bar = _vbar->isHidden() ? 0 : _vbar->width();
  // In a view 772 wide with a 16 px bar, seven days get (772 - 56 - 16) / 7 = 100 px each. The
  // lower bounds keep the divisor and the result above zero.
  return std::max(1.0, double(width() - kRuler - bar) / std::max(1, timeSlotDays()));
}

int CalendarView::allDayBandHeight() const {
  // Depends on the lanes found by the last layout of the band, so it is to be read after _band has
  // been refreshed.
  const int lanes = std::min(kBandLanes, _band.lanesNeeded.empty() ? 0 : _band.lanesNeeded[0]);
  // No lane or one lane gives 28 px, two give 50, three or more give 72.
  return std::max(28, 6 + lanes * kBandLaneStep);
}

double CalendarView::timelineColumnWidth() const {
  const int days = std::max(1, int(_visibleDates.size()));
  // Columns stretch to fill the view but do not go below the set width. With 900 px beside the
  // panel and a setting of 60, seven days get about 128 px each, while thirty stay at 60 and need
  // 1800 px, so the view scrolls sideways.
  return std::max<double>(std::max(1, _settings.timelineDayWidth), double(width() - _settings.resourcePanelWidth) / days);
}

int CalendarView::monthLanesFitting() const {
  const double base = std::max(0.0, double(height() - kMonthHeader) / layout::kMonthWeeks);
  // A week 100 px high has room for (100 - 30 - 2) / 20 = 3 lanes. One is the minimum, however low
  // the window is.
  const int fit = std::max(1, int((base - kLaneTop - 2) / kLaneStep));
  // With the indicator, the lanes must fit the week's height. Without it the weeks grow to hold
  // their bars, so the limit does not depend on the window's size.
  return _settings.showMoreIndicator ? std::min(layout::kMonthLimitWithMore, fit) : layout::kMonthLimitWithoutMore;
}

// Lists, for each day of the grid, the indices of the appointments touching it, in list order.
// spans must come from the same list, as entry i of one describes entry i of the other. It touches
// no widget state, which lets the worker call it.
std::vector<std::vector<int>> CalendarView::monthCells(const QDate& first, const QList<CalendarAppointment>& appointments,
                                                       const std::vector<layout::DaySpan>& spans) {
  constexpr int days = layout::kMonthWeeks * 7;
  std::vector<std::vector<int>> cells(static_cast<size_t>(days));
  for (int i = 0; i < appointments.size(); ++i) {
    const layout::DaySpan& span = spans[size_t(i)];
    // Leaves out appointments without a valid span and those wholly before or after the grid.
    if (!span.first.isValid() || span.last < first || span.first > first.addDays(days - 1)) continue;
    // Cuts the span to the grid: one that began two days before the first cell starts at -2 and is
    // counted from cell 0.
    const qint64 from = std::max<qint64>(0, first.daysTo(span.first));
    const qint64 to = std::min<qint64>(days - 1, first.daysTo(span.last));
    for (qint64 d = from; d <= to; ++d) cells[size_t(d)].push_back(i);
  }
  return cells;
}

// Brings pieces, row positions and scroll ranges up to date, and returns at once when nothing
// changed. Arranging appointments is the dear part, so that is repeated for new data or another
// lane count, while sizes are worked out on each invalid layout.
void CalendarView::ensureLayout() const {
  if (_layoutValid || !_controller) return;
  // Set before the work, so a call that arrives while the scroll bars are being changed returns
  // instead of starting over.
  _layoutValid = true;
  // Compared before the next line overwrites the stored version; the other way round new data
  // would go unnoticed.
  const bool sameData = _laidOutVersion == _dataVersion;
  _laidOutVersion = _dataVersion;
  const CalendarViewKind view = layout::drawnView(_controller->view());
  const int days = int(_visibleDates.size());
  const QDate first = _visibleDates.isEmpty() ? QDate() : _visibleDates.first();
  // The content is as wide as the view unless a timeline says otherwise below, so the other views
  // get no sideways range.
  _contentWidth = width();
  int viewportHeight = height();
  int viewportWidth = width();
  switch (view) {
    case CalendarViewKind::month: {
      const int rows = layout::kMonthWeeks;
      const double base = std::max(0.0, double(height() - kMonthHeader) / rows);
      const bool more = _settings.showMoreIndicator;
      _monthLanes = monthLanesFitting();
      // Each appointment's days, worked out once for the bars and the cells.
      const bool laneChange = !sameData || _laidOutLanes != _monthLanes;
      const std::vector<layout::DaySpan> spans = laneChange ? layout::daySpans(_appointments) : std::vector<layout::DaySpan>();
      if (laneChange) {
        _bars = layout::layoutBars(first, rows, 7, _appointments, spans, _monthLanes, more);
        _laidOutLanes = _monthLanes;
      }
      // Running totals: entry r is where week r begins and the last entry is the height of all
      // weeks together.
      _rowTops.assign(size_t(rows + 1), 0.0);
      for (int r = 0; r < rows; ++r) {
        double rowHeight = base;
        // Without the indicator a crowded week grows: six lanes need 30 + 6 * 20 + 4 = 154 px, and
        // the month then scrolls.
        if (!more) rowHeight = std::max(base, double(kLaneTop + _bars.lanesNeeded[size_t(r)] * kLaneStep + 4));
        _rowTops[size_t(r) + 1] = _rowTops[size_t(r)] + rowHeight;
      }
      // New data also makes laneChange true, so spans is filled whenever this line uses it.
      if (!sameData) _cellIndices = monthCells(first, _appointments, spans);
      _contentHeight = int(std::ceil(_rowTops.back()));
      viewportHeight = height() - kMonthHeader;
      break;
    }
    case CalendarViewKind::day:
    case CalendarViewKind::week: {
      if (!sameData) {
        QList<CalendarAppointment> band;
        // The band is laid out from a list of its own, so its pieces count positions in that list.
        // _bandIndex leads from there back to _appointments and must be rebuilt together with it.
        _bandIndex.clear();
        for (int i = 0; i < _appointments.size(); ++i) {
          if (layout::inAllDayBand(_appointments.at(i))) {
            band.append(_appointments.at(i));
            _bandIndex.push_back(i);
          }
        }
        // One row with a column per day, limited to the band's lanes.
        _band = layout::layoutBars(first, 1, days, band, kBandLanes, true);
        _timed = layout::layoutTimed(first, days, _appointments);
      }
      _contentHeight = layout::kDayHeight;
      // Taken after the band's layout, since its height depends on the lanes found there. Header
      // and band stay put, so just the rest scrolls.
      viewportHeight = height() - kDayHeader - allDayBandHeight();
      break;
    }
    case CalendarViewKind::timelineDay:
    case CalendarViewKind::timelineWeek:
    case CalendarViewKind::timelineMonth: {
      if (!sameData) _timeline = layout::layoutTimeline(first, days, _resources, _appointments);
      // Without resources the rows may grow to the height left under the header. paintTimeline
      // repeats this sum, and the two must agree or rows would be painted where the scroll range
      // does not expect them.
      const int rowHeight = _resources.isEmpty() ? std::max(_settings.resourceRowHeight, height() - kTimelineHeader)
                                                 : _settings.resourceRowHeight;
      // A row of 60 px holds (60 - 3 - 2) / 20 = 2 lanes.
      const int lanes = std::max(1, (rowHeight - kTimelineLaneTop - 2) / kLaneStep);
      if (!_settings.timelineBars) {
        _timelineBars.clear();
      } else if (!sameData || lanes != _timelineLanes || _timelineBars.size() != size_t(_timeline.rows)) {
        _timelineBars = layout::layoutTimelineBars(_timeline, first, _appointments, lanes);
        _timelineLanes = lanes;
      }
      _contentHeight = _timeline.rows * rowHeight;
      _contentWidth = int(std::ceil(days * timelineColumnWidth()));
      viewportHeight = height() - kTimelineHeader;
      viewportWidth = width() - _settings.resourcePanelWidth;
      break;
    }
    default: {  // schedule
      if (!sameData) {
        _schedule = layout::layoutSchedule(first, _visibleDates.isEmpty() ? QDate() : _visibleDates.last(), _appointments);
      }
      _contentHeight = 0;
      // A negative appointment index marks a date header, which is lower than an appointment's
      // row.
      for (const layout::ScheduleLine& line : _schedule) _contentHeight += line.appointment < 0 ? kScheduleHeader : kScheduleRow;
      break;
    }
  }
  auto* self = const_cast<CalendarView*>(this);
  const bool vertical = _contentHeight > viewportHeight;
  // The bar's value is the number of pixels scrolled away: content of 900 in a view of 600 gives a
  // range of 0 to 300. Setting the range also pulls back a value that has become too large.
  _vbar->setRange(0, std::max(0, _contentHeight - std::max(0, viewportHeight)));
  _vbar->setPageStep(std::max(1, viewportHeight));
  _vbar->setSingleStep(layout::kSlotHeight / 2);
  _vbar->setVisible(vertical);
  // The month's columns are a seventh of the width each, so it does not need to scroll sideways.
  const bool horizontal = _contentWidth > viewportWidth && view != CalendarViewKind::month;
  _hbar->setRange(0, std::max(0, _contentWidth - viewportWidth));
  _hbar->setPageStep(std::max(1, viewportWidth));
  _hbar->setSingleStep(kTimelineMinColumn);
  _hbar->setVisible(horizontal);
  // Runs after both bars were shown or hidden, as the length of each depends on whether the other
  // is visible.
  self->updateScrollBars();
}

void CalendarView::updateScrollBars() {
  const int extent = std::max(8, _vbar->sizeHint().width());
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // The vertical bar stands at the trailing edge, which is the left one in right-to-left layouts,
  // and ends above the horizontal bar when that is shown.
  _vbar->setGeometry(rtl ? 0 : width() - extent, 0, extent, height() - (_hbar->isVisible() ? extent : 0));
  _hbar->setGeometry(0, height() - extent, width() - (_vbar->isVisible() ? extent : 0), extent);
}

// ---- painting ---------------------------------------------------------------------------------

void CalendarView::paintEvent(QPaintEvent* event) {
  // The loading ring asks for a small area at each tick. paintMonth uses this rectangle to skip
  // drawing the cells and bars outside it.
  _exposed = event->rect();
  ensureLayout();
  // Hits are rebuilt from nothing by each paint, so the painters must record them even for parts
  // they do not draw.
  _hits.clear();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setLayoutDirection(layoutDirection());
  p.fillRect(rect(), AppTheme::colors().background());
  if (!_controller) return;
  switch (layout::drawnView(_controller->view())) {
    case CalendarViewKind::month:
      paintMonth(p);
      break;
    case CalendarViewKind::day:
    case CalendarViewKind::week:
      paintTimeSlots(p);
      break;
    case CalendarViewKind::timelineDay:
    case CalendarViewKind::timelineWeek:
    case CalendarViewKind::timelineMonth:
      paintTimeline(p);
      break;
    default:
      paintSchedule(p);
      break;
  }
  // Drawn last so that the ring lies on top of the view.
  if (isLoading()) paintLoading(p);
}

// Order matters: whatever is added later counts as lying on top, since tapAt searches from the
// end. Rectangles are stored unmirrored.
void CalendarView::addHit(Hit hit) const { _hits.push_back(std::move(hit)); }

void CalendarView::paintAppointment(QPainter& p, const CalendarAppointmentDetails& details) const {
  p.save();
  // Intersecting keeps the caller's clip as well, so a half scrolled block neither leaves its
  // bounds nor paints over a header. The surrounding save and restore stop a custom painter's
  // changes from reaching the next block.
  p.setClipRect(details.bounds, Qt::IntersectClip);
  if (_appointmentPainter) {
    _appointmentPainter(p, details);
  } else {
    paintDefaultAppointment(p, details);
  }
  p.restore();
}

bool CalendarView::isSliver(const QRectF& bounds) { return bounds.width() < 8 || bounds.height() < 8; }

// Smoothing is switched off, as the soft edges of a bar one or two pixels wide would blur it into
// the background.
void CalendarView::paintSliver(QPainter& p, const QRectF& bounds, const QColor& fill) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(bounds, fill);
  p.restore();
}

// The built-in look: a filled block with the title of the first appointment in the details. Tiny
// blocks become plain bars, low or narrow ones get a single line, larger ones wrapped text.
void CalendarView::paintDefaultAppointment(QPainter& p, const CalendarAppointmentDetails& details) {
  if (details.appointments.isEmpty() || details.bounds.width() < 1 || details.bounds.height() < 1) return;
  const CalendarAppointment& a = details.appointments.first();
  const QColor fill = a.color.isValid() ? a.color : AppTheme::colors().accent();
  if (isSliver(details.bounds)) {
    paintSliver(p, details.bounds, fill);
    return;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(details.bounds, 2, 2);
  // Leaves a margin of 4 px at the sides and 1 px above and below. A block too narrow for text
  // after that keeps its colour alone.
  const QRectF text = details.bounds.adjusted(4, 1, -4, -1);
  if (text.width() < 4) return;
  QFont font = sized(p.font(), 11, QFont::Bold);
  p.setFont(font);
  p.setPen(textOn(fill));
  const QFontMetricsF metrics(font);
  // Narrow blocks (many side by side) keep one elided line rather than a word broken per line.
  const int lineCount = text.width() < 48 ? 1 : std::max(1, int(text.height() / metrics.lineSpacing()));
  const Qt::Alignment leading = QStyle::visualAlignment(p.layoutDirection(), Qt::AlignLeading);
  if (lineCount == 1) {
    drawLine(p, text, leading | Qt::AlignVCenter, a.subject);
    return;
  }
  // Several lines: wrapped once per title, width (rounded down to 4 px) and line count.
  static QHash<QString, QStringList> wrapped;
  const int rounded = std::max(1, int(text.width()) / 4 * 4);
  // Eight lines are the most a block shows, which bounds the wrapping work and the number of
  // different keys for one title.
  const int maxLines = std::min(lineCount, 8);
  // Holds whatever changes the wrapping: title, width, line count and font. Long titles are cut to
  // 2000 characters to keep the key small.
  const QString key = a.subject.left(2000) + QChar(0x1F) + QString::number(rounded) + u'/' +
                      QString::number(maxLines) + u'/' + fontKey(font);
  auto it = wrapped.constFind(key);
  if (it == wrapped.constEnd()) {
    if (wrapped.size() >= 2000) wrapped.clear();
    it = wrapped.insert(key, BoundedText::lines(a.subject, font, rounded, maxLines));
  }
  double y = text.top();
  for (const QString& line : *it) {
    drawLine(p, QRectF(text.left(), y, text.width(), metrics.lineSpacing()), leading | Qt::AlignTop, line);
    y += metrics.lineSpacing();
  }
}

// Expects an unmirrored rectangle and mirrors it itself. The frame is drawn 1 px inside, so the 2
// px pen stays within the cell.
void CalendarView::paintSelection(QPainter& p, const QRectF& logical) const {
  if (_settings.transparentSelection) return;
  p.setPen(QPen(AppTheme::colors().calendarSelection(), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(visual(logical).adjusted(1, 1, -1, -1), 4, 4);
}

// Draws week by week: cells, then bars, then the "+n" lines, so later hits lie above the cells.
// The weekday header comes last and covers nothing of the weeks, which are clipped to the area
// below it.
void CalendarView::paintMonth(QPainter& p) const {
  const AppColors colors = AppTheme::colors();
  const QLocale locale = appLocale();
  const QDate today = AppClock::today();
  const QDate first = _visibleDates.value(0);
  const QDate middle = layout::middleDate(_visibleDates);
  const double columnWidth = width() / 7.0;
  const QFont base = font();

  p.save();
  p.setClipRect(QRectF(0, kMonthHeader, width(), height() - kMonthHeader));
  for (int row = 0; row < layout::kMonthWeeks; ++row) {
    const QRectF rowRect = monthCell(row, 0);
    if (rowRect.bottom() < kMonthHeader || rowRect.top() > height()) continue;
    for (int column = 0; column < 7; ++column) {
      const int cellIndex = row * 7 + column;
      const QDate date = first.addDays(cellIndex);
      const QRectF cell = monthCell(row, column);
      CalendarCellDetails details;
      details.date = date;
      details.bounds = visual(cell);
      details.isToday = date == today;
      details.inDisplayedMonth = date.month() == middle.month();
      // A cell outside what is painted again (the loading ring's turn) keeps its hits only.
      const bool painted = details.bounds.intersects(QRectF(_exposed));
      // The cell's appointments are copied for a custom painter alone; the built-in cell draws
      // just the frame and the number.
      if (painted && _cellPainter) {
        details.appointments.reserve(qsizetype(_cellIndices[size_t(cellIndex)].size()));
        for (int i : _cellIndices[size_t(cellIndex)]) details.appointments.append(_appointments.at(i));
        p.save();
        _cellPainter(p, details);
        p.restore();
      } else if (painted) {
        paintDefaultCell(p, details, base, locale);
      }
      // Recorded whether or not the cell was painted, because paintEvent emptied the hits.
      // Skipping it would make most of the month deaf to taps after a turn of the loading ring.
      addHit({cell, CalendarTap::Element::cell, date, _cellIndices[size_t(cellIndex)]});
    }
    for (const layout::BarPiece& piece : _bars.pieces) {
      if (piece.row != row) continue;
      const QRectF top = monthCell(row, piece.firstColumn);
      // With columns of 100 px, a piece over columns 2 to 4 starts at 202 and is 296 wide, which
      // leaves 2 px free at either end.
      const QRectF bar(piece.firstColumn * columnWidth + 2, top.top() + kLaneTop + piece.lane * kLaneStep,
                       (piece.lastColumn - piece.firstColumn + 1) * columnWidth - 4, kLaneHeight);
      if (bar.bottom() < kMonthHeader || bar.top() > height()) continue;  // grown weeks: off screen
      CalendarAppointmentDetails details;
      details.appointments = {_appointments.at(piece.appointment)};
      details.bounds = visual(bar);
      details.view = CalendarViewKind::month;
      details.continuesBefore = piece.continuesBefore;
      details.continuesAfter = piece.continuesAfter;
      if (details.bounds.intersects(QRectF(_exposed))) paintAppointment(p, details);
      // The date of a bar's hit is the first day of this piece. An appointment that runs on into
      // another week has a piece, and so a hit, in each.
      addHit({bar, CalendarTap::Element::appointment, first.addDays(row * 7 + piece.firstColumn), {piece.appointment}});
    }
    if (_settings.showMoreIndicator) {
      p.setFont(sized(base, 11, QFont::DemiBold));
      for (int column = 0; column < 7; ++column) {
        const int hidden = _bars.hiddenAt(row, column);
        if (hidden == 0) continue;
        const QRectF cell = monthCell(row, column);
        // The line takes the place of the last lane in the cell.
        const QRectF more(cell.left() + 4, cell.top() + kLaneTop + (_monthLanes - 1) * kLaneStep, cell.width() - 8,
                          kLaneHeight);
        p.setPen(colors.secondaryLabel());
        drawLine(p, visual(more), QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter,
                 QStringLiteral("+") + locale.toString(hidden));
        // The indicator takes taps down to the cell's bottom: an easier target than its line.
        addHit({QRectF(more.left(), more.top(), more.width(), cell.bottom() - more.top()),
                CalendarTap::Element::moreIndicator, first.addDays(row * 7 + column),
                _cellIndices[size_t(row * 7 + column)]});
      }
    }
  }
  const QDate selected = _controller->selectedDate();
  if (selected.isValid() && !_visibleDates.isEmpty() && selected >= first && selected <= _visibleDates.last()) {
    // The ninth day after the first has index 9, which is week 1 and column 2, counted from zero.
    const int index = int(first.daysTo(selected));
    paintSelection(p, monthCell(index / 7, index % 7));
  }
  // Lifts the clip that kept the weeks off the header, so that the header can be drawn now.
  p.restore();

  // Weekday names ("EEE") from the first day of the week.
  p.fillRect(QRectF(0, 0, width(), kMonthHeader), colors.background());
  p.setFont(sized(base, 12));
  for (int column = 0; column < 7; ++column) {
    // Rotates Qt's day numbers 1 to 7. When the week starts on Sunday (7), column 0 gives 6 % 7 +
    // 1 = 7 and column 1 gives 7 % 7 + 1 = 1, Monday.
    const int day = (int(_settings.firstDayOfWeek) - 1 + column) % 7 + 1;
    const QRectF header(column * columnWidth, 0, columnWidth, kMonthHeader);
    p.setPen(day >= Qt::Saturday ? colors.tertiaryLabel() : colors.secondaryLabel());
    DrawnText::draw(p, QRectF(visual(header)), Qt::AlignCenter, locale.dayName(day, QLocale::ShortFormat));
  }
  p.setPen(QPen(colors.separator(), 0.5));
  p.drawLine(QPointF(0, kMonthHeader), QPointF(width(), kMonthHeader));
}

// Paints from the back to the front: the scrolled slots and blocks, then the all-day band, then
// the day headers. Hits follow the same order, so a tap on the band or a header finds it although
// the slots' rectangles reach beneath when scrolled.
void CalendarView::paintTimeSlots(QPainter& p) const {
  const AppColors colors = AppTheme::colors();
  const QLocale locale = appLocale();
  const QDate today = AppClock::today();
  const QFont base = font();
  const int days = timeSlotDays();
  if (days == 0) return;
  const QDate first = _visibleDates.first();
  const double columnWidth = timeColumnWidth();
  const int band = allDayBandHeight();
  const double slotTop = kDayHeader + band;
  // slotTop is the fixed upper edge of the scrolled area, while originY is where midnight lies and
  // moves up, even out of view, as the bar's value grows.
  const double originY = slotTop - _vbar->value();
  const auto dayX = [&](int day) { return kRuler + day * columnWidth; };

  // Slots: non-working days tinted, half-hour lines, the ruler's "HH:mm" labels.
  p.save();
  p.setClipRect(QRectF(0, slotTop, width(), height() - slotTop));
  for (int day = 0; day < days; ++day) {
    const QRectF column(dayX(day), originY, columnWidth, layout::kDayHeight);
    if (isWeekend(first.addDays(day))) p.fillRect(visual(column), colors.quaternaryFill());
    Hit hit{column, CalendarTap::Element::cell, first.addDays(day), {}};
    // One hit covers a whole day column. This mark makes tapAt work out the time from the height
    // of the tap.
    hit.timeSlots = true;
    addHit(std::move(hit));
  }
  // The difference equals the scrolled distance, so this is the first slot still partly in view.
  // Drawing just the visible slots keeps scrolling quick.
  const int firstSlot = std::max(0, int((slotTop - originY) / layout::kSlotHeight));
  const int lastSlot = std::min(layout::kSlotsPerDay - 1, int((height() - originY) / layout::kSlotHeight));
  p.setFont(sized(base, 11));
  for (int slot = firstSlot; slot <= lastSlot; ++slot) {
    const double y = originY + slot * layout::kSlotHeight;
    p.setPen(QPen(colors.separator(), slot % 2 == 0 ? 0.8 : 0.4));
    p.drawLine(visual(QRectF(kRuler, y, width() - kRuler, 0)).topLeft(),
               visual(QRectF(kRuler, y, width() - kRuler, 0)).topRight());
    p.setPen(colors.secondaryLabel());
    DrawnText::draw(p, QRectF(visual(QRectF(0, y + 2, kRuler - 8, 16))),
               QStyle::visualAlignment(layoutDirection(), Qt::AlignTrailing) | Qt::AlignTop,
               layout::slotLabel(slot, locale));
  }
  p.setPen(QPen(colors.separator(), 0.5));
  for (int day = 0; day <= days; ++day) {
    const QRectF line = visual(QRectF(dayX(day), slotTop, 0, height() - slotTop));
    p.drawLine(line.topLeft(), line.bottomLeft());
  }
  for (const layout::TimedPiece& piece : _timed) {
    // Overlapping appointments share the day's width: three side by side in a 120 px column get 40
    // each. The block itself is 38 wide, with 1 px free on either side.
    const double width = columnWidth / piece.columnCount;
    const QRectF block(dayX(piece.day) + piece.column * width + 1, originY + piece.startMinute * kPixelsPerMinute + 1,
                       std::max(1.0, width - 2), std::max(1.0, (piece.endMinute - piece.startMinute) * kPixelsPerMinute - 2));
    if (block.bottom() < slotTop || block.top() > height()) continue;
    CalendarAppointmentDetails details;
    details.appointments = {_appointments.at(piece.appointment)};
    details.bounds = visual(block);
    details.view = _controller->view();
    paintAppointment(p, details);
    addHit({block, CalendarTap::Element::appointment, first.addDays(piece.day), {piece.appointment}});
  }
  // Now, as a line across today.
  const qint64 todayColumn = first.daysTo(today);
  // The distance is negative when today lies before the shown days and at least the number of days
  // when after; no line is drawn then.
  if (todayColumn >= 0 && todayColumn < days) {
    const QTime now = AppClock::now().time();
    const double y = originY + (now.hour() * 60 + now.minute()) * kPixelsPerMinute;
    p.setPen(QPen(colors.red(), 1.5));
    const QRectF line = visual(QRectF(dayX(int(todayColumn)), y, columnWidth, 0));
    p.drawLine(line.topLeft(), line.topRight());
  }
  p.restore();

  // The all-day band.
  p.fillRect(visual(QRectF(0, kDayHeader, width(), band)), colors.background());
  for (int day = 0; day < days; ++day) {
    // Added before the bars of the band, so a tap on a bar finds the bar, and one beside it the
    // panel of that day.
    addHit({QRectF(dayX(day), kDayHeader, columnWidth, band), CalendarTap::Element::allDayPanel, first.addDays(day), {}});
  }
  // The band's label in up to two lines: some languages need more than the ruler's width.
  const QFont bandFont = sized(base, 10);
  p.setFont(bandFont);
  p.setPen(colors.secondaryLabel());
  DrawnText::draw(p, QRectF(visual(QRectF(1, kDayHeader, kRuler - 5, band))),
             QStyle::visualAlignment(layoutDirection(), Qt::AlignTrailing) | Qt::AlignVCenter,
             BoundedText::lines(t().common().allDay(), bandFont, kRuler - 6, 2).join(u'\n'));
  const int bandLanes = std::min(kBandLanes, _band.lanesNeeded.empty() ? 0 : _band.lanesNeeded[0]);
  const int capacityLanes = bandLanes;
  for (const layout::BarPiece& piece : _band.pieces) {
    const QRectF bar(dayX(piece.firstColumn) + 2, kDayHeader + 3 + piece.lane * kBandLaneStep,
                     (piece.lastColumn - piece.firstColumn + 1) * columnWidth - 4, kBandLaneStep - 3);
    // Leads from the band's own numbering to the index in _appointments, which details and hits
    // need.
    const int index = _bandIndex[size_t(piece.appointment)];
    CalendarAppointmentDetails details;
    details.appointments = {_appointments.at(index)};
    details.bounds = visual(bar);
    details.view = _controller->view();
    details.continuesBefore = piece.continuesBefore;
    details.continuesAfter = piece.continuesAfter;
    paintAppointment(p, details);
    addHit({bar, CalendarTap::Element::appointment, first.addDays(piece.firstColumn), {index}});
  }
  p.setFont(sized(base, 11, QFont::DemiBold));
  for (int day = 0; day < days && capacityLanes > 0; ++day) {
    const int hidden = _band.hiddenAt(0, day);
    if (hidden == 0) continue;
    const QRectF more(dayX(day) + 4, kDayHeader + 3 + (capacityLanes - 1) * kBandLaneStep, columnWidth - 8,
                      kBandLaneStep - 3);
    p.setPen(colors.secondaryLabel());
    DrawnText::draw(p, QRectF(visual(more)), QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter,
               QStringLiteral("+") + locale.toString(hidden));
    std::vector<int> all;
    // Collects each of the day's all-day appointments, shown and hidden alike, so a tap on "+n"
    // can offer the complete list.
    for (size_t k = 0; k < _bandIndex.size(); ++k) {
      const layout::DaySpan span = layout::daySpan(_appointments.at(_bandIndex[k]));
      if (span.first <= first.addDays(day) && span.last >= first.addDays(day)) all.push_back(_bandIndex[k]);
    }
    addHit({more, CalendarTap::Element::moreIndicator, first.addDays(day), all});
  }
  p.setPen(QPen(colors.separator(), 0.5));
  p.drawLine(QPointF(0, slotTop), QPointF(width(), slotTop));

  // Day headers: "EEE" and the day number, today in the highlight circle.
  p.fillRect(visual(QRectF(0, 0, width(), kDayHeader)), colors.background());
  const QDate selected = _controller->selectedDate();
  for (int day = 0; day < days; ++day) {
    const QDate date = first.addDays(day);
    const QRectF header(dayX(day), 0, columnWidth, kDayHeader);
    p.setFont(sized(base, 11));
    p.setPen(isWeekend(date) ? colors.tertiaryLabel() : colors.secondaryLabel());
    DrawnText::draw(p, QRectF(visual(QRectF(header.left(), 4, header.width(), 16))), Qt::AlignCenter,
               locale.dayName(date.dayOfWeek(), QLocale::ShortFormat));
    const QRectF circle(header.center().x() - 13, 22, 26, 26);
    QColor number = isWeekend(date) ? colors.tertiaryLabel() : colors.label();
    if (date == today) {
      p.setPen(Qt::NoPen);
      p.setBrush(colors.calendarSelection());
      p.drawEllipse(visual(circle));
      number = Qt::white;
    }
    p.setFont(sized(base, 15, date == today ? QFont::Bold : QFont::Normal));
    p.setPen(number);
    DrawnText::draw(p, QRectF(visual(circle)), Qt::AlignCenter, locale.toString(date.day()));
    if (date == selected) paintSelection(p, header);
    addHit({header, CalendarTap::Element::viewHeader, date, {}});
  }
  p.setPen(QPen(colors.separator(), 0.5));
  p.drawLine(QPointF(0, kDayHeader), QPointF(width(), kDayHeader));
}

// Draws the grid, then each row's appointments, then the column headers and the resource panel,
// whose areas do not scroll along with both bars. Work is limited to the rows and columns in view.
void CalendarView::paintTimeline(QPainter& p) const {
  const AppColors colors = AppTheme::colors();
  const QLocale locale = appLocale();
  const QDate today = AppClock::today();
  const QFont base = font();
  const int days = int(_visibleDates.size());
  if (days == 0) return;
  const QDate first = _visibleDates.first();
  const double columnWidth = timelineColumnWidth();
  const int panel = _settings.resourcePanelWidth;
  const int rowHeight = _resources.isEmpty() ? std::max(_settings.resourceRowHeight, height() - kTimelineHeader)
                                             : _settings.resourceRowHeight;
  // Where column 0 begins. The columns slide under the panel as the horizontal bar moves, and the
  // clip below hides that part.
  const double originX = panel - _hbar->value();
  const double originY = kTimelineHeader - _vbar->value();

  p.save();
  p.setClipRect(visual(QRectF(panel, kTimelineHeader, width() - panel, height() - kTimelineHeader)));
  // The difference is the scrolled distance: at 250 px with columns of 100, drawing starts with
  // column 2.
  const int firstColumn = std::max(0, int((panel - originX) / columnWidth));
  const int lastColumn = std::min(days - 1, int((width() - originX) / columnWidth));
  const int firstRow = std::max(0, int((kTimelineHeader - originY) / rowHeight));
  const int lastRow = std::min(_timeline.rows - 1, int((height() - originY) / rowHeight));
  for (int column = firstColumn; column <= lastColumn; ++column) {
    if (isWeekend(first.addDays(column))) {
      p.fillRect(visual(QRectF(originX + column * columnWidth, kTimelineHeader, columnWidth, height())),
                 colors.quaternaryFill());
    }
  }
  p.setPen(QPen(colors.separator(), 0.5));
  // Goes one further than the last column, since that line closes it on its trailing side.
  for (int column = firstColumn; column <= lastColumn + 1; ++column) {
    const QRectF line = visual(QRectF(originX + column * columnWidth, kTimelineHeader, 0, height()));
    p.drawLine(line.topLeft(), line.bottomLeft());
  }
  for (int row = firstRow; row <= lastRow + 1; ++row) {
    const double y = originY + row * rowHeight;
    p.drawLine(QPointF(0, y), QPointF(width(), y));
  }
  const QFont moreFont = sized(base, 11, QFont::DemiBold);
  if (_settings.timelineBars) {
    // Each row's appointments as bars over their days, in lanes from the row's top, one line of
    // title each; a day holding more than the lanes shows "+n" in its last one.
    for (int row = firstRow; row <= lastRow; ++row) {
      const double rowTop = originY + row * rowHeight;
      for (int column = firstColumn; column <= lastColumn; ++column) {
        const QRectF cell(originX + column * columnWidth, rowTop, columnWidth, rowHeight);
        const std::vector<int>& indices = _timeline.cell(row, column);
        Hit cellHit{cell, CalendarTap::Element::cell, first.addDays(column), indices};
        // Lets tapAt name the resource of the row.
        cellHit.resourceRow = row;
        addHit(std::move(cellHit));
      }
      if (size_t(row) >= _timelineBars.size()) continue;
      const layout::BarLayout& bars = _timelineBars[size_t(row)];
      for (const layout::BarPiece& piece : bars.pieces) {
        // A bar is left out when it ends before the first visible column or starts after the last.
        // One that merely passes through is kept.
        if (piece.lastColumn < firstColumn || piece.firstColumn > lastColumn) continue;
        const QRectF bar(originX + piece.firstColumn * columnWidth + 2, rowTop + kTimelineLaneTop + piece.lane * kLaneStep,
                         (piece.lastColumn - piece.firstColumn + 1) * columnWidth - 4, kLaneHeight);
        CalendarAppointmentDetails details;
        details.appointments = {_appointments.at(piece.appointment)};
        details.bounds = visual(bar);
        details.view = _controller->view();
        details.continuesBefore = piece.continuesBefore;
        details.continuesAfter = piece.continuesAfter;
        paintAppointment(p, details);
        Hit hit{bar, CalendarTap::Element::appointment, first.addDays(piece.firstColumn), {piece.appointment}};
        hit.resourceRow = row;
        addHit(std::move(hit));
      }
      p.setFont(moreFont);
      for (int column = firstColumn; column <= lastColumn; ++column) {
        // Row 0 because each resource row has a bar layout of its own with a single row in it.
        const int hidden = bars.hiddenAt(0, column);
        if (hidden == 0) continue;
        const QRectF more(originX + column * columnWidth + 4, rowTop + kTimelineLaneTop + (_timelineLanes - 1) * kLaneStep,
                          columnWidth - 8, kLaneHeight);
        p.setPen(colors.secondaryLabel());
        DrawnText::draw(p, QRectF(visual(more)), QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter,
                        QStringLiteral("+") + locale.toString(hidden));
        // Carries the cell's whole list, not just the hidden part, like the indicators of the
        // other views.
        Hit hit{more, CalendarTap::Element::moreIndicator, first.addDays(column), _timeline.cell(row, column)};
        hit.resourceRow = row;
        addHit(std::move(hit));
      }
    }
  } else {
    // Each day's cell drawn whole with the appointments it holds.
    for (int row = firstRow; row <= lastRow; ++row) {
      const QString resourceId = _resources.isEmpty() ? QString() : _resources.at(row).id;
      for (int column = firstColumn; column <= lastColumn; ++column) {
        const QRectF cell(originX + column * columnWidth, originY + row * rowHeight, columnWidth, rowHeight);
        const std::vector<int>& indices = _timeline.cell(row, column);
        const QDate date = first.addDays(column);
        // A filled cell answers as an appointment with its whole list. In the plain look the bars
        // add hits of their own on top, so a tap on a bar yields that one appointment.
        Hit cellHit{cell, indices.empty() ? CalendarTap::Element::cell : CalendarTap::Element::appointment, date, indices};
        cellHit.resourceRow = row;
        addHit(std::move(cellHit));
        if (indices.empty()) continue;
        // A custom painter gets the day's appointments in one call and arranges them itself, so no
        // separate bars are drawn or recorded.
        if (_appointmentPainter) {
          CalendarAppointmentDetails details;
          for (int i : indices) details.appointments.append(_appointments.at(i));
          details.bounds = visual(cell.adjusted(1, 1, -1, -1));
          details.view = _controller->view();
          paintAppointment(p, details);
          continue;
        }
        // The plain look: the cell's appointments as stacked bars, "+n" for those that do not fit.
        const int fit = std::max(1, int((rowHeight - 6) / kLaneStep));
        const int count = int(indices.size());
        // When not all fit, one line is given up for the indicator. Five appointments with room
        // for three show two bars and "+3"; two with room for one show no bar and "+2".
        const int shown = count > fit ? fit - 1 : count;
        for (int k = 0; k < shown; ++k) {
          const QRectF bar(cell.left() + 2, cell.top() + 3 + k * kLaneStep, cell.width() - 4, kLaneHeight);
          CalendarAppointmentDetails details;
          details.appointments = {_appointments.at(indices[size_t(k)])};
          details.bounds = visual(bar);
          details.view = _controller->view();
          paintAppointment(p, details);
          Hit hit{bar, CalendarTap::Element::appointment, date, {indices[size_t(k)]}};
          hit.resourceRow = row;
          addHit(std::move(hit));
        }
        if (shown < count) {
          p.setFont(moreFont);
          p.setPen(colors.secondaryLabel());
          DrawnText::draw(p, QRectF(visual(QRectF(cell.left() + 4, cell.top() + 3 + shown * kLaneStep, cell.width() - 8, kLaneHeight))),
                     QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter,
                     QStringLiteral("+") + locale.toString(count - shown));
        }
      }
    }
  }
  p.restore();

  // Column headers: the day ("d") over the weekday ("EEE").
  p.fillRect(visual(QRectF(0, 0, width(), kTimelineHeader)), colors.background());
  p.save();
  // Keeps the sliding day headers out of the corner above the resource panel.
  p.setClipRect(visual(QRectF(panel, 0, width() - panel, kTimelineHeader)));
  for (int column = firstColumn; column <= lastColumn; ++column) {
    const QDate date = first.addDays(column);
    const QRectF header(originX + column * columnWidth, 0, columnWidth, kTimelineHeader);
    if (date == today) {
      p.setPen(Qt::NoPen);
      p.setBrush(colors.calendarSelection());
      p.drawEllipse(visual(QRectF(header.center().x() - 11, 3, 22, 22)));
    }
    // Both header lines are small and quiet: the rows are what the timeline is about.
    p.setFont(sized(base, 10, date == today ? QFont::Bold : QFont::Normal));
    p.setPen(date == today ? QColor(Qt::white) : colors.secondaryLabel());
    DrawnText::draw(p, QRectF(visual(QRectF(header.left(), 3, header.width(), 22))), Qt::AlignCenter, locale.toString(date.day()));
    p.setFont(sized(base, 10));
    p.setPen(colors.secondaryLabel());
    DrawnText::draw(p, QRectF(visual(QRectF(header.left(), 25, header.width(), 16))), Qt::AlignCenter,
               locale.dayName(date.dayOfWeek(), QLocale::ShortFormat));
    addHit({header, CalendarTap::Element::viewHeader, date, {}});
  }
  p.restore();
  p.setPen(QPen(colors.separator(), 0.5));
  p.drawLine(QPointF(0, kTimelineHeader), QPointF(width(), kTimelineHeader));

  // The resource panel: one header per row.
  if (panel > 0) {
    p.save();
    p.setClipRect(visual(QRectF(0, kTimelineHeader, panel, height() - kTimelineHeader)));
    p.fillRect(visual(QRectF(0, kTimelineHeader, panel, height())), colors.background());
    // Without resources there is nobody to name, so the panel stays blank and records no hits.
    for (int row = firstRow; row <= lastRow && !_resources.isEmpty(); ++row) {
      const QRectF header(0, originY + row * rowHeight, panel, rowHeight);
      CalendarResourceDetails details{_resources.at(row), visual(header)};
      p.save();
      if (_resourcePainter) {
        _resourcePainter(p, details);
      } else {
        const QFont nameFont = sized(base, 12);
        p.setFont(nameFont);
        p.setPen(colors.label());
        DrawnText::draw(p, QRectF(details.bounds.adjusted(4, 0, -4, 0)), Qt::AlignCenter,
                   BoundedText::elided(details.resource.displayName, nameFont, panel - 8));
      }
      p.restore();
      // Has no date, so pressing it reports the resource without changing the selected date.
      Hit hit{header, CalendarTap::Element::resourceHeader, QDate(), {}};
      hit.resourceRow = row;
      addHit(std::move(hit));
    }
    p.restore();
    p.setPen(QPen(colors.separator(), 0.5));
    const QRectF line = visual(QRectF(panel, 0, 0, height()));
    p.drawLine(line.topLeft(), line.bottomLeft());
  }
}

// Draws the prepared lines from top to bottom, each a date header or one appointment. Heights must
// match those summed up in ensureLayout, or the end of the list could not be reached by scrolling.
void CalendarView::paintSchedule(QPainter& p) const {
  const AppColors colors = AppTheme::colors();
  const QLocale locale = appLocale();
  const QDate today = AppClock::today();
  const QFont base = font();
  if (_schedule.empty()) {
    p.setFont(sized(base, 14));
    p.setPen(colors.secondaryLabel());
    DrawnText::draw(p, QRectF(rect()), Qt::AlignCenter, t().calendar().noEvents());
    return;
  }
  const QFont headerFont = sized(base, 13, QFont::Bold);
  const QFont timeFont = sized(base, 12);
  const QFont subjectFont = sized(base, 12, QFont::Normal);
  const Qt::Alignment leading = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter;
  double y = -_vbar->value();
  for (const layout::ScheduleLine& line : _schedule) {
    const double lineHeight = line.appointment < 0 ? kScheduleHeader : kScheduleRow;
    const QRectF row(0, y, width(), lineHeight);
    // Moved on before the checks, as lines above the view still take up their height. Once a line
    // starts below the view, the rest can be left out.
    y += lineHeight;
    if (row.bottom() < 0) continue;
    if (row.top() > height()) break;
    if (line.appointment < 0) {
      p.fillRect(visual(row), colors.secondaryBackground());
      p.setFont(headerFont);
      p.setPen(line.date == today ? colors.accent() : colors.label());
      DrawnText::draw(p, QRectF(visual(row.adjusted(16, 0, -16, 0))), leading, locale.toString(line.date, QLocale::LongFormat));
      if (line.date == _controller->selectedDate()) paintSelection(p, row);
      addHit({row, CalendarTap::Element::cell, line.date, {}});
      continue;
    }
    const CalendarAppointment& a = _appointments.at(line.appointment);
    p.setFont(timeFont);
    p.setPen(colors.secondaryLabel());
    // On a later day of an appointment that started earlier, 00:00 stands for its start: one that
    // begins on Monday at 22:00 reads 00:00 in a line for Tuesday.
    const QString when = a.allDay || layout::inAllDayBand(a)
                             ? t().common().allDay()
                             : (a.start.date() == line.date ? locale.toString(a.start.time(), QStringLiteral("HH:mm"))
                                                            : locale.toString(QTime(0, 0), QStringLiteral("HH:mm")));
    DrawnText::draw(p, QRectF(visual(QRectF(16, row.top(), kScheduleTime - 20, lineHeight))), leading,
               BoundedText::elided(when, timeFont, kScheduleTime - 20));
    const QRectF box(kScheduleTime, row.top() + 4, width() - kScheduleTime - 16, lineHeight - 8);
    const QColor fill = a.color.isValid() ? a.color : colors.accent();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(visual(box), 4, 4);
    // The schedule's subject: white, 12 px, regular weight.
    p.setFont(subjectFont);
    p.setPen(Qt::white);
    DrawnText::draw(p, QRectF(visual(box.adjusted(8, 0, -8, 0))), leading,
               BoundedText::elided(a.subject, subjectFont, int(box.width()) - 16));
    addHit({box, CalendarTap::Element::appointment, line.date, {line.appointment}});
  }
}

// Shared by the timer's partial update and the drawing. The 3 px pen reaches 1.5 px beyond this
// rectangle, which the 2 px margin of that update covers.
QRectF CalendarView::spinnerRect() const { return QRectF(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28); }

void CalendarView::paintLoading(QPainter& p) const {
  const QRectF ring = spinnerRect();
  p.setPen(QPen(AppTheme::colors().accent(), 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt measures arcs in sixteenths of a degree, counter-clockwise. The negative start makes the
  // ring turn clockwise; three quarters of it are drawn.
  p.drawArc(ring, -_spinAngle * 16, 270 * 16);
}

// ---- input ------------------------------------------------------------------------------------

void CalendarView::ensureHits() const {
  // Hits are noted while painting; after a change that has not been painted yet, paint first, so
  // that no hit names an appointment of an older list.
  if (!_layoutValid || _hits.empty()) const_cast<CalendarView*>(this)->grab();
}

// Tells what lies under a point. The search runs backwards so the topmost piece wins, for instance
// a bar over its cell. The appointments are copied into the result, which therefore stays valid
// when the list is replaced.
CalendarTap CalendarView::tapAt(const QPoint& point) const {
  ensureHits();
  const QPointF at = logicalPoint(point);
  CalendarTap tap;
  for (auto it = _hits.rbegin(); it != _hits.rend(); ++it) {
    if (!it->rect.contains(at)) continue;
    tap.element = it->element;
    tap.date = it->date;
    for (int i : it->appointments) tap.appointments.append(_appointments.at(i));
    // A view without resources still has a row number but no entry for it, so the id is left
    // unset.
    if (it->resourceRow >= 0 && it->resourceRow < _resources.size()) tap.resourceId = _resources.at(it->resourceRow).id;
    if (it->timeSlots) {
      // Clamped to 0 to 1439, so a tap on the lower edge of the column does not slip into the next
      // day.
      const int minute = std::clamp(int((at.y() - it->rect.top()) / kPixelsPerMinute), 0, 24 * 60 - 1);
      // Rounded down to the start of the slot: with half-hour slots, minute 95 becomes 90, which
      // is 01:30. The time is then placed in the household's zone on the day of the hit.
      tap.time = HouseholdZone::at(it->date, QTime(0, 0).addSecs(qint64(minute / layout::kSlotMinutes) * layout::kSlotMinutes * 60));
    }
    break;
  }
  return tap;
}

// The first match is taken, so in a timeline with several rows it is the topmost painted one. The
// result is in widget coordinates, and empty when the day has no cell hit.
QRect CalendarView::cellRect(const QDate& date) const {
  ensureHits();
  for (const Hit& hit : _hits) {
    if (hit.element == CalendarTap::Element::cell && hit.date == date) return visual(hit.rect).toAlignedRect();
  }
  return {};
}

// Compares the first appointment of each hit and returns the earliest match, so a long appointment
// split over weeks gives its first visible piece. Empty when it has no hit, for instance when it
// is counted under "+n".
QRect CalendarView::appointmentRect(const QString& id) const {
  ensureHits();
  for (const Hit& hit : _hits) {
    if (hit.element == CalendarTap::Element::appointment && hit.appointments.size() >= 1 &&
        _appointments.at(hit.appointments.front()).id == id) {
      return visual(hit.rect).toAlignedRect();
    }
  }
  return {};
}

void CalendarView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  // Taken before the selected date changes, so that it describes what was on screen at the press.
  const CalendarTap tap = tapAt(event->position().toPoint());
  event->accept();
  if (tap.element == CalendarTap::Element::none) return;
  // Selected before the signal goes out, so a listener that asks the controller finds the tapped
  // day.
  if (tap.date.isValid() && _controller) _controller->setSelectedDate(tap.date);
  emit tapped(tap);
}

void CalendarView::keyPressEvent(QKeyEvent* event) {
  if (!_controller) return QWidget::keyPressEvent(event);
  const CalendarViewKind view = layout::drawnView(_controller->view());
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // With nothing selected, the keys start from the date on display.
  QDate selected = _controller->selectedDate().isValid() ? _controller->selectedDate() : _controller->displayDate();
  int days = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      // Left means the earlier day on screen, and in right-to-left layouts the later day is the
      // one on the left.
      days = rtl ? 1 : -1;
      break;
    case Qt::Key_Right:
      days = rtl ? -1 : 1;
      break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int sign = event->key() == Qt::Key_Up ? -1 : 1;
      if (view == CalendarViewKind::month) {
        // One row up or down in the month is a week. In the other views these keys scroll and
        // leave the selection alone.
        days = 7 * sign;
      } else {
        _vbar->setValue(_vbar->value() + sign * _vbar->singleStep());
        event->accept();
        return;
      }
      break;
    }
    case Qt::Key_PageUp:
      _controller->backward();
      event->accept();
      return;
    case Qt::Key_PageDown:
      _controller->forward();
      event->accept();
      return;
    case Qt::Key_Home:
      _controller->setDisplayDate(AppClock::today());
      _controller->setSelectedDate(AppClock::today());
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      CalendarTap tap;
      // Built from the appointments instead of the hits, so the keyboard works for a day that is
      // scrolled out of view. It reports the selected day like a tap on its cell.
      tap.element = CalendarTap::Element::cell;
      tap.date = selected;
      for (const CalendarAppointment& a : _appointments) {
        const layout::DaySpan span = layout::daySpan(a);
        if (span.first <= selected && span.last >= selected) tap.appointments.append(a);
      }
      _controller->setSelectedDate(selected);
      event->accept();
      emit tapped(tap);
      return;
    }
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  selected = selected.addDays(days);
  _controller->setSelectedDate(selected);
  // The display date moves just when the selection has left the shown days; otherwise the page
  // would shift at each arrow key.
  if (!_visibleDates.contains(selected)) _controller->setDisplayDate(selected);
}

void CalendarView::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // Sideways scrolling needs a mostly horizontal movement or the Shift key, and a visible
  // horizontal bar; everything else goes to the vertical one.
  QScrollBar* bar = (std::abs(delta.x()) > std::abs(delta.y()) || (event->modifiers() & Qt::ShiftModifier)) &&
                            _hbar->isVisible()
                        ? _hbar
                        : _vbar;
  const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
  if (!bar->isVisible() || amount == 0) {
    // Left to the parent widget, so a page around the calendar can scroll when the calendar has
    // nothing to scroll.
    event->ignore();
    return;
  }
  // A usual wheel notch reports 120, which moves the content by one slot's height. Turning away
  // from the user is positive and goes towards the start, hence the minus.
  bar->setValue(bar->value() - amount / 120.0 * layout::kSlotHeight);
  event->accept();
}

void CalendarView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  invalidateLayout();
  // Done at once, not at the next paint, so the scroll bars move to the new edges together with
  // the resize. The arranged pieces are reused unless the lanes that fit have changed.
  ensureLayout();
}

void CalendarView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The scroll bars are placed during layout, so a change of direction needs one to move the
  // vertical bar to the other side.
  if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
    invalidateLayout();
    update();
  }
}

}  // namespace kivelo
