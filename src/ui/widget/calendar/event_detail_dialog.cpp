/*
 * Shows one event in a dialog and carries out what the user starts there: editing, deleting,
 * opening a linked note or finding the place on a map. open() skips holidays, tries to load the
 * event again, builds the dialog and installs its callbacks. A delete runs from confirmDelete()
 * through askDelete(), which asks RecurringDeleteDialog for a mode if the event recurs, to
 * deleteEvent(). The dialog closes before an edit or delete begins, so those coroutines carry
 * their own copy of the event and a guarded pointer to the window. The container is held by plain
 * pointer and has to outlive them.
 */
#include "ui/widget/calendar/event_detail_dialog.h"

#include "design_system/theme_binding.h"
#include "foundation/color_util.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "repository/calendar_repository.h"
#include "state/calendar/add_event_notifier.h"
#include "state/calendar/calendar_state.h"
#include "state/navigation_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_dialog_parts.h"
#include "ui/widget/calendar/event_form_dialog.h"
#include "widgets/clickable.h"
#include "widgets/snack_bar.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Parts = CalendarDialogParts;

namespace {

// 24 * 60 * 60 seconds times 1,000,000: one day in the unit addMicroseconds() takes.
constexpr qint64 kDayMicros = 86'400'000'000LL;
const QString kTilde = u" \uFF5E "_s;

// The all-day word comes from the current language and is put in full-width parentheses, so the
// text has to be built again after a language change.
QString withAllDay(const QString &text) { return text + u"\uFF08"_s + t().common().allDay() + u"\uFF09"_s; }

// A row of a 20 px icon, a 16 px gap and the content; the icon sits 2 px down when aligned to the top.
QWidget *iconRow(const QString &icon, QWidget *content, bool alignTop, const QString &name, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    QWidget *mark = UiKit::icon(icon, 20, AppColorSlot::secondaryLabel, row);
    if (alignTop) {
        mark->setContentsMargins(0, 2, 0, 0);
        line->addWidget(mark, 0, Qt::AlignTop);
    } else {
        line->addWidget(mark, 0, Qt::AlignVCenter);
    }
    // The row becomes the content's parent, so callers may create the content without one.
    content->setParent(row);
    line->addWidget(content, 1, alignTop ? Qt::AlignTop : Qt::AlignVCenter);
    return row;
}

} // namespace

std::function<bool(const QUrl &)> &EventDetailDialog::urlOpener() {
    // The static lives until the program ends and is handed out by reference, so assigning to it
    // replaces the opener for later calls too. An empty function is allowed: openLocation() tests
    // for it and then opens nothing.
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// The times are converted to local time first, since the midnight test and the same-day comparison
// depend on the local calendar day. A missing end gives just the start; a timed event within one
// day gives the date once, with both times below it.
QString EventDetailDialog::formatDateTimeRange(const Timestamp &start, const std::optional<Timestamp> &end, bool allDay) {
    const Timestamp from = start.toLocal();
    const auto D = [](const Timestamp &v) { return UiKit::formatDate(v, u"yMMMEd"_s); };
    const auto T = [](const Timestamp &v) { return UiKit::formatDate(v, u"Hm"_s); };
    if (allDay) {
        std::optional<Timestamp> to = end ? std::optional(end->toLocal()) : std::nullopt;
        if (to) {
            // With a start of 3 May 00:00, an end of 5 May 00:00 becomes 4 May and the range reads
            // 3 to 4 May. An end of 4 May 00:00 becomes 3 May, the start's own day, so a single
            // date is shown. An end of 3 May 00:00 becomes 2 May, lies before the start and is
            // dropped. Seconds are not looked at, so 00:00:30 counts as midnight.
            const QTime time = to->toDateTime().time();
            // An all-day event that ends at midnight ends on the day before.
            if (time.hour() == 0 && time.minute() == 0) to = to->addMicroseconds(-kDayMicros);
            // An end that then lies before the start (an end equal to a midnight start) is no range.
            if (*to < from) to.reset();
        }
        if (to && to->date() != from.date()) return withAllDay(D(from) + kTilde + D(*to));
        return withAllDay(D(from));
    }
    if (!end) return D(from) + u' ' + T(from);
    const Timestamp to = end->toLocal();
    if (to.date() == from.date()) return D(from) + u'\n' + T(from) + kTilde + T(to);
    // Across days the tilde closes the first line, and the end follows on the second with its own
    // date.
    return D(from) + u' ' + T(from) + u" \uFF5E"_s + u'\n' + D(to) + u' ' + T(to);
}

QUrl EventDetailDialog::mapSearchUrl(const QString &location) {
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(u"www.google.com"_s);
    url.setPath(u"/maps/search/"_s);
    // The location is percent-encoded before it joins the query: in "A & B" the ampersand becomes
    // %26 and cannot start another parameter. StrictMode tells QUrl that the text is already
    // encoded.
    url.setQuery(u"api=1&query="_s + QString::fromLatin1(QUrl::toPercentEncoding(location)), QUrl::StrictMode);
    return url;
}

// Prefers the Event carried in the payload and returns a copy of it. With another payload type or
// a null pointer, a reduced event is put together from the appointment itself; fields not set here
// keep the defaults of Event::Fields.
Event eventOfAppointment(const CalendarAppointment &appointment) {
    using EventPtr = std::shared_ptr<const Event>;
    if (appointment.payload.canConvert<EventPtr>()) {
        if (const EventPtr event = appointment.payload.value<EventPtr>()) return *event;
    }
    Event::Fields f;
    f.id = appointment.id;
    // U+FEFF is an invisible character; it is taken out so that the title holds just its readable
    // text.
    f.title = QString(appointment.subject).remove(QChar(0xFEFF));
    f.startDatetime = Timestamp::fromDateTime(appointment.start);
    if (appointment.end.isValid()) f.endDatetime = Timestamp::fromDateTime(appointment.end);
    f.allDay = appointment.allDay;
    // The #RRGGBB form drops the colour's alpha.
    f.color = appointment.color.name(QColor::HexRgb);
    return Event(f);
}

// _event has to be set before the body runs, because buildHeader() and buildBody() read it while
// they make the widgets. The two callbacks may still be empty here and be assigned later, as
// open() does.
EventDetailDialog::EventDetailDialog(ProviderContainer &container, Event event, std::function<void()> onEdit,
                                     DeleteAction onDelete, QWidget *parent)
    : DialogFrame(520, parent, 16), _ref(container, this), _event(std::move(event)), _onEdit(std::move(onEdit)),
      _onDelete(std::move(onDelete)) {
    setObjectName(u"eventDetailDialog"_s);
    setCardMaximumHeight(700);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    // The stretch factor of 1 gives the spare height to the scrolled body, so the header and the
    // bottom bar stay in view while a long event scrolls.
    layout->addWidget(Parts::scroller(buildBody(), this), 1);
    QHBoxLayout *bar = nullptr;
    layout->addWidget(Parts::bottomBar(this, &bar));
    bar->addStretch();
    auto *close = Parts::textButton([] { return t().common().close(); }, AppColorSlot::accent, this);
    close->setObjectName(u"eventDetailCloseBottom"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
}

QWidget *EventDetailDialog::buildHeader() {
    auto *header = new QWidget(this);
    header->setObjectName(u"eventDetailHeader"_s);
    // A plain QWidget needs this attribute to paint a style sheet background. The
    // #eventDetailHeader selector below keeps that background from spreading to the labels and
    // buttons inside.
    header->setAttribute(Qt::WA_StyledBackground);
    QColor wash = ColorUtil::parseColor(_event.color());
    // The event's colour is made 10% opaque; HexArgb is the form that keeps this alpha in the
    // style sheet.
    wash.setAlphaF(0.1);
    header->setStyleSheet(u"#eventDetailHeader { background: %1; border-top-left-radius: 16px; "
                          "border-top-right-radius: 16px; }"_s.arg(wash.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(4);
    row->addWidget(Parts::boundLabel([] { return t().calendar().event().detail(); }, 16, QFont::Bold,
                                     AppColorSlot::label, header),
                   1);
    // An event with an external calendar id gets neither an edit nor a delete button, so its
    // header offers no way into confirmDelete().
    if (!_event.externalCalendarId()) {
        auto *edit = UiKit::iconButton(u"edit"_s, 20, AppColorSlot::secondaryLabel, header);
        edit->setObjectName(u"eventDetailEdit"_s);
        TextBinding::bind(edit, [edit] { edit->setToolTip(t().common().edit()); });
        // _onEdit is looked up at the click, not when the button is connected, so a callback
        // assigned after construction is the one that runs.
        connect(edit, &QPushButton::clicked, this, [this] {
            if (_onEdit) _onEdit();
        });
        row->addWidget(edit);
        auto *remove = UiKit::iconButton(u"delete"_s, 20, AppColorSlot::red, header);
        remove->setObjectName(u"eventDetailDelete"_s);
        TextBinding::bind(remove, [remove] { remove->setToolTip(t().common().delete_()); });
        connect(remove, &QPushButton::clicked, this, &EventDetailDialog::confirmDelete);
        row->addWidget(remove);
    }
    auto *close = UiKit::iconButton(u"close"_s, 20, AppColorSlot::secondaryLabel, header);
    close->setObjectName(u"eventDetailClose"_s);
    TextBinding::bind(close, [close] { close->setToolTip(t().common().close()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget *EventDetailDialog::buildBody() {
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    const Event &e = _event;

    // Title.
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    auto *square = new QLabel(body);
    square->setFixedSize(20, 20);
    square->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(ColorUtil::parseColor(e.color()).name(QColor::HexArgb)));
    titleRow->addWidget(square, 0, Qt::AlignTop);
    auto *title = UiKit::label(e.title(), 16, QFont::Bold, AppColorSlot::label, body);
    title->setObjectName(u"eventDetailTitle"_s);
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    layout->addSpacing(8);

    // Date range.
    auto *range = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, body);
    range->setObjectName(u"eventDetailRange"_s);
    // The 20 px square plus the 12 px gap make 32 px, which lines the range up with the title's
    // text.
    range->setContentsMargins(32, 0, 0, 0);
    // The lambda captures a copy of the event, although e is a reference, so the text can be built
    // again without reading the dialog's member.
    TextBinding::bind(range, [range, e] {
        range->setText(formatDateTimeRange(e.startDatetime(), e.endDatetime(), e.allDay()));
    });
    layout->addWidget(range);
    layout->addSpacing(16);

    // Each row added through this helper is followed by a 16 px gap. The memo, the last row, goes
    // straight into the layout and leaves no such gap.
    const auto addRow = [&](QWidget *row) {
        layout->addWidget(row);
        layout->addSpacing(16);
    };

    if (e.externalCalendarId()) {
        addRow(iconRow(u"link"_s,
                       Parts::boundLabel([] { return t().calendar().event().externalCalendar(); }, 12, QFont::Normal,
                                         AppColorSlot::secondaryLabel, nullptr),
                       false, u"eventDetailExternal"_s, body));
    }

    if (!e.joinedUsers().isEmpty()) {
        auto *members = new QWidget();
        // The strip has a fixed height and scrolls sideways when the members do not fit: with 50
        // px cells and 16 px gaps, five members take 5 * 50 + 4 * 16 = 314 px.
        members->setFixedHeight(72);
        auto *line = new QHBoxLayout(members);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(16);
        for (const User &user : e.joinedUsers()) {
            auto *cell = new QWidget(members);
            cell->setFixedWidth(50);
            auto *column = new QVBoxLayout(cell);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(4);
            column->addWidget(new AvatarImage(user, 40, cell), 0, Qt::AlignHCenter);
            const QString name = user.name().value_or(QString());
            // The label starts out empty because its own font metrics are needed to cut the name
            // to 50 px, the width of the cell. A member without a name gets an empty line.
            auto *label = UiKit::label(QString(), 11, QFont::Normal, AppColorSlot::label, cell);
            label->setObjectName(u"eventDetailMemberName"_s);
            label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, 50));
            label->setAlignment(Qt::AlignHCenter);
            column->addWidget(label);
            column->addStretch();
            line->addWidget(cell);
        }
        line->addStretch();
        auto *scroll = Parts::scroller(members, nullptr);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(72);
        addRow(iconRow(u"people"_s, scroll, true, u"eventDetailMembers"_s, body));
    }

    if (e.isPrivate()) {
        auto *content = new QWidget();
        auto *line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(UiKit::icon(u"check_box"_s, 20, AppColorSlot::label, content));
        line->addWidget(Parts::boundLabel([] { return t().calendar().event().privateEvent(); }, 14, QFont::Normal,
                                          AppColorSlot::label, content),
                        1);
        addRow(iconRow(u"lock"_s, content, false, u"eventDetailPrivate"_s, body));
    }

    // Alerts and repeat always show a line.
    QList<int> alertMinutes;
    for (const EventAlert &alert : e.eventAlerts()) alertMinutes.append(alert.alertTime());
    // No alert reads in the current language; the alert names themselves are fixed texts.
    const bool allDay = e.allDay();
    QLabel *alerts = alertMinutes.isEmpty()
                         ? Parts::boundLabel([] { return t().calendar().notification().none(); }, 14, QFont::Normal,
                                             AppColorSlot::label, nullptr)
                         : UiKit::label(alertListText(alertMinutes, allDay), 14, QFont::Normal, AppColorSlot::label,
                                        nullptr);
    alerts->setObjectName(u"eventDetailAlerts"_s);
    alerts->setWordWrap(true);
    addRow(iconRow(u"notifications"_s, alerts, false, u"eventDetailAlertRow"_s, body));
    // The description is built from the start's local date, because the UTC date can be another
    // day: 23:00 UTC on Monday is already 08:00 on Tuesday at UTC+9.
    auto *repeat = UiKit::label(getRecurrenceDescription(e.recurrenceInfo(), e.startDatetime().toLocal().date()), 14,
                                QFont::Normal, AppColorSlot::label, nullptr);
    repeat->setObjectName(u"eventDetailRepeat"_s);
    addRow(iconRow(u"repeat"_s, repeat, false, u"eventDetailRepeatRow"_s, body));

    if (!e.notes().isEmpty()) {
        auto *notes = new QWidget();
        auto *column = new QVBoxLayout(notes);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const EventNote &note : e.notes()) {
            // The click handler keeps this copy of the id, as it runs after the loop's note has
            // gone out of scope.
            const QString id = note.id();
            auto *line = new Clickable([this, id] { openNote(id); }, notes);
            line->setObjectName(u"eventDetailNote_"_s + id);
            line->setCursor(Qt::PointingHandCursor);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 8, 0, 8);
            // A note without a title still gets its row, with empty text and the arrow, so it can
            // be opened.
            row->addWidget(UiKit::label(note.title().value_or(QString()), 14, QFont::Normal, AppColorSlot::label, line), 1);
            row->addWidget(UiKit::icon(u"arrow_forward_ios"_s, 16, AppColorSlot::secondaryLabel, line));
            column->addWidget(line);
        }
        addRow(iconRow(u"note"_s, notes, true, u"eventDetailNotes"_s, body));
    }

    // A location that is set but empty counts as missing; the memo below follows the same rule.
    if (e.location() && !e.location()->isEmpty()) {
        auto *content = new Clickable([this] { openLocation(); });
        content->setObjectName(u"eventDetailLocation"_s);
        content->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *text = UiKit::label(*e.location(), 14, QFont::Normal, AppColorSlot::label, content);
        text->setWordWrap(true);
        // Leaves room for three lines: at a line spacing of 17 px the limit is 3 * 17 + 2 = 53 px,
        // and longer text is cut off there. openLocation() still searches for the full text.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 2);
        line->addWidget(text, 1);
        line->addWidget(UiKit::icon(u"open_in_new"_s, 18, AppColorSlot::accent, content));
        addRow(iconRow(u"location_on"_s, content, false, u"eventDetailLocationRow"_s, body));
    }

    if (e.description() && !e.description()->isEmpty()) {
        auto *content = new QWidget();
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(Parts::boundLabel([] { return t().calendar().event().memo(); }, 12, QFont::Normal,
                                            AppColorSlot::secondaryLabel, content));
        auto *text = UiKit::label(*e.description(), 14, QFont::Normal, AppColorSlot::label, content);
        text->setObjectName(u"eventDetailMemo"_s);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(text);
        layout->addWidget(iconRow(u"notes"_s, content, true, u"eventDetailMemoRow"_s, body));
    }
    // Takes up the leftover height, so the rows of a short event stay together at the top.
    layout->addStretch();
    return body;
}

// A click handler cannot wait, so the question runs as a launched coroutine that gets the dialog
// as a plain pointer and guards it itself.
void EventDetailDialog::confirmDelete() { launch(askDelete(this), u"EventDetailDialog"_s); }

// The dialog closes only after a confirmed question, so backing out returns the user to the event.
// The guard is tested after each wait and before self is used again, because the dialog can be
// destroyed while the question is open.
QCoro::Task<void> EventDetailDialog::askDelete(EventDetailDialog *self) {
    ObjectGuard guard(self);
    std::optional<RecurrenceDeleteMode> mode;
    // A title of thousands of characters would push the question out of the dialog.
    const QString title = ConfirmDialog::inQuestion(self->_event.title());
    if (self->_event.isRecurringEvent()) {
        // An empty mode here means that the user backed out. In the other branch mode stays empty
        // even after a yes and is passed on that way, which marks the delete of an event that does
        // not recur.
        mode = co_await RecurringDeleteDialog::ask(self, title);
        if (!guard || !mode) co_return;
    } else {
        const bool yes = co_await ConfirmDialog::ask(self, t().calendar().event().deleteTitle(),
                                                     t().calendar().event().deleteConfirm(title), t().common().delete_());
        if (!guard || !yes) co_return;
    }
    // The callback is copied first, so that calling it after reject() does not read the dialog.
    const DeleteAction onDelete = self->_onDelete;
    self->reject();
    if (onDelete) onDelete(mode);
}

// The container is fetched before reject(), so publishing the note's id afterwards does not go
// through the closed dialog.
void EventDetailDialog::openNote(const QString &noteId) {
    // The dialog closes first; the layout then shows the note page and the note.
    ProviderContainer &container = _ref.container();
    reject();
    container.set(pendingNoteIdProvider, std::optional<QString>(noteId));
}

// An event without a location returns early, since the value is dereferenced next. The opener's
// result is not used.
void EventDetailDialog::openLocation() {
    if (!_event.location()) return;
    const QUrl url = mapSearchUrl(*_event.location());
    // An address the system cannot open is left alone.
    if (url.isValid() && urlOpener()) urlOpener()(url);
}

RecurringDeleteDialog::RecurringDeleteDialog(const QString &title, QWidget *parent) : DialogFrame(440, parent, 16) {
    setObjectName(u"recurringDeleteDialog"_s);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(0);
    layout->addWidget(Parts::boundLabel([] { return t().calendar().recurrence().deleteTitle(); }, 16, QFont::Bold,
                                        AppColorSlot::label, this));
    layout->addSpacing(12);
    // The title is captured by copy, because the label may ask for its text again after the
    // constructor's argument is gone.
    auto *question = Parts::boundLabel([title] { return t().calendar().recurrence().deleteQuestion(title); }, 14,
                                       QFont::Normal, AppColorSlot::label, this);
    question->setWordWrap(true);
    layout->addWidget(question);
    layout->addSpacing(16);
    // Which choice deletes the whole series must be readable in the user's language.
    const struct {
        RecurrenceDeleteMode mode;
        // Both texts are functions rather than strings, so the bound labels get a source they can
        // read again in another language.
        QString (*title)();
        QString (*subtitle)();
        QString name;
    } options[] = {
        {RecurrenceDeleteMode::thisEventOnly, [] { return t().calendar().recurrence().deleteOptionThis(); },
         [] { return t().calendar().recurrence().deleteOptionThisHint(); }, u"deleteThisEventOnly"_s},
        {RecurrenceDeleteMode::thisAndFutureEvents, [] { return t().calendar().recurrence().deleteOptionNext(); },
         [] { return t().calendar().recurrence().deleteOptionNextHint(); }, u"deleteThisAndFuture"_s},
        {RecurrenceDeleteMode::allEvents, [] { return t().calendar().recurrence().deleteOptionAll(); },
         [] { return t().calendar().recurrence().deleteOptionAllHint(); }, u"deleteAllEvents"_s},
    };
    for (const auto &option : options) {
        // The click handler needs its own copy of the mode, as the options array is gone once the
        // constructor ends.
        const RecurrenceDeleteMode mode = option.mode;
        auto *box = new Clickable([this, mode] { choose(mode); }, this);
        box->setObjectName(option.name);
        box->setCursor(Qt::PointingHandCursor);
        box->setAttribute(Qt::WA_StyledBackground);
        ThemeBinding::bind(box, [box] {
            QColor border = UiKit::colors().red();
            border.setAlphaF(0.3);
            // The selector names the box itself; a bare border rule would also draw a border
            // around the labels inside.
            box->setStyleSheet(u"#%1 { border: 1px solid %2; border-radius: 8px; }"_s.arg(box->objectName(),
                                                                                        border.name(QColor::HexArgb)));
        });
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(2);
        auto *title = Parts::boundLabel(option.title, 14, QFont::DemiBold, AppColorSlot::red, box);
        title->setWordWrap(true);
        column->addWidget(title);
        auto *subtitle = Parts::boundLabel(option.subtitle, 12, QFont::Normal, AppColorSlot::secondaryLabel, box);
        subtitle->setWordWrap(true);
        column->addWidget(subtitle);
        layout->addWidget(box);
        layout->addSpacing(8);
    }
    auto *row = new QHBoxLayout();
    row->addStretch();
    auto *cancel = Parts::textButton([] { return t().common().cancel(); }, AppColorSlot::secondaryLabel, this);
    cancel->setObjectName(u"recurringDeleteCancel"_s);
    // Cancelling leaves the shared choice unwritten and gives a result other than Accepted, which
    // answer() turns into an empty mode.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    layout->addLayout(row);
}

// The choice is stored before accept(), since answer() wakes on the dialog's result and reads the
// choice then.
void RecurringDeleteDialog::choose(RecurrenceDeleteMode mode) {
    *_choice = mode;
    accept();
}

// This is no coroutine itself: the dialog is created and opened during the call, while the title
// reference is still valid, and just the waiting is left to answer().
QCoro::Task<std::optional<RecurrenceDeleteMode>> RecurringDeleteDialog::ask(QWidget *parent, const QString &title) {
    // Made here, awaited in a coroutine that takes only a pointer and the shared choice.
    auto *dialog = new RecurringDeleteDialog(title, parent);
    dialog->open();
    return answer(dialog);
}

QCoro::Task<std::optional<RecurrenceDeleteMode>> RecurringDeleteDialog::answer(RecurringDeleteDialog *opened) {
    // This copy of the shared choice is taken before the wait, so the answer can be read even if
    // the dialog has been destroyed by then.
    const Choice choice = opened->_choice;
    QPointer<RecurringDeleteDialog> dialog(opened);
    const int result = co_await CalendarDialogParts::result(dialog.data());
    if (result != QDialog::Accepted) co_return std::nullopt;
    co_return *choice;
}

namespace {

// The window, the event and the callback are taken by value because the coroutine goes on after
// the edit callback that launched it has returned. If the window is already gone at the start, no
// form opens.
QCoro::Task<void> editThenRefresh(QPointer<QWidget> window, ProviderContainer *container, Event event,
                                  std::function<void()> afterSaved) {
    if (!window) co_return;
    // A saved form has already reloaded the calendar and the day's list; the opener may do more.
    const std::optional<bool> saved = co_await EventFormDialog::open(window, *container, std::move(event));
    // saved is an optional: an empty value and false both compare unequal to true, so afterSaved
    // runs just when the form reports a save.
    if (saved == true && afterSaved) afterSaved();
}

// An empty mode stands for an event that does not recur. The return after the switch also covers a
// value outside the three cases.
QString deletedText(const QString &title, std::optional<RecurrenceDeleteMode> mode) {
    const auto texts = t().calendar().delete_();
    if (!mode) return texts.single(title);
    switch (*mode) {
    case RecurrenceDeleteMode::thisEventOnly: return texts.thisEvent(title);
    case RecurrenceDeleteMode::thisAndFutureEvents: return texts.thisAndFuture(title);
    case RecurrenceDeleteMode::allEvents: return texts.allEvents(title);
    }
    return texts.single(title);
}

} // namespace

// The event is taken by value, so its id, start and title stay usable across the waits although
// the dialog that showed it has closed.
QCoro::Task<void> EventDetailDialog::deleteEvent(QWidget *window, ProviderContainer &container, Event event,
                                                 std::optional<RecurrenceDeleteMode> mode) {
    QPointer<QWidget> anchor(window);
    ProviderContainer *c = &container;
    QString failure;
    try {
        // The repository deletes first; the data source, the day's list and the calendar's reload
        // follow only if that did not throw. An exception in one step skips the steps after it and
        // goes to the catch block, which keeps its text for the message.
        auto repository = c->read(calendarRepositoryProvider);
        co_await repository->deleteEvent(event.id(), event.recurrenceInfo(), event.isOriginalOccurrence(), mode,
                                         event.startDatetime());
        auto source = c->read(appointmentDataSourceProvider);
        source->deleteEvent(event.id());
        c->invalidate(selectedDateEventsProvider);
        co_await source->reset();
    } catch (const std::exception &error) {
        failure = Exception::textOf(error);
    }
    // A window that closed in the meantime leaves no place for a message. The steps above have run
    // by then and do not depend on it.
    if (!anchor) co_return;
    if (!failure.isEmpty()) {
        SnackBar::show(anchor, t().error().deleteFailed(failure), UiKit::error());
        co_return;
    }
    SnackBar::show(anchor, deletedText(event.title(), mode), UiKit::success());
}

// The appointment is converted before the other overload starts, so that coroutine works on an
// Event of its own.
QCoro::Task<void> EventDetailDialog::open(QWidget *window, ProviderContainer &container, CalendarAppointment appointment) {
    return open(window, container, eventOfAppointment(appointment));
}

// The task ends once the dialog has been opened; it does not wait for the dialog to close. A
// holiday returns before anything is loaded or shown.
QCoro::Task<void> EventDetailDialog::open(QWidget *window, ProviderContainer &container, Event event,
                                          std::function<void()> afterEditSaved) {
    QPointer<QWidget> anchor(window);
    ProviderContainer *c = &container;
    if (event.isHoliday()) co_return;
    std::optional<Event> loaded;
    try {
        auto repository = c->read(calendarRepositoryProvider);
        // The event is looked up by its id together with its start. If that throws or finds
        // nothing, loaded is empty and the event passed in is shown instead, so a failed load
        // still opens the dialog.
        loaded = co_await repository->getEvent(event.id(), event.startDatetime());
    } catch (const std::exception &) {
        loaded.reset();
    }
    if (!anchor) co_return;
    const Event shown = loaded.value_or(event);
    // Both callbacks start out empty because the edit callback needs a guarded pointer to the
    // dialog, which can be made only after construction.
    auto *dialog = new EventDetailDialog(*c, shown, {}, {}, anchor);
    QPointer<EventDetailDialog> guard(dialog);
    // The detail dialog closes before the form opens. The form gets the event as it was displayed,
    // through the copy captured here.
    dialog->_onEdit = [guard, anchor, c, shown, afterEditSaved] {
        if (guard) guard->reject();
        launch(editThenRefresh(anchor, c, shown, afterEditSaved), u"EventDetailDialog"_s);
    };
    // This callback does not close the dialog, as askDelete() has done so before calling it. If
    // the window is gone, nothing is deleted.
    dialog->_onDelete = [anchor, c, shown](std::optional<RecurrenceDeleteMode> mode) {
        if (anchor) launch(deleteEvent(anchor, *c, shown, mode), u"EventDetailDialog"_s);
    };
    dialog->open();
}

} // namespace kivelo
