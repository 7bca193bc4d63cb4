/*
 * Edits the repetition rule of an event and hands it over when Set is pressed. initialise() copies
 * an existing rule, or choices derived from the start date, into members; buildBody() creates the
 * widgets from them; user input changes the members and calls render(), which brings the widgets
 * back in line. buildRecurrence() reads the members, not the widgets, to make the new rule. The
 * order in the constructor matters: members first, then widgets, then texts. Cancel closes without
 * calling the receiver.
 */
#include "ui/widget/calendar/recurrence_picker_dialog.h"

#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "design_system/material_icon.h"
#include "reactive/reactive.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_dialog_parts.h"
#include "widgets/date_picker.h"
#include "foundation/core/app_clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Parts = CalendarDialogParts;

namespace {

// A series ends on a day: the household's midnight of it. Sent without offset, a later hour could
// be read (in a UTC session) on the next household day.
Timestamp householdMidnight(const QDate &date) { return Timestamp::local(date.year(), date.month(), date.day()); }

// Qt counts Monday as 1 up to Sunday as 7, so the remainder changes Sunday alone: 7 % 7 = 0, while
// Saturday stays 6.
int weekdayIndex(const QDate &date) { return date.dayOfWeek() % 7; } // Sunday 0

QString weekdayLabel(int index) {
    const auto r = t().calendar().recurrence();
    // The double remainder brings any index into 0 to 6, negative ones too: -1 gives -1, then 6,
    // which is Saturday; 7 gives 0, which is Sunday.
    switch (((index % 7) + 7) % 7) {
    case 0: return r.sun();
    case 1: return r.mon();
    case 2: return r.tue();
    case 3: return r.wed();
    case 4: return r.thu();
    case 5: return r.fri();
    default: return r.sat();
    }
}

QString weekLabel(int week) {
    const auto r = t().calendar().recurrence();
    switch (week) {
    case 1: return r.first();
    case 2: return r.second();
    case 3: return r.third();
    case 4: return r.fourth();
    default: return r.last(); // -1, and 5 (a start late in the month)
    }
}

// Both the order of the entries in the week list and the values stored with them. render() looks
// up the position here: -1 is found at index 4.
const QList<int> kWeekItems = {1, 2, 3, 4, -1};

// Shared by the kind buttons and the weekday buttons. They are plain push buttons, so the style is
// what makes a choice visible, and it must be set again after every change.
QString segmentStyle(bool selected) {
    const AppColors c = UiKit::colors();
    return u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 4px; "
           "font-size: 13px; font-weight: %4; }"_s
        .arg(UiKit::hex(selected ? c.accent() : c.secondaryBackground()),
             UiKit::hex(selected ? QColor(Qt::white) : c.label()), UiKit::hex(selected ? c.accent() : c.separator()),
             selected ? u"600"_s : u"400"_s);
}

// Set on the body and inherited by the fields inside it, so one binding covers them. %1 to %3
// occur several times, and arg() replaces each occurrence.
QString recurrenceFieldStyle() {
    const AppColors c = UiKit::colors();
    return u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px; "
           "font-size: 14px; }"
           "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 10px; "
           "font-size: 13px; }"
           "QRadioButton, QLabel#recurrenceText { color: %2; font-size: 14px; }"_s
        .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator()));
}

} // namespace

// Keeps an interval field within 1 to 99 by rewriting the text while the user types: "0" becomes
// "1" and "150" becomes "99". QLineEdit takes over the changed text and cursor position because
// both are passed by reference.
QValidator::State IntervalValidator::validate(QString &input, int &pos) const {
    // An empty field must be accepted, or the user could not clear it before typing a new number.
    // The interval keeps its last value meanwhile.
    if (input.isEmpty()) return Acceptable;
    for (const QChar ch : input) {
        // isDigit() also accepts digits of other scripts, such as full-width ones; the second test
        // limits the input to 0 to 9.
        if (!ch.isDigit() || ch.unicode() > '9') return Invalid;
    }
    bool ok = false;
    const int value = input.toInt(&ok);
    if (!ok) {
        // Too many digits for a number: clamp like any other value above the range.
        input = u"99"_s;
        // The text got shorter, so the cursor moves to its new end instead of pointing past it.
        pos = int(input.size());
        return Acceptable;
    }
    if (value < 1) {
        input = u"1"_s;
        pos = int(input.size());
    } else if (value > 99) {
        input = u"99"_s;
        pos = int(input.size());
    }
    return Acceptable;
}

// Counts which occurrence of its weekday a date is in its month: days 1 to 7 give 1, the 8th gives
// 7 / 7 + 1 = 2, and the 29th gives 28 / 7 + 1 = 5.
int RecurrencePickerDialog::weekNumberOf(const QDate &date) { return (date.day() - 1) / 7 + 1; }

// The proposed end is 365 days after today, not after the start date. It matters only once the end
// date is ticked, and a rule that has its own end replaces it in initialise().
RecurrencePickerDialog::RecurrencePickerDialog(std::optional<EventRecurrence> recurrence, Timestamp startDate,
                                               Receiver onChanged, QWidget *parent)
    : DialogFrame(480, parent, 16), _start(startDate.toLocal()), _onChanged(std::move(onChanged)),
      _endDate(householdMidnight(AppClock::today().addDays(365))) {
    setObjectName(u"recurrencePickerDialog"_s);
    setCardMaximumHeight(600);
    // Has to run before buildBody(), which puts the interval members into their fields as first
    // text; those fields are not refreshed by render().
    initialise(recurrence);

    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Parts::header(this, [] { return t().calendar().recurrence().settings(); }, u"recurrencePicker"_s));
    layout->addWidget(Parts::scroller(buildBody(), this), 1);
    QHBoxLayout *bar = nullptr;
    layout->addWidget(Parts::bottomBar(this, &bar));
    bar->addStretch();
    auto *cancel = Parts::textButton([] { return t().common().cancel(); }, AppColorSlot::secondaryLabel, this);
    cancel->setObjectName(u"recurrenceCancel"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(cancel);
    auto *set = UiKit::filledButton(QString(), QString(), AppColorSlot::accent, this);
    TextBinding::bind(set, [set] { set->setText(t().calendar().recurrence().set()); });
    set->setObjectName(u"recurrenceSet"_s);
    // The rule is built and handed over before the dialog closes. With the repeat switch off the
    // receiver gets no value, which tells it that the event does not repeat.
    connect(set, &QPushButton::clicked, this, [this] {
        const auto rule = buildRecurrence();
        if (_onChanged) _onChanged(rule);
        accept();
    });
    bar->addWidget(set);
    // renderTexts() writes to the widgets made by buildBody(), so it is bound only now. It fills
    // the texts that depend on the start date or on the order of the buttons.
    TextBinding::bind(this, [this] { renderTexts(); });
    render();
}

// Without a rule, the weekday and week number of the start date are prepared so that switching to
// weekly or monthly already shows a fitting choice. With a rule, only the members of its kind are
// taken from it.
void RecurrencePickerDialog::initialise(const std::optional<EventRecurrence> &rule) {
    const QDate start = _start.date();
    const int startWeekday = weekdayIndex(start);
    if (!rule) {
        _selectedWeekdays = {startWeekday};
        // A start on the 29th to 31st is that weekday's last in its month: stored as "last" (-1),
        // which every month has, rather than a fifth that most months lack.
        _monthlyWeekNumber = weekNumberOf(start) == 5 ? -1 : weekNumberOf(start);
        _monthlyWeekday = startWeekday;
        return;
    }
    _isEnabled = true;
    _recurrenceType = rule->recurrenceType();
    switch (_recurrenceType) {
    case EventRecurrenceType::daily: _dailyInterval = rule->intervalCount().value_or(1); break;
    case EventRecurrenceType::weekly:
        // A stored weekly rule may lack its interval or days: it then counts as every week on the
        // weekday of the start.
        _weeklyInterval = rule->intervalCount().value_or(1);
        _selectedWeekdays = rule->weeklyDays().value_or(QList<int>{startWeekday});
        break;
    case EventRecurrenceType::monthly:
        // The member holds the opposite sense of the stored flag: by date is true when the rule is
        // not by weekday. buildRecurrence() turns it round again.
        _isMonthlyByDate = !rule->monthlyByDay();
        _monthlyWeekNumber = rule->monthlyWeekNumber().value_or(weekNumberOf(start));
        _monthlyWeekday = rule->monthlyWeekday().value_or(startWeekday);
        break;
    case EventRecurrenceType::yearly: break;
    }
    if (rule->recurrenceEndDate()) {
        _hasEndDate = true;
        // A stored end comes back as an instant (UTC): the series ends on its household day.
        _endDate = householdMidnight(rule->recurrenceEndDate()->toLocal().date());
    }
}

// Builds the widgets once and returns them without a parent, for the scroller to take in. Parts
// that do not fit the current choice are hidden later by render(), not removed, so their settings
// stay while the user looks at another kind.
QWidget *RecurrencePickerDialog::buildBody() {
    auto *body = new QWidget();
    ThemeBinding::bind(body, [body] { body->setStyleSheet(recurrenceFieldStyle()); });
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(16);

    // Repeat switch.
    auto *switchRow = new QHBoxLayout();
    switchRow->setSpacing(12);
    switchRow->addWidget(UiKit::icon(u"repeat"_s, 20, AppColorSlot::secondaryLabel, body));
    switchRow->addWidget(Parts::boundLabel([] { return t().calendar().recurrence().title(); }, 14, QFont::Normal,
                                           AppColorSlot::label, body),
                         1);
    _switch = Parts::toggleSwitch(body);
    _switch->setObjectName(u"recurrenceSwitch"_s);
    // Listens to toggled, which setChecked() emits as well; render() therefore blocks the signals
    // of the switch while setting it.
    connect(_switch, &QCheckBox::toggled, this, [this](bool on) { setRepeating(on); });
    switchRow->addWidget(_switch);
    layout->addLayout(switchRow);

    // Holds everything below the repeat switch, so render() can hide it in one step.
    _options = new QWidget(body);
    auto *options = new QVBoxLayout(_options);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(16);
    layout->addWidget(_options);
    layout->addStretch();

    // Kind selector.
    auto *kinds = new QHBoxLayout();
    kinds->setSpacing(6);
    // This order is repeated in render() and in the kind texts of renderTexts(), which match a
    // button by its index in _kinds. A new kind has to go into the same place in all three.
    const QList<EventRecurrenceType> types = {EventRecurrenceType::daily, EventRecurrenceType::weekly,
                                              EventRecurrenceType::monthly, EventRecurrenceType::yearly};
    for (const EventRecurrenceType type : types) {
        auto *segment = new QPushButton(_options);
        segment->setObjectName(u"recurrenceKind_"_s + toWire(type));
        segment->setCursor(Qt::PointingHandCursor);
        connect(segment, &QPushButton::clicked, this, [this, type] { setRecurrenceType(type); });
        kinds->addWidget(segment, 1);
        _kinds.append(segment);
    }
    options->addLayout(kinds);

    // Interval rows.
    const auto intervalRow = [&](QWidget *parent, QLineEdit **field, int *interval, std::function<QString()> unit,
                                 const QString &name) {
        auto *row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(Parts::boundLabel([] { return t().calendar().recurrence().every(); }, 14, QFont::Normal,
                                         AppColorSlot::label, parent));
        *field = new QLineEdit(QString::number(*interval), parent);
        (*field)->setObjectName(name);
        (*field)->setAlignment(Qt::AlignCenter);
        (*field)->setFixedWidth(64);
        (*field)->setValidator(new IntervalValidator(*field));
        // Captures the pointer to the interval member, which lives as long as the dialog that
        // receives the signal. Text that is no number from 1 to 99 leaves the member alone: with 3
        // stored, clearing the field keeps 3 until a new digit is typed.
        connect(*field, &QLineEdit::textChanged, this, [interval](const QString &text) {
            bool ok = false;
            const int value = text.toInt(&ok);
            if (ok && value >= 1 && value <= 99) *interval = value;
        });
        row->addWidget(*field);
        row->addWidget(Parts::boundLabel(std::move(unit), 14, QFont::Normal, AppColorSlot::label, parent));
        row->addStretch();
        return row;
    };

    _daily = new QWidget(_options);
    auto *daily = new QVBoxLayout(_daily);
    daily->setContentsMargins(0, 0, 0, 0);
    daily->addLayout(intervalRow(_daily, &_dailyField, &_dailyInterval,
                                 [] { return t().calendar().recurrence().daysInterval(); }, u"recurrenceDailyInterval"_s));
    options->addWidget(_daily);

    _weekly = new QWidget(_options);
    auto *weekly = new QVBoxLayout(_weekly);
    weekly->setContentsMargins(0, 0, 0, 0);
    weekly->setSpacing(10);
    weekly->addWidget(Parts::boundLabel([] { return t().calendar().recurrence().selectDays(); }, 13, QFont::DemiBold,
                                        AppColorSlot::secondaryLabel, _weekly));
    auto *days = new QHBoxLayout();
    days->setSpacing(6);
    // The loop index is the weekday itself, Sunday 0 to Saturday 6, as in weekdayIndex() and
    // _selectedWeekdays.
    for (int i = 0; i < 7; ++i) {
        auto *day = new QPushButton(_weekly);
        day->setObjectName(u"recurrenceDay_"_s + QString::number(i));
        day->setFixedSize(44, 40);
        day->setCursor(Qt::PointingHandCursor);
        connect(day, &QPushButton::clicked, this, [this, i] { tapWeekday(i); });
        days->addWidget(day);
        _dayButtons.append(day);
    }
    days->addStretch();
    weekly->addLayout(days);
    weekly->addLayout(intervalRow(_weekly, &_weeklyField, &_weeklyInterval,
                                  [] { return t().calendar().recurrence().weeksInterval(); },
                                  u"recurrenceWeeklyInterval"_s));
    options->addWidget(_weekly);

    _monthly = new QWidget(_options);
    auto *monthly = new QVBoxLayout(_monthly);
    monthly->setContentsMargins(0, 0, 0, 0);
    monthly->setSpacing(8);
    _byDate = new QRadioButton(_monthly);
    _byDate->setObjectName(u"recurrenceMonthlyByDate"_s);
    _byWeekday = new QRadioButton(_monthly);
    _byWeekday->setObjectName(u"recurrenceMonthlyByWeekday"_s);
    // Uses clicked rather than toggled: render() calls setChecked() on both radio buttons, and
    // that must not lead back into these handlers.
    connect(_byDate, &QRadioButton::clicked, this, [this] {
        _isMonthlyByDate = true;
        render();
    });
    connect(_byWeekday, &QRadioButton::clicked, this, [this] {
        _isMonthlyByDate = false;
        render();
    });
    monthly->addWidget(_byDate);
    monthly->addWidget(_byWeekday);
    _weekdayChoice = new QWidget(_monthly);
    auto *choice = new QHBoxLayout(_weekdayChoice);
    choice->setContentsMargins(28, 0, 0, 0);
    _weekList = new QComboBox(_weekdayChoice);
    _weekList->setObjectName(u"recurrenceWeekList"_s);
    _weekdayList = new QComboBox(_weekdayChoice);
    _weekdayList->setObjectName(u"recurrenceWeekdayList"_s);
    // activated is sent for a choice by the user, not for setCurrentIndex() or for refilling the
    // list. The week number comes from the item's data, since the position differs from it: index
    // 4 holds -1.
    connect(_weekList, &QComboBox::activated, this, [this](int index) {
        _monthlyWeekNumber = _weekList->itemData(index).toInt();
        render();
    });
    connect(_weekdayList, &QComboBox::activated, this, [this](int index) {
        _monthlyWeekday = _weekdayList->itemData(index).toInt();
        render();
    });
    choice->addWidget(_weekList, 1);
    choice->addWidget(_weekdayList, 1);
    monthly->addWidget(_weekdayChoice);
    options->addWidget(_monthly);

    _yearly = new QWidget(_options);
    auto *yearly = new QVBoxLayout(_yearly);
    yearly->setContentsMargins(0, 0, 0, 0);
    _yearlyOption = new QRadioButton(_yearly);
    _yearlyOption->setObjectName(u"recurrenceYearly"_s);
    _yearlyOption->setChecked(true);
    // Always the chosen (and only) option.
    connect(_yearlyOption, &QRadioButton::toggled, _yearlyOption, [this] { _yearlyOption->setChecked(true); });
    yearly->addWidget(_yearlyOption);
    options->addWidget(_yearly);

    // End date.
    auto *endRow = new QHBoxLayout();
    endRow->setSpacing(8);
    _endCheck = Parts::tickBox(_options);
    _endCheck->setObjectName(u"recurrenceEndCheck"_s);
    // Flips the member instead of reading the box; render() then sets the box from the member, so
    // the two cannot drift apart.
    connect(_endCheck, &QCheckBox::clicked, this, [this] {
        _hasEndDate = !_hasEndDate;
        render();
    });
    endRow->addWidget(_endCheck);
    auto *endLabel = Parts::boundLabel([] { return t().calendar().recurrence().setEndDate(); }, 14, QFont::Normal,
                                       AppColorSlot::label, _options);
    endRow->addWidget(endLabel, 1);
    options->addLayout(endRow);
    // Created as the last of the widgets that render() uses, which is why render() takes it as the
    // sign that the body is complete.
    _endBox = new QPushButton(_options);
    _endBox->setObjectName(u"recurrenceEndDate"_s);
    _endBox->setCursor(Qt::PointingHandCursor);
    _endBox->setIconSize(QSize(18, 18));
    connect(_endBox, &QPushButton::clicked, this, [this] { launch(pickEndDate(this), u"RecurrencePickerDialog"_s); });
    auto *endBoxRow = new QHBoxLayout();
    endBoxRow->setContentsMargins(32, 0, 0, 0);
    endBoxRow->addWidget(_endBox);
    endBoxRow->addStretch();
    options->addLayout(endBoxRow);
    return body;
}

// Switching off only hides the options. Kind, interval, days and end date stay in their members
// and are back when the switch is turned on again.
void RecurrencePickerDialog::setRepeating(bool enabled) {
    _isEnabled = enabled;
    render();
}

void RecurrencePickerDialog::setRecurrenceType(EventRecurrenceType type) {
    _recurrenceType = type;
    render();
}

// Adds or removes one weekday. New days go to the end, so the list keeps the order of the taps and
// not the order of the week: from [1], tapping 3 and then 0 gives [1, 3, 0].
void RecurrencePickerDialog::tapWeekday(int index) {
    if (_selectedWeekdays.contains(index)) {
        // The last chosen day stays chosen.
        if (_selectedWeekdays.size() > 1) _selectedWeekdays.removeAll(index);
    } else {
        _selectedWeekdays.append(index);
    }
    render();
}

QDate RecurrencePickerDialog::firstEndDate() const { return _start.date(); }
// The end may lie up to 3650 days after the start, a little under ten years.
QDate RecurrencePickerDialog::lastEndDate() const { return _start.date().addDays(3650); }

// Both limits themselves are allowed: the series may end on its first day. An invalid date or one
// outside the range is ignored and the earlier end stays.
void RecurrencePickerDialog::applyPickedEndDate(const QDate &date) {
    if (!date.isValid() || date < firstEndDate() || date > lastEndDate()) return;
    _endDate = householdMidnight(date);
    render();
}

// Runs again through TextBinding, for example after a change of language. Texts that depend on the
// choices are left to render(), which it calls at the end.
void RecurrencePickerDialog::renderTexts() {
    const auto r = t().calendar().recurrence();
    const QStringList kindTexts = {r.daily(), r.weekly(), r.monthly(), r.yearly()};
    for (int i = 0; i < _kinds.size(); ++i) _kinds[i]->setText(kindTexts[i]);
    for (int i = 0; i < _dayButtons.size(); ++i) _dayButtons[i]->setText(weekdayLabel(i));
    const QDate start = _start.date();
    _byDate->setText(r.monthlyDate(start.day()));
    _yearlyOption->setText(r.yearlyDate({.month = start.month(), .day = start.day()}));
    // Clearing a combo box drops its current entry, so the render() at the end is needed to select
    // the week and weekday again.
    _weekList->clear();
    for (const int week : kWeekItems) _weekList->addItem(weekLabel(week), week);
    _weekdayList->clear();
    // Position and stored value are both the weekday number here, which lets render() use
    // _monthlyWeekday directly as the index.
    for (int day = 0; day < 7; ++day) _weekdayList->addItem(weekdayLabel(day) + r.dayOfWeek(), day);
    render();
}

// Brings the widgets in line with the members. Handlers that change a member call it instead of
// touching widgets themselves, so a new option needs its display only here.
void RecurrencePickerDialog::render() {
    // Before buildBody() has finished there is nothing complete to draw; the later call from
    // renderTexts() does it.
    if (!_endBox) return;
    const AppColors c = UiKit::colors();
    {
        // Without the blocker, setChecked() would emit toggled, which calls setRepeating() and
        // from there render() again.
        const QSignalBlocker block(_switch);
        _switch->setChecked(_isEnabled);
    }
    _options->setVisible(_isEnabled);
    const QList<EventRecurrenceType> types = {EventRecurrenceType::daily, EventRecurrenceType::weekly,
                                              EventRecurrenceType::monthly, EventRecurrenceType::yearly};
    for (int i = 0; i < _kinds.size(); ++i) _kinds[i]->setStyleSheet(segmentStyle(types[i] == _recurrenceType));
    _daily->setVisible(_recurrenceType == EventRecurrenceType::daily);
    _weekly->setVisible(_recurrenceType == EventRecurrenceType::weekly);
    _monthly->setVisible(_recurrenceType == EventRecurrenceType::monthly);
    _yearly->setVisible(_recurrenceType == EventRecurrenceType::yearly);
    for (int i = 0; i < _dayButtons.size(); ++i) {
        const bool on = _selectedWeekdays.contains(i);
        _dayButtons[i]->setStyleSheet(segmentStyle(on));
        // The push button is not checkable, so the property records its state beside the style.
        _dayButtons[i]->setProperty("chosen", on);
    }
    const auto r = t().calendar().recurrence();
    // Both radio buttons have _monthly as parent, which makes Qt treat them as exclusive: the
    // checked one cannot be unchecked directly, but checking the other releases it. Setting both
    // therefore ends right in either direction. The yearly button has another parent and is not
    // part of this group.
    _byDate->setChecked(_isMonthlyByDate);
    _byWeekday->setChecked(!_isMonthlyByDate);
    // The text names the current choice and so belongs here, not in renderTexts(): week -1 and
    // weekday 5 insert the words for last and Friday.
    _byWeekday->setText(r.monthlyWeekday({.week = weekLabel(_monthlyWeekNumber),
                                          .day = weekdayLabel(_monthlyWeekday) + r.dayOfWeek()}));
    _weekdayChoice->setVisible(!_isMonthlyByDate);
    // A week number of 5 matches no item: the list then shows none chosen.
    _weekList->setCurrentIndex(int(kWeekItems.indexOf(_monthlyWeekNumber)));
    _weekdayList->setCurrentIndex(_monthlyWeekday);
    {
        const QSignalBlocker block(_endCheck);
        _endCheck->setChecked(_hasEndDate);
    }
    _endBox->setVisible(_hasEndDate);
    _endBox->setIcon(QIcon(MaterialIcon::pixmap(u"calendar_today"_s, 18, c.secondaryLabel(), 2.0)));
    // The end is held as a Timestamp, so it is turned into local time first to show the day that
    // was picked.
    _endBox->setText(UiKit::formatDate(_endDate.toLocal(), u"yMMMd"_s) + u"  "_s + r.until());
    _endBox->setStyleSheet(u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                           "padding: 8px 12px; font-size: 14px; }"_s
                               .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator())));
}

// Returns no value when repetition is off. Otherwise it fills in only the fields of the chosen
// kind, so settings left over from another kind do not get into the rule: weekly with interval 2
// and days [1, 3] gives just those two values besides the kind and a possible end.
std::optional<EventRecurrence> RecurrencePickerDialog::buildRecurrence() const {
    if (!_isEnabled) return std::nullopt;
    EventRecurrence::Fields f;
    f.eventId = QString();
    f.recurrenceType = _recurrenceType;
    switch (_recurrenceType) {
    case EventRecurrenceType::daily: f.intervalCount = _dailyInterval; break;
    case EventRecurrenceType::weekly:
        f.intervalCount = _weeklyInterval;
        f.weeklyDays = _selectedWeekdays;
        break;
    case EventRecurrenceType::monthly:
        // Monthly and yearly offer no interval field, so they repeat every single month or year.
        f.intervalCount = 1;
        f.monthlyByDay = !_isMonthlyByDate;
        // By date, the rule carries no day number; the flag alone says so. Week and weekday are
        // added only when the weekday form is chosen.
        if (!_isMonthlyByDate) {
            f.monthlyWeekNumber = _monthlyWeekNumber;
            f.monthlyWeekday = _monthlyWeekday;
        }
        break;
    case EventRecurrenceType::yearly:
        f.intervalCount = 1;
        // The yearly date is not a choice of its own but the month and day of the start, the same
        // as shown on the yearly option.
        f.yearlyMonth = _start.date().month();
        f.yearlyDay = _start.date().day();
        break;
    }
    // _endDate holds a date even while the box is not ticked, so the flag decides whether it
    // counts.
    if (_hasEndDate) f.recurrenceEndDate = _endDate;
    return EventRecurrence(f);
}

// Asks for the end date, starting at the present one and limited to the allowed range. A cancelled
// picker changes nothing.
QCoro::Task<void> RecurrencePickerDialog::pickEndDate(RecurrencePickerDialog *self) {
    QPointer<DatePickerDialog> picker =
        new DatePickerDialog(self->_endDate.toLocal().date(), self->firstEndDate(), self->lastEndDate(), self);
    ObjectGuard guard(self);
    // The date is copied into shared storage the moment the picker is accepted, while the picker
    // surely exists. After the wait it may already be deleted and could no longer be asked.
    auto chosen = std::make_shared<QDate>();
    connect(picker, &QDialog::accepted, picker, [chosen, picker] { *chosen = picker->selectedDate(); });
    picker->open();
    const int result = co_await CalendarDialogParts::result(picker.data());
    // The dialog itself can close while the picker is open, so it is checked before `self` is
    // used.
    if (!guard) co_return;
    if (result == QDialog::Accepted) self->applyPickedEndDate(*chosen);
}

// The task ends when the dialog closes, whichever way. The rule travels only through onChanged,
// called on Set, so a caller cannot tell a cancel from the end of the task alone.
QCoro::Task<void> showRecurrencePickerDialog(QWidget *parent, RecurrencePickerDialog::Receiver onChanged,
                                             std::optional<EventRecurrence> recurrence, Timestamp startDate) {
    QPointer<RecurrencePickerDialog> dialog =
        new RecurrencePickerDialog(std::move(recurrence), startDate, std::move(onChanged), parent);
    dialog->open();
    co_await CalendarDialogParts::result(dialog.data());
}

} // namespace kivelo
