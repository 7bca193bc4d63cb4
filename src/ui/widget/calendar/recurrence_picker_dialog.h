#pragma once

#include "foundation/core/timestamp.h"
#include "model/core/calendar/event_recurrence.h"
#include "widgets/dialog_frame.h"

#include <QList>
#include <QValidator>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace kivelo {

// Whole numbers from 1 to 99 only: digits alone, a value below 1 becomes "1" and one above 99
// becomes "99"; an empty field is allowed while typing (the interval then keeps its last value).
class IntervalValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// Whether and how an event repeats: daily, weekly on chosen weekdays, monthly on the start's day or
// on the Nth weekday, yearly on the start's date, each with an optional end date. It edits a
// working copy; only Set hands the rule (none when repeating is off) to the receiver.
class RecurrencePickerDialog : public DialogFrame {
    Q_OBJECT

public:
    using Receiver = std::function<void(const std::optional<EventRecurrence> &)>;

    RecurrencePickerDialog(std::optional<EventRecurrence> recurrence, Timestamp startDate, Receiver onChanged,
                           QWidget *parent);

    // The rule the Set button hands over for the current choices.
    std::optional<EventRecurrence> buildRecurrence() const;

    // The working values, for tests and the set-up.
    bool isRepeating() const { return _isEnabled; }
    EventRecurrenceType recurrenceType() const { return _recurrenceType; }
    const QList<int> &selectedWeekdays() const { return _selectedWeekdays; }
    int monthlyWeekNumber() const { return _monthlyWeekNumber; }
    int monthlyWeekday() const { return _monthlyWeekday; }
    bool isMonthlyByDate() const { return _isMonthlyByDate; }
    bool hasEndDate() const { return _hasEndDate; }
    QDate endDate() const { return _endDate.date(); }

    void setRepeating(bool repeating);
    void setRecurrenceType(EventRecurrenceType type);
    void tapWeekday(int index);
    // What the end-date picker does with a chosen day.
    void applyPickedEndDate(const QDate &date);
    // The days the end-date picker offers.
    QDate firstEndDate() const;
    QDate lastEndDate() const;

    // 1..5 from the day of the month.
    static int weekNumberOf(const QDate &date);

private:
    void initialise(const std::optional<EventRecurrence> &recurrence);
    QWidget *buildBody();
    void render();
    void renderTexts();
    static QCoro::Task<void> pickEndDate(RecurrencePickerDialog *self);

    Timestamp _start;
    Receiver _onChanged;
    bool _isEnabled = false;
    EventRecurrenceType _recurrenceType = EventRecurrenceType::daily;
    int _dailyInterval = 1;
    int _weeklyInterval = 1;
    QList<int> _selectedWeekdays;
    bool _isMonthlyByDate = true;
    int _monthlyWeekNumber = 1;
    int _monthlyWeekday = 0;
    bool _hasEndDate = false;
    Timestamp _endDate;

    QCheckBox *_switch = nullptr;
    QWidget *_options = nullptr;
    QList<QPushButton *> _kinds;
    QWidget *_daily = nullptr;
    QWidget *_weekly = nullptr;
    QWidget *_monthly = nullptr;
    QWidget *_yearly = nullptr;
    QLineEdit *_dailyField = nullptr;
    QLineEdit *_weeklyField = nullptr;
    QList<QPushButton *> _dayButtons;
    QRadioButton *_byDate = nullptr;
    QRadioButton *_byWeekday = nullptr;
    QRadioButton *_yearlyOption = nullptr;
    QWidget *_weekdayChoice = nullptr;
    QComboBox *_weekList = nullptr;
    QComboBox *_weekdayList = nullptr;
    QCheckBox *_endCheck = nullptr;
    QPushButton *_endBox = nullptr;
};

// Opens the picker; completes when it closes. `onChanged` runs at most once, from Set.
QCoro::Task<void> showRecurrencePickerDialog(QWidget *parent, RecurrencePickerDialog::Receiver onChanged,
                                             std::optional<EventRecurrence> recurrence, Timestamp startDate);

} // namespace kivelo
