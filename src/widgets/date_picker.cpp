/*
 * Draws a month grid by hand and turns mouse, wheel and key input into a chosen day, then wraps
 * that picker in a dialog. Two pieces of state drive it: the selected date, and the first day of
 * the month on show, which can be browsed without touching the selection. Painting and hit testing
 * both derive their geometry from cellRect() and firstShownDay(), so they agree in either layout
 * direction. Changes of selection pass through setSelectedDate(), which clamps to the range and
 * brings the selected month into view. Activation is a separate signal, and it is what closes the
 * dialog.
 */
#include "widgets/date_picker.h"

#include "design_system/drawn_text.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "foundation/core/app_clock.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kivelo {

namespace {

constexpr int kPadding = 8;
constexpr int kHeader = 44;
constexpr int kWeekdays = 28;
constexpr int kCell = 40;
// Six rows are needed at worst: up to 6 leading days plus 31 make 37, more than five rows of 7
// hold.
constexpr int kRows = 6;

QString textButtonStyle(const QColor& color) {
  return QStringLiteral("QPushButton { color: %1; background: transparent; border: none; border-radius: 8px;"
                        " padding: 8px 14px; font-weight: 600; }"
                        "QPushButton:hover { background: rgba(120,120,128,0.12); }")
      .arg(color.name(QColor::HexArgb));
}

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QWidget(parent), _locale(QLocale()) {
  setObjectName(QStringLiteral("datePicker"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSelectedDate(AppClock::today());
}

void DatePicker::setLocale(const QLocale& locale) {
  _locale = locale;
  update();
}

// Selecting the current date again clamps it into the new range, which emits selectedDateChanged()
// if it had to move. The minimum must not lie after the maximum, as std::clamp requires.
void DatePicker::setRange(const QDate& minimum, const QDate& maximum) {
  _minimum = minimum;
  _maximum = maximum;
  setSelectedDate(_selected);
}

bool DatePicker::allowed(const QDate& date) const { return date.isValid() && date >= _minimum && date <= _maximum; }

// An invalid date stands for today. The month is reset even when the date stays the same, so a
// picker browsed elsewhere returns to its selection; the signal goes out last, when both fields
// are up to date.
void DatePicker::setSelectedDate(const QDate& date) {
  QDate next = date.isValid() ? date : AppClock::today();
  next = std::clamp(next, _minimum, _maximum);
  const bool changed = next != _selected;
  _selected = next;
  _month = QDate(next.year(), next.month(), 1);
  update();
  if (changed) emit selectedDateChanged(_selected);
}

void DatePicker::showMonth(const QDate& anyDayOfMonth) {
  const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
  // A month is refused only if it lies wholly outside the range: with a minimum of 15 March, March
  // can be shown but February, ending before it, cannot.
  if (first.addMonths(1).addDays(-1) < _minimum || first > _maximum) return;
  _month = first;
  update();
}

QDate DatePicker::firstShownDay() const {
  // Adding 7 keeps the remainder from going negative: a month starting on Wednesday (3) in a week
  // starting on Sunday (7) gives (3 - 7 + 7) % 7 = 3, so the grid starts three days earlier.
  const int offset = (_month.dayOfWeek() - int(_locale.firstDayOfWeek()) + 7) % 7;
  return _month.addDays(-offset);
}

QSize DatePicker::sizeHint() const {
  return QSize(7 * kCell + 2 * kPadding, kPadding + kHeader + kWeekdays + kRows * kCell + kPadding);
}

// Columns count in reading order, so column 0 is the rightmost cell in a right-to-left layout.
// Spare width is split evenly on both sides.
QRect DatePicker::cellRect(int row, int column) const {
  const int visual = layoutDirection() == Qt::RightToLeft ? 6 - column : column;
  const int left = (width() - 7 * kCell) / 2;
  return QRect(left + visual * kCell, kPadding + kHeader + kWeekdays + row * kCell, kCell, kCell);
}

QRect DatePicker::dayRect(const QDate& date) const {
  const qint64 index = firstShownDay().daysTo(date);
  // Only the 42 days on show have a cell; others get an empty rectangle.
  if (index < 0 || index >= 7 * kRows) return {};
  return cellRect(int(index / 7), int(index % 7));
}

QRect DatePicker::previousMonthRect() const {
  const QRect left(kPadding, kPadding + 4, 36, 36);
  const QRect right(width() - kPadding - 36, kPadding + 4, 36, 36);
  return layoutDirection() == Qt::RightToLeft ? right : left;
}

QRect DatePicker::nextMonthRect() const {
  const QRect left(kPadding, kPadding + 4, 36, 36);
  const QRect right(width() - kPadding - 36, kPadding + 4, 36, 36);
  return layoutDirection() == Qt::RightToLeft ? left : right;
}

// Points outside the grid give an invalid date, which allowed() turns down.
QDate DatePicker::dateAt(const QPoint& point) const {
  const QDate first = firstShownDay();
  for (int i = 0; i < 7 * kRows; ++i) {
    if (cellRect(i / 7, i % 7).contains(point)) return first.addDays(i);
  }
  return {};
}

QString DatePicker::title() const {
  // A year is no amount: no group separator ("2026", not "2,026"), but in the locale's digits.
  QLocale plain = _locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  return _locale.standaloneMonthName(_month.month(), QLocale::LongFormat) + QLatin1Char(' ') +
         plain.toString(_month.year());
}

void DatePicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppColors colors = AppTheme::colors();
  const bool rtl = layoutDirection() == Qt::RightToLeft;

  // Month and year between our arrows.
  QFont titleFont = font();
  titleFont.setPixelSize(16);
  titleFont.setWeight(QFont::DemiBold);
  painter.setFont(titleFont);
  painter.setPen(colors.label());
  DrawnText::draw(painter, QRectF(QRect(kPadding + 40, kPadding, width() - 2 * kPadding - 80, kHeader)), Qt::AlignCenter, title());
  // These two tests match the refusal in showMonth(), so an arrow looks disabled exactly when
  // pressing it would do nothing.
  const bool canGoBack = _month > _minimum;
  const bool canGoOn = _month.addMonths(1) <= _maximum;
  const auto arrow = [&](const QRect& rect, bool back, bool enabled) {
    // Right-to-left flips the glyph as well as the side: back then points right.
    const QString icon = (back != rtl) ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right");
    QRectF glyph(0, 0, 24, 24);
    glyph.moveCenter(QRectF(rect).center());
    MaterialIcon::paint(painter, glyph, icon, enabled ? colors.primary() : colors.tertiaryLabel());
  };
  arrow(previousMonthRect(), true, canGoBack);
  arrow(nextMonthRect(), false, canGoOn);

  // Weekday initials from the locale's first day of the week.
  QFont small = font();
  small.setPixelSize(12);
  painter.setFont(small);
  painter.setPen(colors.secondaryLabel());
  for (int column = 0; column < 7; ++column) {
    // Qt numbers days from 1 (Monday) to 7 (Sunday), so the shift to zero base and back wraps
    // correctly: with Sunday first, column 0 gives 7 and column 1 gives 1.
    const int day = (int(_locale.firstDayOfWeek()) - 1 + column) % 7 + 1;
    QRect cell = cellRect(0, column);
    // Only the horizontal position of the grid cell is wanted; taking it from cellRect() keeps the
    // initials above their columns when mirrored.
    cell.moveTop(kPadding + kHeader);
    cell.setHeight(kWeekdays);
    DrawnText::draw(painter, QRectF(cell), Qt::AlignCenter, _locale.standaloneDayName(day, QLocale::NarrowFormat));
  }

  QFont dayFont = font();
  dayFont.setPixelSize(14);
  const QDate today = AppClock::today();
  const QDate first = firstShownDay();
  for (int i = 0; i < 7 * kRows; ++i) {
    const QDate date = first.addDays(i);
    const QRectF cell = QRectF(cellRect(i / 7, i % 7)).adjusted(3, 3, -3, -3);
    // Comparing the month alone is enough, as 42 days cannot reach the same month of another year.
    const bool inMonth = date.month() == _month.month();
    const bool selected = date == _selected;
    QColor text = inMonth ? colors.label() : colors.tertiaryLabel();
    // Later choices win: out of range overrides the month's colour, and the selected or today
    // colour below overrides both.
    if (!allowed(date)) text = colors.quaternaryLabel();
    painter.setPen(Qt::NoPen);
    if (selected) {
      painter.setBrush(colors.primary());
      painter.drawEllipse(cell);
      text = Qt::white;
      if (hasFocus()) {
        painter.setPen(QPen(colors.primary(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring still fits its 40 px cell: 34 after the inset, 38 after growing, 39.5 with the
        // pen.
        painter.drawEllipse(cell.adjusted(-2, -2, 2, 2));
      }
    } else if (date == today) {
      painter.setPen(QPen(colors.primary(), 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(cell);
      text = colors.primary();
    }
    dayFont.setWeight(selected || date == today ? QFont::DemiBold : QFont::Normal);
    painter.setFont(dayFont);
    painter.setPen(text);
    DrawnText::draw(painter, QRectF(cell), Qt::AlignCenter, _locale.toString(date.day()));
  }
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (previousMonthRect().contains(at)) {
    showMonth(_month.addMonths(-1));
  } else if (nextMonthRect().contains(at)) {
    showMonth(_month.addMonths(1));
  } else if (const QDate date = dateAt(at); allowed(date)) {
    // Selecting first means selectedDate() is current when activated() closes the dialog. A click
    // on the day already selected still activates, though selectedDateChanged() stays silent.
    setSelectedDate(date);
    emit activated(date);
  }
  event->accept();
}

void DatePicker::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y();
  // Only the sign of the delta counts, so each event moves one month however large it is;
  // scrolling up goes back.
  if (steps != 0) showMonth(_month.addMonths(steps > 0 ? -1 : 1));
  event->accept();
}

// Keys move from the selected date, not from the month on show, so a key press after browsing
// jumps back to the selection. A step beyond the range ends on its nearest limit through
// setSelectedDate().
void DatePicker::keyPressEvent(QKeyEvent* event) {
  const int forward = layoutDirection() == Qt::RightToLeft ? -1 : 1;
  QDate next;
  switch (event->key()) {
    case Qt::Key_Left: next = _selected.addDays(-forward); break;
    case Qt::Key_Right: next = _selected.addDays(forward); break;
    case Qt::Key_Up: next = _selected.addDays(-7); break;
    case Qt::Key_Down: next = _selected.addDays(7); break;
    // addMonths() shortens to the month's last day: one month after 31 January is 28 or 29
    // February.
    case Qt::Key_PageUp: next = _selected.addMonths(-1); break;
    case Qt::Key_PageDown: next = _selected.addMonths(1); break;
    case Qt::Key_Home: next = QDate(_selected.year(), _selected.month(), 1); break;
    case Qt::Key_End: next = QDate(_selected.year(), _selected.month(), _selected.daysInMonth()); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      event->accept();
      if (allowed(_selected)) emit activated(_selected);
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  setSelectedDate(next);
}

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& minimum, const QDate& maximum,
                                   QWidget* parent)
    : DialogFrame(340, parent), _picker(new DatePicker(this)) {
  setObjectName(QStringLiteral("datePickerDialog"));
  QVBoxLayout* layout = cardLayout();
  layout->setContentsMargins(12, 12, 12, 8);
  // The range comes first so that the initial date is clamped to this dialog's limits.
  _picker->setRange(minimum, maximum);
  _picker->setSelectedDate(initial);
  TextBinding::bind(_picker, [picker = _picker] {
    picker->setLocale(toQLocale(LocaleSettings::instance().currentLocale()));
  });
  layout->addWidget(_picker, 0, Qt::AlignHCenter);
  auto* actions = new QHBoxLayout();
  actions->addStretch();
  auto* cancel = new QPushButton(this);
  cancel->setObjectName(QStringLiteral("datePickerCancel"));
  cancel->setCursor(Qt::PointingHandCursor);
  TextBinding::bind(cancel, [cancel] { cancel->setText(t().common().cancel()); });
  ThemeBinding::bind(cancel, [cancel] { cancel->setStyleSheet(textButtonStyle(AppTheme::colors().primary())); });
  actions->addWidget(cancel);
  layout->addLayout(actions);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Moving with the arrow keys changes the selection without closing; a click on an allowed day,
  // Enter or Space accepts.
  connect(_picker, &DatePicker::activated, this, &QDialog::accept);
  _picker->setFocus();
}

// After a cancel this still returns the last day moved to, so the dialog's result has to be
// checked first.
QDate DatePickerDialog::selectedDate() const { return _picker->selectedDate(); }

}  // namespace kivelo
