#pragma once

#include "model/core/chore/chore_schedule.h"
#include "ui/widget/chore/chore_form_dialog.h"

#include <QList>

class QButtonGroup;

namespace kivelo {

class TransitionSet;

// Creates a recurring chore, or edits one: title, category, points, daily / weekly on chosen
// weekdays / monthly on chosen days, time, everyone or chosen members and, when editing, whether
// it is active. A weekly schedule needs a weekday and a monthly one a day. The interval of an
// edited schedule stays as stored. A failed write keeps the dialog open with everything entered.
class ChoreScheduleFormDialog : public ChoreFormFrame {
    Q_OBJECT

public:
    ChoreScheduleFormDialog(ProviderContainer &container, std::optional<ChoreSchedule> schedule, QWidget *parent);

    // Opens the form over `window` (for the schedule, or a new one) and returns at once.
    static ChoreScheduleFormDialog *open(QWidget *window, ProviderContainer &container,
                                         std::optional<ChoreSchedule> schedule = std::nullopt);

    bool isEditing() const { return _schedule.has_value(); }
    QLineEdit *titleField() const { return _titleField; }
    QLabel *titleError() const { return _titleError; }
    QLineEdit *pointsField() const { return _points; }
    QLabel *pointsError() const { return _pointsError; }
    ChoreCategoryField *categoryField() const { return _category; }
    ChoreTimeField *timeField() const { return _time; }
    ChoreMemberChips *memberChips() const { return _chips; }
    QAbstractButton *activeSwitch() const { return _active; }
    QPushButton *segment(ChoreRecurrenceType type) const { return _segments.at(int(type)); }
    // How far the segment is into its chosen tint, 0 to 1 (a change of type takes 200 ms).
    double segmentTint(ChoreRecurrenceType type) const;
    QPushButton *everyoneBox() const { return _everyoneBox; }
    QPushButton *individualBox() const { return _individualBox; }
    QWidget *weekdaySelector() const { return _weekdays; }
    QWidget *monthDaySelector() const { return _monthDays; }

    ChoreRecurrenceType recurrenceType() const { return _type; }
    const QList<int> &weeklyDays() const { return _weeklyDays; }
    const QList<int> &monthlyDays() const { return _monthlyDays; }
    bool assignedToAll() const { return _everyone; }
    bool isActive() const { return _isActive; }

    void setRecurrenceType(ChoreRecurrenceType type);
    // What a tap on a weekday (1-7) or a day of the month (1-31) does.
    void toggleWeekday(int day);
    void toggleMonthDay(int day);
    void setAssignedToAll(bool everyone);

protected:
    void submit() override;

private:
    static QCoro::Task<void> save(ChoreScheduleFormDialog *self);
    void renderRecurrence();
    void styleSegments();
    void renderDays();
    void renderAssignees();

    std::optional<ChoreSchedule> _schedule;
    ChoreRecurrenceType _type = ChoreRecurrenceType::daily;
    QList<int> _weeklyDays;
    QList<int> _monthlyDays;
    bool _everyone = true;
    bool _isActive = true;

    QLineEdit *_titleField;
    QLabel *_titleError;
    ChoreCategoryField *_category;
    QLineEdit *_points;
    QLabel *_pointsError;
    QList<QPushButton *> _segments;
    TransitionSet *_segmentTint = nullptr;
    QWidget *_weekdays;
    QList<QPushButton *> _weekdayChips;
    QWidget *_monthDays;
    QList<QPushButton *> _monthDayChips;
    ChoreTimeField *_time;
    QPushButton *_everyoneBox;
    QPushButton *_individualBox;
    ChoreMemberChips *_chips;
    QAbstractButton *_active = nullptr;
};

} // namespace kivelo
