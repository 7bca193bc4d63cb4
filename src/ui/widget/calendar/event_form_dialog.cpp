/*
 * Runs the form in which a calendar event is created or edited, with the entered values kept in
 * the notifier behind addEventProvider rather than in the dialog. Edits and picker answers go from
 * the widgets to that notifier, and render() copies its state back into the widgets, so signals
 * that also fire for changes made in code must be held back there. The widgets have to exist
 * before the first render, and the stored or default values arrive later through initialise().
 * Coroutines take the dialog as a pointer and check a guard after waiting, since it can be gone by
 * then.
 */
#include "ui/widget/calendar/event_form_dialog.h"
#include "widgets/plain_tool_tip.h"

#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "foundation/color_util.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/calendar/add_event_notifier.h"
#include "state/calendar/calendar_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/alert_picker_dialog.h"
#include "ui/widget/calendar/calendar_dialog_parts.h"
#include "ui/widget/calendar/color_label_picker.h"
#include "ui/widget/calendar/member_selection_dialog.h"
#include "ui/widget/calendar/recurrence_picker_dialog.h"
#include "widgets/date_picker.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"
#include "widgets/time_picker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Parts = CalendarDialogParts;

namespace {

// One hour in microseconds, added to the current time when the state has no end.
constexpr qint64 kHourMicros = 3'600'000'000LL;

// The colours are read at the moment of the call, so the returned sheet goes stale on a theme
// change and has to be built again; buildBody() binds it to the theme for that.
QString fieldStyle() {
    const AppColors c = UiKit::colors();
    return u"QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
           "padding: 8px; font-size: 14px; }"_s
        .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator()));
}

// Used for the date and time boxes, which get it afresh on each render() and so need no theme
// binding of their own.
QString boxStyle() {
    const AppColors c = UiKit::colors();
    return u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 12px; "
           "text-align: left; font-size: 14px; }"_s
        .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator()));
}

QString rowStyle() {
    const AppColors c = UiKit::colors();
    return u"QPushButton { background: transparent; border: none; border-radius: 8px; text-align: left; }"
           "QPushButton:hover { background: %1; }"_s.arg(UiKit::hex(c.secondaryBackground()));
}

// Fills a tappable row: a leading mark, a caption over the value (cut with an ellipsis), a chevron.
void fillRow(QPushButton *row, QWidget *leading, const QString &caption, const QString &value) {
    // A widget takes a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, so the old labels and icons are deleted separately in the next step.
    delete row->layout();
    // Direct children are enough because each takes its own children with it. The new leading mark
    // must not belong to the row yet, or it would be deleted here, so callers create it without a
    // parent.
    for (QWidget *child : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(16);
    leading->setParent(row);
    // The mark, both labels and the chevron let the mouse through, so a click anywhere on the row
    // reaches the button and its hover colour stays.
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(leading);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    auto *captionLabel = UiKit::label(caption, 14, QFont::Normal, AppColorSlot::label, row);
    auto *valueLabel = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, row);
    valueLabel->setObjectName(u"rowValue"_s);
    // The label shows a cut text, so the whole value is kept beside it as a property.
    valueLabel->setProperty("fullText", value);
    // Lets the label become narrower than its text, so that a long value cannot widen the row.
    valueLabel->setMinimumWidth(1);
    // The cut is made at a fixed 380 pixels, not at the label's real width, which is not known
    // before the row is laid out. The tooltip carries the uncut value.
    valueLabel->setText(valueLabel->fontMetrics().elidedText(value, Qt::ElideRight, 380));
    valueLabel->setToolTip(plainToolTip(value));
    for (QLabel *l : {captionLabel, valueLabel}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(captionLabel);
    column->addWidget(valueLabel);
    layout->addLayout(column, 1);
    QWidget *chevron = UiKit::icon(u"chevron_right"_s, 20, AppColorSlot::tertiaryLabel, row);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(chevron);
}

// Makes an empty button that is only styled and named. Its content comes from fillRow(), which can
// be called on it again and again while the button and its click connection stay.
QPushButton *tappableRow(const QString &name, QWidget *parent) {
    auto *row = new QPushButton(parent);
    row->setObjectName(name);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(52);
    ThemeBinding::bind(row, [row] { row->setStyleSheet(rowStyle()); });
    return row;
}

// The text comes as a function, not a string, so that it can be asked for again when the language
// changes. The label takes all spare width, which puts a switch added afterwards at the right
// edge.
QHBoxLayout *iconLine(const QString &icon, std::function<QString()> text, QWidget *parent) {
    auto *line = new QHBoxLayout();
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(16);
    line->addWidget(UiKit::icon(icon, 22, AppColorSlot::secondaryLabel, parent));
    line->addWidget(Parts::boundLabel(std::move(text), 14, QFont::Normal, AppColorSlot::label, parent), 1);
    return line;
}

// Joins a local date and a local time at minute precision: seconds are dropped, so 14:05:37
// becomes 14:05.
Timestamp combine(const QDate &date, const QTime &time) {
    return Timestamp::local(date.year(), date.month(), date.day(), time.hour(), time.minute());
}

// An emptied field is stored as no value instead of an empty text. render() skips fields whose
// state has no value, so clearing a field does not make it write anything back.
std::optional<QString> noneWhenEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// The body and the bottom bar are built before the watches and bindings are set up, because
// render() uses their widgets without checking for null.
EventFormDialog::EventFormDialog(ProviderContainer &container, std::optional<Event> event,
                                 std::optional<Timestamp> moment, QWidget *parent)
    : DialogFrame(520, parent, 16), _ref(container, this), _event(std::move(event)), _moment(moment) {
    setObjectName(u"eventFormDialog"_s);
    setCardMaximumHeight(700);
    // Lets the frame ask, at the time of closing, whether typed text would be lost.
    setUnsavedInputCheck([this] { return hasTypedInput(); });
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Parts::header(
        this, [this] { return isEditing() ? t().calendar().event().edit() : t().calendar().addEvent(); },
        u"eventForm"_s));
    layout->addWidget(Parts::scroller(buildBody(), this), 1);
    layout->addWidget(buildBottomBar());

    _ref.watch(addEventProvider, [this] { render(); });
    // The group's members load independently of the form state, so their arrival redraws just the
    // one row that shows them.
    _ref.watch(groupMembersProvider, [this] { renderMembers(); });
    TextBinding::bind(this, [this] { render(); });
    ThemeBinding::bind(this, [this] { render(); });
    // Only a new event starts with the cursor in the title; an existing one already has its title.
    if (!isEditing()) _title->setFocus();
    // Once the first frame is up, the form state is set up for this dialog.
    QTimer::singleShot(0, this, [this] { launch(initialise(this, _event, _moment), u"EventFormDialog"_s); });
}

AddEventNotifier &EventFormDialog::form() const { return _ref.notifier(addEventProvider); }

// Creates the fields without values and connects them to the notifier. The texts, switch positions
// and row contents are put in by render().
QWidget *EventFormDialog::buildBody() {
    auto *body = new QWidget();
    body->setObjectName(u"eventFormBody"_s);
    ThemeBinding::bind(body, [body] { body->setStyleSheet(fieldStyle()); });
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(4);

    // Title.
    layout->addWidget(Parts::boundLabel([] { return t().calendar().event().titleLabel(); }, 13, QFont::DemiBold,
                                        AppColorSlot::secondaryLabel, body));
    _title = new QLineEdit(body);
    _title->setObjectName(u"eventTitleField"_s);
    TextBinding::bind(_title, [this] { _title->setPlaceholderText(t().calendar().event().titleHint()); });
    // textEdited fires for typing but not for setText(), so render() can fill the field without
    // the text being sent back to the state.
    connect(_title, &QLineEdit::textEdited, this, [this](const QString &text) { form().updateTitle(text); });
    layout->addWidget(_title);
    _titleError = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::red, body);
    _titleError->setObjectName(u"eventTitleError"_s);
    // Stays hidden until save() finds the title blank.
    _titleError->hide();
    layout->addWidget(_titleError);
    layout->addSpacing(8);

    // All day.
    auto *allDay = iconLine(u"schedule"_s, [] { return t().common().allDay(); }, body);
    _allDay = Parts::toggleSwitch(body);
    _allDay->setObjectName(u"eventAllDaySwitch"_s);
    // toggled also fires when the switch is set from code, which is why render() blocks the signal
    // while it does so.
    connect(_allDay, &QCheckBox::toggled, this, [this](bool on) { form().updateIsAllDay(on); });
    allDay->addWidget(_allDay);
    layout->addLayout(allDay);

    // Start and end.
    const auto dateRow = [&](bool start, QPushButton **dateBox, QPushButton **timeBox) {
        auto *row = new QHBoxLayout();
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(8);
        auto *caption = Parts::boundLabel([start] { return start ? t().common().start() : t().common().end(); }, 14,
                                          QFont::Normal, AppColorSlot::label, body);
        // A common minimum width keeps the boxes of the start and end rows lined up when the two
        // captions differ in length.
        caption->setMinimumWidth(60);
        row->addWidget(caption);
        *dateBox = new QPushButton(body);
        (*dateBox)->setObjectName(start ? u"eventStartDate"_s : u"eventEndDate"_s);
        *timeBox = new QPushButton(body);
        (*timeBox)->setObjectName(start ? u"eventStartTime"_s : u"eventEndTime"_s);
        for (QPushButton *b : {*dateBox, *timeBox}) {
            b->setCursor(Qt::PointingHandCursor);
            b->setIconSize(QSize(18, 18));
        }
        // The flag is captured by value because the connection outlives this call of the lambda; a
        // reference would dangle by the first click.
        connect(*dateBox, &QPushButton::clicked, this, [this, start] { launch(pickDate(this, start), u"EventFormDialog"_s); });
        connect(*timeBox, &QPushButton::clicked, this, [this, start] { launch(pickTime(this, start), u"EventFormDialog"_s); });
        // The date gets two thirds of the stretch and the time one third. On an all-day event the
        // time box is hidden and the date box takes its room.
        row->addWidget(*dateBox, 2);
        row->addWidget(*timeBox, 1);
        layout->addLayout(row);
    };
    dateRow(true, &_startDate, &_startTime);
    dateRow(false, &_endDate, &_endTime);
    layout->addSpacing(4);

    // Colour, members, alerts, repeat.
    _colorRow = tappableRow(u"eventColorRow"_s, body);
    connect(_colorRow, &QPushButton::clicked, this, [this] {
        // The picker's answer may come after this form has been destroyed, so the callback holds a
        // QPointer and does nothing once it is null. The other three rows do the same.
        QPointer<EventFormDialog> self(this);
        launch(showColorLabelPicker(
                   this, _ref.container(),
                   [self](const QString &code) {
                       if (self) launch(self->form().updateSelectedColor(code), u"EventFormDialog"_s);
                   },
                   form().state().selectedColor.value_or(u"#448AFF"_s)),
               u"EventFormDialog"_s);
    });
    layout->addWidget(_colorRow);
    _membersRow = tappableRow(u"eventMembersRow"_s, body);
    // The picker starts from the members joined now and answers with a complete list, which
    // applyMembers() turns into single changes.
    connect(_membersRow, &QPushButton::clicked, this, [this] {
        QPointer<EventFormDialog> self(this);
        launch(showMemberSelectionDialog(
                   this, _ref.container(),
                   [self](const QStringList &ids) {
                       if (self) self->applyMembers(ids);
                   },
                   form().state().joinedUserIds),
               u"EventFormDialog"_s);
    });
    layout->addWidget(_membersRow);
    _alertsRow = tappableRow(u"eventAlertsRow"_s, body);
    // The picker is told whether the event lasts all day, as that stands at the click, along with
    // the alerts already chosen.
    connect(_alertsRow, &QPushButton::clicked, this, [this] {
        QPointer<EventFormDialog> self(this);
        launch(showAlertPickerDialog(
                   this, form().state().isAllDay,
                   [self](const QList<int> &minutes) {
                       if (self) self->applyAlerts(minutes);
                   },
                   form().state().selectedAlertTimes),
               u"EventFormDialog"_s);
    });
    layout->addWidget(_alertsRow);
    _repeatRow = tappableRow(u"eventRepeatRow"_s, body);
    // The answer may be no rule at all and is handed on as such. Without a start in the state the
    // picker works from the current moment.
    connect(_repeatRow, &QPushButton::clicked, this, [this] {
        QPointer<EventFormDialog> self(this);
        launch(showRecurrencePickerDialog(
                   this,
                   [self](const std::optional<EventRecurrence> &rule) {
                       if (self) self->form().updateRecurrence(rule);
                   },
                   form().state().setRecurrence, form().state().startDateTime.value_or(Timestamp::now())),
               u"EventFormDialog"_s);
    });
    layout->addWidget(_repeatRow);
    layout->addSpacing(8);

    // Location.
    layout->addLayout(iconLine(u"location_on"_s, [] { return t().calendar().event().location(); }, body));
    _location = new QLineEdit(body);
    _location->setObjectName(u"eventLocationField"_s);
    TextBinding::bind(_location, [this] { _location->setPlaceholderText(t().calendar().event().locationHint()); });
    connect(_location, &QLineEdit::textEdited, this,
            [this](const QString &text) { form().updateLocation(noneWhenEmpty(text)); });
    layout->addWidget(_location);
    layout->addSpacing(8);

    // Memo.
    layout->addLayout(iconLine(u"notes"_s, [] { return t().calendar().event().memo(); }, body));
    _memo = new QPlainTextEdit(body);
    _memo->setObjectName(u"eventMemoField"_s);
    // Tab moves on to the next field instead of typing a tab character, so the form can be walked
    // through by keyboard.
    _memo->setTabChangesFocus(true);
    TextBinding::bind(_memo, [this] { _memo->setPlaceholderText(t().calendar().event().memoHint()); });
    // Room for four lines plus 24 pixels around them: a line spacing of 17 gives 4 * 17 + 24 = 92
    // pixels. Longer memos scroll inside the field.
    _memo->setFixedHeight(QFontMetrics(_memo->font()).lineSpacing() * 4 + 24);
    // Set from the state under a signal blocker, so every change here is the member's.
    connect(_memo, &QPlainTextEdit::textChanged, this, [this] { form().updateMemo(noneWhenEmpty(_memo->toPlainText())); });
    layout->addWidget(_memo);
    layout->addSpacing(8);

    // Private.
    auto *privateLine = iconLine(u"lock"_s, [] { return t().calendar().event().private_(); }, body);
    _private = Parts::toggleSwitch(body);
    _private->setObjectName(u"eventPrivateSwitch"_s);
    // togglePrivate() is not told the switch's new position, so the two agree only as long as this
    // runs once per click and not when render() sets the switch.
    connect(_private, &QCheckBox::toggled, this, [this] { launch(form().togglePrivate(), u"EventFormDialog"_s); });
    privateLine->addWidget(_private);
    layout->addLayout(privateLine);
    layout->addStretch();
    return body;
}

// Builds Cancel and Save. The Save button gets no text here, because its caption depends on the
// mode and on loading and is set by render().
QWidget *EventFormDialog::buildBottomBar() {
    QHBoxLayout *row = nullptr;
    QWidget *bar = Parts::bottomBar(this, &row);
    row->addStretch();
    _cancel = Parts::textButton([] { return t().common().cancel(); }, AppColorSlot::secondaryLabel, bar);
    _cancel->setObjectName(u"eventFormCancel"_s);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(_cancel);
    _save = UiKit::filledButton(QString(), QString(), AppColorSlot::accent, bar);
    _save->setObjectName(u"eventFormSave"_s);
    _save->setMinimumWidth(96);
    auto *ring = new ProgressRing(18, 2, Qt::white, _save);
    ring->setObjectName(u"eventFormSaving"_s);
    ring->hide();
    // The ring sits in a layout inside the button, centred over the place of the caption, which
    // render() empties while the ring shows.
    auto *ringLayout = new QHBoxLayout(_save);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    connect(_save, &QPushButton::clicked, this, [this] { launch(save(this), u"EventFormDialog"_s); });
    row->addWidget(_save);
    return bar;
}

// The fallback is taken anew on each call, so without a start in the state two calls can give
// different times.
Timestamp EventFormDialog::shownStart() const {
    return form().state().startDateTime.value_or(Timestamp::now());
}

// Without an end in the state this is one hour after the current moment: at 10:20 it gives 11:20.
Timestamp EventFormDialog::shownEnd() const {
    const auto &end = form().state().endDateTime;
    return end ? *end : Timestamp::now().addMicroseconds(kHourMicros);
}

// Copies the whole form state into the widgets. It runs on state, language and theme changes and
// after initialise(), so it must be harmless to repeat. Texts are written only when they differ,
// because setting a line edit's text moves the cursor to the end.
void EventFormDialog::render() {
    const AddEventState &s = form().state();
    const AppColors c = UiKit::colors();
    // Values set by the state (an initialisation) go into the fields; while typing they are equal.
    if (s.inputTitle && *s.inputTitle != _title->text()) _title->setText(*s.inputTitle);
    if (s.location && *s.location != _location->text()) _location->setText(*s.location);
    if (s.inputMemo && *s.inputMemo != _memo->toPlainText()) {
        const QSignalBlocker block(_memo);
        _memo->setPlainText(*s.inputMemo);
    }
    {
        // Without the blockers setChecked() would report a click that nobody made and change the
        // state from within its own rendering. The braces end the blocking right after the two
        // switches.
        const QSignalBlocker blockAllDay(_allDay);
        _allDay->setChecked(s.isAllDay);
        const QSignalBlocker blockPrivate(_private);
        _private->setChecked(s.isPrivate);
    }

    // The icons are painted in a fixed colour, so they are made again here to follow the theme.
    const QIcon dateIcon(MaterialIcon::pixmap(u"calendar_today"_s, 18, c.secondaryLabel(), 2.0));
    const QIcon timeIcon(MaterialIcon::pixmap(u"access_time"_s, 18, c.secondaryLabel(), 2.0));
    // Read once and used for both the date and the time box. Two reads of the fallback around
    // midnight could pair one day's date with the next day's time.
    const Timestamp start = shownStart();
    const Timestamp end = shownEnd();
    _startDate->setText(UiKit::formatDate(start, u"yMMMEd"_s));
    _endDate->setText(UiKit::formatDate(end, u"yMMMEd"_s));
    _startTime->setText(UiKit::formatDate(start, u"Hm"_s));
    _endTime->setText(UiKit::formatDate(end, u"Hm"_s));
    for (QPushButton *b : {_startDate, _endDate}) b->setIcon(dateIcon);
    for (QPushButton *b : {_startTime, _endTime}) {
        b->setIcon(timeIcon);
        // Only the boxes are hidden; the times stay in the state and come back when all day is
        // switched off.
        b->setVisible(!s.isAllDay);
    }
    for (QPushButton *b : {_startDate, _endDate, _startTime, _endTime}) b->setStyleSheet(boxStyle());

    // Colour: the standard blue while none is chosen.
    const QColor swatch = s.selectedColor ? ColorUtil::parseColor(s.selectedColor) : QColor(0x21, 0x96, 0xF3);
    fillRow(_colorRow, UiKit::dot(swatch, 22), t().calendar().event().color(),
            s.colorLabel.value_or(t().common().tapToSelect()));
    // Repeated here although the members have their own watch, since the row also depends on the
    // joined ids, the language and the theme.
    renderMembers();
    fillRow(_alertsRow, UiKit::icon(u"notifications"_s, 22, c.secondaryLabel()), t().calendar().notification().title(),
            form().getAlertText());
    // The rule is described relative to the start's local date, so moving the start redraws this
    // text too.
    fillRow(_repeatRow, UiKit::icon(u"repeat"_s, 22, c.secondaryLabel()), t().calendar().recurrence().title(),
            getRecurrenceDescription(s.setRecurrence, start.toLocal().date()));

    const bool loading = s.isLoading;
    // Both buttons are off while the state is loading, so a second press cannot start another
    // save.
    _save->setEnabled(!loading);
    _cancel->setEnabled(!loading);
    _save->setText(loading ? QString() : (isEditing() ? t().common().save() : t().common().create()));
    // The ring is found by type and used without a null check, so it has to remain a child of the
    // Save button.
    _save->findChild<ProgressRing *>()->setVisible(loading);
}

// Shows the names of the joined members, or a text for loading, for an error or for nobody.
void EventFormDialog::renderMembers() {
    const auto &members = _ref.read(groupMembersProvider);
    QString value;
    // A list that is being reloaded still has its old value, but it counts as loading here, so
    // outdated names are not shown.
    if (members.hasValue() && !members.isReloading()) {
        const QStringList &joined = form().state().joinedUserIds;
        QStringList names;
        // Names follow the group's order, not the order of joining: with Ann and Bo in the group
        // and Bo joined first, the row reads Ann, then Bo. A joined id that is not in the group is
        // left out.
        for (const User &member : members.value()) {
            if (joined.contains(member.id())) names.append(member.name().value_or(QString()));
        }
        value = names.isEmpty() ? t().calendar().event().noParticipants() : names.join(u"、"_s);
    } else if (members.hasError() && !members.isLoading()) {
        // The error shows only when no load is running; during a retry the loading text takes its
        // place.
        value = t().common().error();
    } else {
        value = t().common().loading();
    }
    fillRow(_membersRow, UiKit::icon(u"people"_s, 22, AppColorSlot::secondaryLabel), t().calendar().event().participants(),
            value);
}

// The notifier is changed by toggling single ids, so only the differences may be sent. From a, b
// to b, c this toggles a off and c on and leaves b alone.
void EventFormDialog::applyMembers(const QStringList &ids) {
    // First drop who left the answer, then add who joined it, in the answer's order.
    const QStringList joined = form().state().joinedUserIds;
    // Runs over a copy, because toggling changes the list in the state during the loop.
    for (const QString &id : joined) {
        if (!ids.contains(id)) form().toggleJoinedUser(id);
    }
    // The state is asked again for each id, so an id given twice is found joined the second time
    // and is not toggled off again.
    for (const QString &id : ids) {
        if (!form().state().joinedUserIds.contains(id)) form().toggleJoinedUser(id);
    }
}

// Works like applyMembers(), with minutes as the keys: from 10, 30 to 30, 60 it toggles 10 off and
// 60 on.
void EventFormDialog::applyAlerts(const QList<int> &minutes) {
    const QList<int> chosen = form().state().selectedAlertTimes;
    for (const int m : chosen) {
        if (!minutes.contains(m)) form().toggleAlertTime(m);
    }
    for (const int m : minutes) {
        if (!form().state().selectedAlertTimes.contains(m)) form().toggleAlertTime(m);
    }
}

// Replaces the day and keeps the time now shown: 3 May 14:30 with 5 May picked becomes 5 May
// 14:30. If the state has no value yet, the time comes from the fallback.
void EventFormDialog::applyPickedDate(bool start, const QDate &date) {
    const QTime time = (start ? shownStart() : shownEnd()).toLocal().toDateTime().time();
    const Timestamp value = combine(date, time);
    if (start) {
        form().updateStartDateTime(value);
    } else {
        form().updateEndDateTime(value);
    }
}

// The counterpart of applyPickedDate(): the shown local day stays and the time is replaced.
void EventFormDialog::applyPickedTime(bool start, const QTime &time) {
    const QDate date = (start ? shownStart() : shownEnd()).toLocal().date();
    const Timestamp value = combine(date, time);
    if (start) {
        form().updateStartDateTime(value);
    } else {
        form().updateEndDateTime(value);
    }
}

// Compares the three text fields with the event's own texts, or with empty ones for a new event.
// An absent memo or location equals an empty field. Changed dates, colours, members or switches do
// not count.
bool EventFormDialog::hasTypedInput() const {
    const QString title = _event ? _event->title() : QString();
    const QString memo = _event ? _event->description().value_or(QString()) : QString();
    const QString location = _event ? _event->location().value_or(QString()) : QString();
    return _title->text() != title || _memo->toPlainText() != memo || _location->text() != location;
}

// The event and the moment are taken by value so that the coroutine owns them while it waits.
QCoro::Task<void> EventFormDialog::initialise(EventFormDialog *self, std::optional<Event> event,
                                              std::optional<Timestamp> moment) {
    // Tells after each wait whether the dialog still exists; without that check the lines below
    // could use a destroyed object.
    ObjectGuard guard(self);
    if (event) {
        co_await self->form().initForEdit(*event);
        if (!guard) co_return;
        // The state holds the stored texts, or what the member typed while they loaded; the
        // render below puts them in the fields.
    } else {
        co_await self->form().initForCreate(moment);
        if (!guard) co_return;
    }
    self->_initialised = true;
    self->render();
}

// Checks the title, stores the event, reloads the calendar's data and only then closes. Each early
// return leaves the form open.
QCoro::Task<void> EventFormDialog::save(EventFormDialog *self) {
    ObjectGuard guard(self);
    // Trimmed first, so a title made only of spaces counts as missing.
    const QString title = self->_title->text().trimmed();
    if (title.isEmpty()) {
        self->_titleError->setText(t().calendar().event().titleRequired());
        self->_titleError->show();
        co_return;
    }
    self->_titleError->clear();
    self->_titleError->hide();
    // The state gets the trimmed title, and the next render() puts it into the field because the
    // two differ: a typed title with a space at its end loses it there as well.
    self->form().updateTitle(title);
    const bool editing = self->isEditing();
    const bool ok = editing ? co_await self->form().updateEvent() : co_await self->form().createEvent();
    if (!guard) co_return;
    // Nothing (or not all of it) was stored: the form stays open with everything entered, and
    // Save can be pressed again.
    if (!ok) co_return;
    auto source = self->_ref.read(appointmentDataSourceProvider);
    // Waited for before the form closes. The dialog can vanish meanwhile, hence the second guard
    // check.
    co_await source->reset();
    if (!guard) co_return;
    self->_ref.invalidate(selectedDateEventsProvider);
    // The parent and the title are fetched before accept(), after which the dialog is not touched
    // again. The message hangs on the parent because it has to outlast the form.
    QWidget *anchor = self->parentWidget();
    const QString fieldText = self->_title->text();
    self->accept();
    SnackBar::show(anchor,
                   editing ? t().calendar().event().updated(fieldText) : t().calendar().event().created(fieldText),
                   UiKit::success());
}

// Opens a picker on the shown date, limited to 1 January 2000 through 1 January 2100, and applies
// the answer to the start or the end.
QCoro::Task<void> EventFormDialog::pickDate(EventFormDialog *self, bool start) {
    const QDate shown = (start ? self->shownStart() : self->shownEnd()).toLocal().date();
    QPointer<DatePickerDialog> picker = new DatePickerDialog(shown, QDate(2000, 1, 1), QDate(2100, 1, 1), self);
    ObjectGuard guard(self);
    // The choice lives in shared storage, so it can still be read when the picker itself no longer
    // exists.
    auto chosen = std::make_shared<QDate>();
    connect(picker, &QDialog::accepted, picker, [chosen, picker] { *chosen = picker->selectedDate(); });
    picker->open();
    const int result = co_await CalendarDialogParts::result(picker.data());
    if (!guard) co_return;
    // The stored date is invalid unless the picker was accepted, so the result is checked before
    // it is used.
    if (result == QDialog::Accepted) self->applyPickedDate(start, *chosen);
}

// Follows the same steps as pickDate(), with the time of day as the choice and no limits.
QCoro::Task<void> EventFormDialog::pickTime(EventFormDialog *self, bool start) {
    const QTime shown = (start ? self->shownStart() : self->shownEnd()).toLocal().toDateTime().time();
    QPointer<TimePickerDialog> picker = new TimePickerDialog(shown, self);
    ObjectGuard guard(self);
    auto chosen = std::make_shared<QTime>();
    connect(picker, &QDialog::accepted, picker, [chosen, picker] { *chosen = picker->time(); });
    picker->open();
    const int result = co_await CalendarDialogParts::result(picker.data());
    if (!guard) co_return;
    if (result == QDialog::Accepted) self->applyPickedTime(start, *chosen);
}

namespace {

// Shows the form without blocking the event loop and waits for it to close. Closing without a save
// gives no value, so false is never returned. The dialog is not used after the wait.
QCoro::Task<std::optional<bool>> runForm(QPointer<EventFormDialog> dialog) {
    dialog->open();
    const int result = co_await CalendarDialogParts::result(dialog.data());
    co_return result == QDialog::Accepted ? std::optional<bool>(true) : std::nullopt;
}

} // namespace

// Passing no event is what puts the form into create mode.
QCoro::Task<std::optional<bool>> showAddEventDialog(QWidget *parent, ProviderContainer &container, Timestamp moment) {
    return runForm(new EventFormDialog(container, std::nullopt, moment, parent));
}

// Passing an event puts the form into edit mode; no moment is needed, as the times come with the
// event.
QCoro::Task<std::optional<bool>> showEditEventDialog(QWidget *parent, ProviderContainer &container, Event event) {
    return runForm(new EventFormDialog(container, std::move(event), std::nullopt, parent));
}

// The type of the last argument picks the mode: a Timestamp starts a new event, an Event is
// edited.
QCoro::Task<std::optional<bool>> EventFormDialog::open(QWidget *window, ProviderContainer &container, Timestamp moment) {
    return showAddEventDialog(window, container, moment);
}

QCoro::Task<std::optional<bool>> EventFormDialog::open(QWidget *window, ProviderContainer &container, Event event) {
    return showEditEventDialog(window, container, std::move(event));
}

} // namespace kivelo
