/*
 * Lets the user set a time of day with the arrows, the wheel or typed digits, alone or inside a
 * dialog with two buttons. Each field holds one wrapped number and signals its changes; the picker
 * joins the hour and minute fields into one time and passes their signals on. Typed digits are
 * applied to the value at once, while a separate buffer remembers whether a second digit may still
 * follow. A completed hour moves the focus to the minutes, and Enter in either field accepts the
 * dialog.
 */
#include "widgets/time_picker.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "design_system/wheel_guard.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

namespace {

constexpr int kArrow = 28;
constexpr int kDigits = 56;

QString buttonStyle(const QColor& text, const QColor& fill) {
  // HexArgb keeps the alpha channel, which the plain colour name would drop; a fully transparent
  // fill is written as the keyword instead.
  return QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                        " padding: 8px 16px; font-weight: 600; }")
      .arg(text.name(QColor::HexArgb), fill.alpha() == 0 ? QStringLiteral("transparent") : fill.name(QColor::HexArgb));
}

}  // namespace

TimeField::TimeField(int maximum, int pageStep, QWidget* parent)
    : QWidget(parent), _maximum(maximum), _pageStep(pageStep) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// 28 * 2 + 56 + 8 = 120 pixels high: the 8 are the two gaps of 4 between the digit box and the
// arrows. The fixed size policy holds the field to this size.
QSize TimeField::sizeHint() const { return QSize(80, kArrow * 2 + kDigits + 8); }

QRect TimeField::upRect() const { return QRect(0, 0, width(), kArrow); }
QRect TimeField::downRect() const { return QRect(0, height() - kArrow, width(), kArrow); }

void TimeField::setValue(int value) {
  // Wraps at both ends. The remainder of a negative number is negative in C++, hence the second
  // round: with a maximum of 23, -1 gives (-1 + 24) % 24 = 23, and 24 gives 0.
  value = ((value % (_maximum + 1)) + (_maximum + 1)) % (_maximum + 1);
  if (value == _value) return;
  _value = value;
  update();
  emit valueChanged(_value);
}

void TimeField::step(int by) {
  // Pending digits are painted in place of the value, so they have to go before a step can show.
  _typed.clear();
  setValue(_value + by);
}

void TimeField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppColors colors = AppTheme::colors();
  // The half pixel inset puts a one pixel outline on whole pixels, so antialiasing does not blur
  // it.
  const QRectF box = QRectF(0, kArrow + 4, width(), kDigits).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(hasFocus() ? colors.primary() : colors.separator(), hasFocus() ? 2 : 1));
  painter.setBrush(colors.secondaryBackground());
  painter.drawRoundedRect(box, 10, 10);
  QFont digits = font();
  digits.setPixelSize(28);
  digits.setWeight(QFont::DemiBold);
  painter.setFont(digits);
  painter.setPen(colors.label());
  // A pending digit is shown as typed ("1"), a settled value with two digits ("01").
  const QString shown = _typed.isEmpty() ? QStringLiteral("%1").arg(_value, 2, 10, QLatin1Char('0')) : _typed;
  painter.drawText(box, Qt::AlignCenter, shown);
  QRectF arrow(0, 0, 24, 24);
  arrow.moveCenter(QRectF(upRect()).center());
  MaterialIcon::paint(painter, arrow, QStringLiteral("keyboard_arrow_up"), colors.secondaryLabel());
  arrow.moveCenter(QRectF(downRect()).center());
  MaterialIcon::paint(painter, arrow, QStringLiteral("keyboard_arrow_down"), colors.secondaryLabel());
}

void TimeField::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  if (upRect().contains(at)) step(1);
  if (downRect().contains(at)) step(-1);
  event->accept();
}

void TimeField::wheelEvent(QWheelEvent* event) {
  if (WheelGuard::passesOn(this, event)) return;
  // One step for each event, however large its delta; a purely sideways scroll changes nothing.
  if (event->angleDelta().y() != 0) step(event->angleDelta().y() > 0 ? 1 : -1);
  event->accept();
}

void TimeField::focusOutEvent(QFocusEvent* event) {
  // Drops only the pending state: the digit is already in the value, so a lone "1" stays as 01.
  _typed.clear();
  update();
  QWidget::focusOutEvent(event);
}

void TimeField::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() == 1 && text.at(0).isDigit()) {
    // Two digits make the value; a first digit that cannot start a valid value stands alone.
    _typed += text;
    // With a maximum of 23, "2" then "7" makes 27, which is too large, so the 7 starts over as the
    // value 7.
    if (_typed.toInt() > _maximum) _typed = text;
    _value = _typed.toInt();
    emit valueChanged(_value);
    // For hours, 1 waits for a second digit (10 fits), while 3 is complete at once (30 does not).
    // The buffer is emptied before the signal, so the next digit starts a new number.
    if (_typed.size() == 2 || _typed.toInt() * 10 > _maximum) {
      _typed.clear();
      emit filled();
    }
    update();
    event->accept();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Up: step(1); break;
    case Qt::Key_Down: step(-1); break;
    case Qt::Key_PageUp: step(_pageStep); break;
    case Qt::Key_PageDown: step(-_pageStep); break;
    case Qt::Key_Backspace:
      _typed.chop(1);
      update();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      _typed.clear();
      emit activated();
      break;
    default:
      // Other keys go to the base class, which ignores them, so that they can travel on to the
      // parent, such as Escape to a dialog.
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

TimePicker::TimePicker(QWidget* parent)
    : QWidget(parent), _hour(new TimeField(23, 10, this)), _minute(new TimeField(59, 5, this)) {
  setObjectName(QStringLiteral("timePicker"));
  _hour->setObjectName(QStringLiteral("timePickerHour"));
  _minute->setObjectName(QStringLiteral("timePickerMinute"));
  // Hours before minutes in every language the client speaks, also right to left.
  setLayoutDirection(Qt::LeftToRight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addStretch();
  layout->addWidget(_hour);
  auto* colon = new QLabel(QStringLiteral(":"), this);
  QFont big = colon->font();
  big.setPixelSize(28);
  big.setWeight(QFont::DemiBold);
  colon->setFont(big);
  ThemeBinding::bindColor(colon, QPalette::WindowText, AppColorSlot::label);
  layout->addWidget(colon);
  layout->addWidget(_minute);
  layout->addStretch();
  setTabOrder(_hour, _minute);
  // Only the hour field leads on; a completed minute keeps the focus where it is.
  connect(_hour, &TimeField::filled, _minute, [this] { _minute->setFocus(Qt::TabFocusReason); });
  for (TimeField* field : {_hour, _minute}) {
    connect(field, &TimeField::valueChanged, this, [this] { emit timeChanged(time()); });
    connect(field, &TimeField::activated, this, [this] { emit activated(time()); });
  }
}

QTime TimePicker::time() const { return QTime(_hour->value(), _minute->value()); }

void TimePicker::setTime(const QTime& time) {
  // An invalid time reports -1 for its parts, which the fields would wrap to 23:59; midnight is
  // used instead.
  const QTime valid = time.isValid() ? time : QTime(0, 0);
  // The fields are set one after the other, so when both change, timeChanged is emitted twice,
  // first with the new hour and the old minute.
  _hour->setValue(valid.hour());
  _minute->setValue(valid.minute());
}

TimePickerDialog::TimePickerDialog(const QTime& initial, QWidget* parent)
    : DialogFrame(280, parent), _picker(new TimePicker(this)) {
  setObjectName(QStringLiteral("timePickerDialog"));
  _picker->setTime(initial);
  QVBoxLayout* layout = cardLayout();
  layout->setContentsMargins(20, 20, 20, 12);
  layout->addWidget(_picker);
  layout->addSpacing(16);
  auto* actions = new QHBoxLayout();
  actions->addStretch();
  auto* cancel = new QPushButton(this);
  cancel->setObjectName(QStringLiteral("timePickerCancel"));
  auto* done = new QPushButton(this);
  done->setObjectName(QStringLiteral("timePickerDone"));
  for (QPushButton* button : {cancel, done}) button->setCursor(Qt::PointingHandCursor);
  TextBinding::bind(this, [cancel, done] {
    cancel->setText(t().common().cancel());
    done->setText(t().common().done());
  });
  ThemeBinding::bind(this, [cancel, done] {
    const AppColors colors = AppTheme::colors();
    cancel->setStyleSheet(buttonStyle(colors.primary(), Qt::transparent));
    done->setStyleSheet(buttonStyle(Qt::white, colors.primary()));
  });
  actions->addWidget(cancel);
  actions->addWidget(done);
  layout->addLayout(actions);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  connect(_picker, &TimePicker::activated, this, &QDialog::accept);
  // Typing can begin at once: 9 completes the hour, 3 and 0 fill the minutes, and Enter accepts
  // 09:30.
  _picker->hourField()->setFocus();
}

}  // namespace kivelo
