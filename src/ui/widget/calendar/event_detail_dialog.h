#pragma once

#include "model/core/calendar/event.h"
#include "reactive/reactive.h"
#include "widgets/calendar/calendar_appointment.h"
#include "widgets/dialog_frame.h"

#include <QPointer>
#include <QUrl>

#include <memory>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kivelo {

// One event or occurrence, read only: colour and title, the date range, the external-calendar
// mark, members, the private mark, alerts, the repeat rule, linked notes, location and memo. Edit
// and delete (after a confirmation, with the scope for a repeating event) are handed back to the
// opener; a linked note opens on the note page; the location opens as a web map search. Events of
// an external calendar can be neither edited nor deleted here.
class EventDetailDialog : public DialogFrame {
    Q_OBJECT

public:
    using DeleteAction = std::function<void(std::optional<RecurrenceDeleteMode>)>;

    EventDetailDialog(ProviderContainer &container, Event event, std::function<void()> onEdit, DeleteAction onDelete,
                      QWidget *parent);

    using QDialog::open;
    // The calendar's way in: loads the tapped occurrence with its members, alerts, rule and notes
    // (the tapped one when that fails), shows it, and runs the edit form or the delete (then
    // refreshes the calendar and says what was deleted) from there. Completes once the dialog shows.
    // `afterEditSaved` runs when the edit form begun there closes with a save.
    static QCoro::Task<void> open(QWidget *window, ProviderContainer &container, CalendarAppointment appointment);
    static QCoro::Task<void> open(QWidget *window, ProviderContainer &container, Event event,
                                  std::function<void()> afterEditSaved = {});
    // The calendar's delete: the backend first, then the shown calendar, then a message.
    static QCoro::Task<void> deleteEvent(QWidget *window, ProviderContainer &container, Event event,
                                         std::optional<RecurrenceDeleteMode> mode);

    const Event &event() const { return _event; }

    // The date line: D is "yMMMEd", T "Hm" in the current language, of the local times.
    static QString formatDateTimeRange(const Timestamp &start, const std::optional<Timestamp> &end, bool allDay);
    // The web map search for a location, the location only ever as an encoded query value.
    static QUrl mapSearchUrl(const QString &location);
    // Opens addresses in the default browser; tests replace it. Answers whether it could.
    static std::function<bool(const QUrl &)> &urlOpener();

    // What the delete button leads to, for tests: the confirmation's answer is handed on.
    void confirmDelete();
    void openNote(const QString &noteId);
    void openLocation();

protected:
    // event() above is the shown event; Qt's event handler keeps its name.
    using QDialog::event;

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    static QCoro::Task<void> askDelete(EventDetailDialog *self);

    WidgetRef _ref;
    Event _event;
    std::function<void()> _onEdit;
    DeleteAction _onDelete;
};

// The event of an appointment shown by the calendar: its payload (a shared const Event), else what
// the appointment itself says.
Event eventOfAppointment(const CalendarAppointment &appointment);

// Asks how much of a repeating event to delete: this occurrence, this and the following ones, or
// all; none when cancelled.
class RecurringDeleteDialog : public DialogFrame {
    Q_OBJECT

public:
    RecurringDeleteDialog(const QString &title, QWidget *parent);

    std::optional<RecurrenceDeleteMode> choice() const { return *_choice; }
    void choose(RecurrenceDeleteMode mode);

    // Shows the question over `parent`; completes with the choice.
    static QCoro::Task<std::optional<RecurrenceDeleteMode>> ask(QWidget *parent, const QString &title);

private:
    using Choice = std::shared_ptr<std::optional<RecurrenceDeleteMode>>;
    static QCoro::Task<std::optional<RecurrenceDeleteMode>> answer(RecurringDeleteDialog *opened);

    // Shared with the waiting caller: the dialog deletes itself once closed.
    Choice _choice = std::make_shared<std::optional<RecurrenceDeleteMode>>();
};

} // namespace kivelo
