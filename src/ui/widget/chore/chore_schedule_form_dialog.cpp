#include "ui/widget/chore/chore_schedule_form_dialog.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/toggle_switch.h"
#include "ui/components/ui_kit.h"
#include "widgets/transition_set.h"
#include "widgets/flow_layout.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The red "Required" badge beside a caption.
QLabel *requiredBadge(QWidget *parent) {
    auto *badge = new QLabel(parent);
    badge->setTextFormat(Qt::PlainText);
    ThemeBinding::bind(badge, [badge] {
        QColor tint = UiKit::colors().red();
        tint.setAlphaF(0.1);
        badge->setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 4px; padding: 1px 6px; "
                             "font-size: 11px; }"_s.arg(UiKit::hex(UiKit::colors().red()), UiKit::hex(tint)));
    });
    TextBinding::bind(badge, [badge] { badge->setText(t().chore().schedule().required()); });
    return badge;
}

// A choice that is tinted and outlined in the accent colour while chosen (segments, boxes).
void styleChoice(QPushButton *button, int radius) {
    ThemeBinding::bind(button, [button, radius] {
        const AppColors c = UiKit::colors();
        QColor tint = c.accent();
        tint.setAlphaF(0.1);
        button->setStyleSheet(u"QPushButton { background: transparent; color: %1; border: 1px solid transparent; "
                              "border-radius: %4px; padding: 10px; font-size: 14px; } QPushButton:checked { "
                              "background: %2; color: %3; border-color: %3; font-weight: bold; }"_s
                                  .arg(UiKit::hex(c.label()), UiKit::hex(tint), UiKit::hex(c.accent()))
                                  .arg(radius));
    });
}

// A day chip: filled with the accent colour and labelled in bold white while chosen; a weekday's
// label is bold either way, a day of the month's only while chosen.
void styleDayChip(QPushButton *chip, int radius, AppColorSlot fill, bool weekend, bool alwaysBold) {
    ThemeBinding::bind(chip, [chip, radius, fill, weekend, alwaysBold] {
        const AppColors c = UiKit::colors();
        chip->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: %5px; "
                            "font-weight: %6; font-size: 13px; } QPushButton:checked { background: %3; color: %4; "
                            "font-weight: bold; }"_s
                                .arg(UiKit::hex(c.color(fill)), UiKit::hex(weekend ? c.red() : c.label()),
                                     UiKit::hex(c.accent()), u"#FFFFFF"_s)
                                .arg(radius)
                                .arg(alwaysBold ? u"bold"_s : u"normal"_s));
    });
}

} // namespace

ChoreScheduleFormDialog::ChoreScheduleFormDialog(ProviderContainer &container, std::optional<ChoreSchedule> schedule,
                                                 QWidget *parent)
    : ChoreFormFrame(container, 560, 750, parent), _schedule(std::move(schedule)) {
    setObjectName(u"choreScheduleFormDialog"_s);
    const bool editing = _schedule.has_value();
    setTexts([editing] { return editing ? t().chore().schedule().edit() : t().chore().schedule().create(); },
             [editing] { return editing ? t().common().update() : t().common().create(); });
    if (_schedule) {
        _type = _schedule->recurrenceType();
        _weeklyDays = _schedule->weeklyDays();
        _monthlyDays = _schedule->monthlyDays();
        _everyone = _schedule->assignedToAll();
        _isActive = _schedule->isActive();
    }
    QVBoxLayout *layout = body();
    QWidget *host = layout->parentWidget();

    // Title.
    _titleField = addTitleRow(layout, _schedule ? _schedule->title() : QString(), _titleError, requiredBadge(host));

    // Category and points.
    _category = new ChoreCategoryField(host);
    if (_schedule) _category->setChosenId(_schedule->categoryId());
    layout->addWidget(labelledRow(u"category"_s, [] { return t().common().category(); }, _category));
    addPointsRow(layout, _category, _schedule ? _schedule->points() : 10, _points, _pointsError);

    // Recurrence.
    auto *recurrence = new QVBoxLayout();
    recurrence->setSpacing(8);
    auto *recurrenceCaption = new QHBoxLayout();
    recurrenceCaption->addWidget(UiKit::icon(u"repeat"_s, 20, AppColorSlot::secondaryLabel, host));
    recurrenceCaption->addWidget(caption([] { return t().chore().schedule().recurrence(); }, host));
    recurrenceCaption->addWidget(requiredBadge(host));
    recurrenceCaption->addStretch();
    recurrence->addLayout(recurrenceCaption);
    auto *segments = new QWidget(host);
    segments->setObjectName(u"choreRecurrenceSegments"_s);
    segments->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(segments, [segments] {
        segments->setStyleSheet(u"#choreRecurrenceSegments { background: %1; border-radius: 10px; }"_s.arg(
            UiKit::hex(UiKit::colors().secondaryBackground())));
    });
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(4, 4, 4, 4);
    segmentRow->setSpacing(4);
    for (const ChoreRecurrenceType type :
         {ChoreRecurrenceType::daily, ChoreRecurrenceType::weekly, ChoreRecurrenceType::monthly}) {
        auto *segment = new QPushButton(segments);
        segment->setObjectName(u"choreRecurrence_"_s + toWire(type));
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        connect(segment, &QPushButton::clicked, this, [this, type] { setRecurrenceType(type); });
        segmentRow->addWidget(segment, 1);
        _segments.append(segment);
    }
    // The tint moves from the old type to the new one over 200 ms.
    _segmentTint = new TransitionSet(200, QEasingCurve::InOutCubic, [this] { styleSegments(); }, this);
    for (int i = 0; i < _segments.size(); ++i) _segmentTint->setTarget(QString::number(i), i == int(_type));
    ThemeBinding::bind(segments, [this] { styleSegments(); });
    TextBinding::bind(segments, [this] {
        _segments[0]->setText(t().chore().schedule().daily());
        _segments[1]->setText(t().chore().schedule().weekly());
        _segments[2]->setText(t().chore().schedule().monthly());
    });
    recurrence->addWidget(segments);
    layout->addLayout(recurrence);

    // Weekdays.
    _weekdays = new QWidget(host);
    auto *weekdayBox = new QVBoxLayout(_weekdays);
    weekdayBox->setContentsMargins(0, 0, 0, 0);
    weekdayBox->setSpacing(8);
    auto *weekdayCaption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, _weekdays);
    TextBinding::bind(weekdayCaption,
                      [weekdayCaption] { weekdayCaption->setText(t().chore().schedule().selectWeekday()); });
    weekdayBox->addWidget(weekdayCaption);
    auto *weekdayRow = new QHBoxLayout();
    for (int day = 1; day <= 7; ++day) {
        auto *chip = new QPushButton(_weekdays);
        chip->setObjectName(u"choreWeekday_%1"_s.arg(day));
        chip->setCheckable(true);
        chip->setFixedSize(40, 40);
        chip->setCursor(Qt::PointingHandCursor);
        styleDayChip(chip, 20, AppColorSlot::secondaryBackground, day >= 6, true);
        connect(chip, &QPushButton::clicked, this, [this, day] { toggleWeekday(day); });
        weekdayRow->addWidget(chip);
        _weekdayChips.append(chip);
    }
    TextBinding::bind(_weekdays, [this] {
        for (int day = 1; day <= 7; ++day) _weekdayChips[day - 1]->setText(ChoreFormKit::shortWeekday(day));
    });
    weekdayBox->addLayout(weekdayRow);
    layout->addWidget(_weekdays);

    // Days of the month.
    _monthDays = new QWidget(host);
    auto *monthBox = new QVBoxLayout(_monthDays);
    monthBox->setContentsMargins(0, 0, 0, 0);
    monthBox->setSpacing(8);
    auto *monthCaption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, _monthDays);
    TextBinding::bind(monthCaption, [monthCaption] { monthCaption->setText(t().chore().schedule().selectDate()); });
    monthBox->addWidget(monthCaption);
    auto *monthGrid = new QWidget(_monthDays);
    monthGrid->setObjectName(u"choreMonthDayBox"_s);
    monthGrid->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(monthGrid, [monthGrid] {
        monthGrid->setStyleSheet(u"#choreMonthDayBox { background: %1; border-radius: 10px; }"_s.arg(
            UiKit::hex(UiKit::colors().secondaryBackground())));
    });
    auto *flow = new FlowLayout(6, 6, monthGrid);
    flow->setContentsMargins(8, 8, 8, 8);
    for (int day = 1; day <= 31; ++day) {
        auto *chip = new QPushButton(QString::number(day), monthGrid);
        chip->setObjectName(u"choreMonthDay_%1"_s.arg(day));
        chip->setCheckable(true);
        chip->setFixedSize(36, 36);
        chip->setCursor(Qt::PointingHandCursor);
        styleDayChip(chip, 8, AppColorSlot::background, false, false);
        connect(chip, &QPushButton::clicked, this, [this, day] { toggleMonthDay(day); });
        flow->addWidget(chip);
        _monthDayChips.append(chip);
    }
    monthBox->addWidget(monthGrid);
    layout->addWidget(_monthDays);

    // Time.
    _time = new ChoreTimeField([] { return t().chore().schedule().notSet(); }, host);
    if (_schedule) _time->setTime(_schedule->scheduledHour(), _schedule->scheduledMinute());
    layout->addWidget(labelledRow(u"schedule"_s, [] { return t().chore().schedule().scheduledTime(); }, _time));

    // Assignees.
    auto *assignees = new QVBoxLayout();
    assignees->setSpacing(8);
    assignees->addWidget(labelledRow(u"person"_s, [] { return t().chore().schedule().assignee(); }, nullptr));
    auto *boxes = new QHBoxLayout();
    _everyoneBox = new QPushButton(host);
    _everyoneBox->setObjectName(u"choreScheduleEveryone"_s);
    _individualBox = new QPushButton(host);
    _individualBox->setObjectName(u"choreScheduleIndividually"_s);
    for (QPushButton *box : {_everyoneBox, _individualBox}) {
        box->setCheckable(true);
        box->setCursor(Qt::PointingHandCursor);
        styleChoice(box, 10);
        boxes->addWidget(box, 1);
    }
    TextBinding::bind(_everyoneBox, [this] {
        _everyoneBox->setText(t().chore().schedule().everyone());
        _individualBox->setText(t().chore().schedule().selectIndividually());
    });
    connect(_everyoneBox, &QPushButton::clicked, this, [this] { setAssignedToAll(true); });
    connect(_individualBox, &QPushButton::clicked, this, [this] { setAssignedToAll(false); });
    assignees->addLayout(boxes);
    _chips = new ChoreMemberChips(host);
    if (_schedule) {
        QStringList ids;
        for (const ChoreScheduleAssignee &assignee : _schedule->assignees()) ids.append(assignee.userId());
        _chips->setChosen(ids);
    }
    connect(_chips, &ChoreMemberChips::toggledMember, this, [this] { setAssignedToAll(false); });
    assignees->addWidget(_chips);
    layout->addLayout(assignees);

    // Active (editing only).
    if (_schedule) {
        auto *activeBox = new QWidget(host);
        activeBox->setObjectName(u"choreActiveBox"_s);
        activeBox->setAttribute(Qt::WA_StyledBackground);
        ThemeBinding::bind(activeBox, [activeBox] {
            activeBox->setStyleSheet(u"#choreActiveBox { background: %1; border-radius: 10px; }"_s.arg(
                UiKit::hex(UiKit::colors().secondaryBackground())));
        });
        auto *row = new QHBoxLayout(activeBox);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(UiKit::icon(u"toggle_on"_s, 22, AppColorSlot::secondaryLabel, activeBox));
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(caption([] { return t().chore().schedule().active(); }, activeBox));
        auto *desc = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, activeBox);
        desc->setWordWrap(true);
        TextBinding::bind(desc, [desc] { desc->setText(t().chore().schedule().activeDesc()); });
        texts->addWidget(desc);
        row->addLayout(texts, 1);
        _active = new ToggleSwitch(QSize(44, 24), AppColorSlot::accent, activeBox);
        _active->setObjectName(u"choreActiveSwitch"_s);
        _active->setChecked(_isActive);
        connect(_active, &QAbstractButton::toggled, this, [this](bool on) { _isActive = on; });
        row->addWidget(_active);
        layout->addWidget(activeBox);
    }
    layout->addStretch();

    _chips->setMembers(_ref.watch(groupMembersForChoreProvider, [this] {
        _chips->setMembers(_ref.read(groupMembersForChoreProvider));
        fitBody();
    }));
    renderRecurrence();
    renderDays();
    renderAssignees();
    finishForm(_titleField, nullptr, _category);
}

ChoreScheduleFormDialog *ChoreScheduleFormDialog::open(QWidget *window, ProviderContainer &container,
                                                       std::optional<ChoreSchedule> schedule) {
    auto *dialog = new ChoreScheduleFormDialog(container, std::move(schedule), window->window());
    dialog->QDialog::open();
    return dialog;
}

void ChoreScheduleFormDialog::setRecurrenceType(ChoreRecurrenceType type) {
    _type = type;
    renderRecurrence();
}

void ChoreScheduleFormDialog::toggleWeekday(int day) {
    _weeklyDays = ChoreFormKit::toggled(_weeklyDays, day);
    renderDays();
}

void ChoreScheduleFormDialog::toggleMonthDay(int day) {
    _monthlyDays = ChoreFormKit::toggled(_monthlyDays, day);
    renderDays();
}

void ChoreScheduleFormDialog::setAssignedToAll(bool everyone) {
    _everyone = everyone;
    renderAssignees();
}

void ChoreScheduleFormDialog::renderRecurrence() {
    for (int i = 0; i < _segments.size(); ++i) {
        _segments[i]->setChecked(i == int(_type));
        _segmentTint->setTarget(QString::number(i), i == int(_type));
    }
    _weekdays->setVisible(_type == ChoreRecurrenceType::weekly);
    _monthDays->setVisible(_type == ChoreRecurrenceType::monthly);
    fitBody();
}

double ChoreScheduleFormDialog::segmentTint(ChoreRecurrenceType type) const {
    return _segmentTint->value(QString::number(int(type)));
}

void ChoreScheduleFormDialog::styleSegments() {
    const AppColors c = UiKit::colors();
    for (int i = 0; i < _segments.size(); ++i) {
        const double shown = _segmentTint->value(QString::number(i));
        // The chosen segment is tinted, without an outline.
        QColor tint = c.accent();
        tint.setAlphaF(float(0.1 * shown));
        _segments[i]->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                    "padding: 10px; font-size: 14px; } QPushButton:checked { color: %3; font-weight: bold; }"_s
                                        .arg(tint.name(QColor::HexArgb), UiKit::hex(c.label()), UiKit::hex(c.accent())));
    }
}

void ChoreScheduleFormDialog::renderDays() {
    for (int day = 1; day <= 7; ++day) _weekdayChips[day - 1]->setChecked(_weeklyDays.contains(day));
    for (int day = 1; day <= 31; ++day) _monthDayChips[day - 1]->setChecked(_monthlyDays.contains(day));
}

void ChoreScheduleFormDialog::renderAssignees() {
    _everyoneBox->setChecked(_everyone);
    _individualBox->setChecked(!_everyone);
    _chips->setVisible(!_everyone);
    fitBody();
}

void ChoreScheduleFormDialog::submit() { launch(save(this), u"ChoreScheduleFormDialog"_s); }

QCoro::Task<void> ChoreScheduleFormDialog::save(ChoreScheduleFormDialog *self) {
    if (self->isSaving()) co_return;
    ObjectGuard guard(self);
    const QString title = self->_titleField->text().trimmed();
    if (title.isEmpty()) {
        setError(self->_titleError, t().validation().enterTitle());
        co_return;
    }
    // A title error from an earlier press stays while a missing day refuses this one.
    if (self->_type == ChoreRecurrenceType::weekly && self->_weeklyDays.isEmpty()) {
        SnackBar::show(self, t().chore().schedule().selectWeekday(), UiKit::error());
        co_return;
    }
    if (self->_type == ChoreRecurrenceType::monthly && self->_monthlyDays.isEmpty()) {
        SnackBar::show(self, t().chore().schedule().selectDate(), UiKit::error());
        co_return;
    }
    setError(self->_titleError, QString());
    self->setSaving(true);
    const int points = chorePointsToSave(self->_points->text(), 10);

    ChoreScheduleInput input;
    if (!self->_schedule) input.id = self->_create.id();
    input.title = title;
    input.points = points;
    input.categoryId = self->_category->chosenId();
    input.recurrenceType = self->_type;
    input.weeklyDays = self->_weeklyDays;
    input.monthlyDays = self->_monthlyDays;
    input.scheduledHour = self->_time->hour();
    input.scheduledMinute = self->_time->minute();
    input.assignedToAll = self->_everyone;
    input.assigneeIds = self->_chips->chosen();
    input.isActive = self->_isActive;

    auto &notifier = self->_ref.notifier(choreScheduleNotifierProvider);
    QCoro::Task<bool> write = self->_schedule ? notifier.updateSchedule(self->_schedule->id(), std::move(input))
                                              : notifier.createSchedule(std::move(input));
    const bool ok = co_await write;
    if (!guard) co_return;
    self->finishSave(ok, self->_ref.read(choreScheduleNotifierProvider).errorText(), [self] {
        self->_ref.invalidate(choreSchedulesProvider);
        self->_ref.invalidate(activeChoreSchedulesProvider);
    });
}

} // namespace kivelo
