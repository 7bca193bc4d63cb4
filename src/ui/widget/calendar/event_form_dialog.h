#pragma once

#include "model/core/calendar/event.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kivelo {

class AddEventNotifier;

// The modal form in which one event is created or edited: title, all day, start and end, colour
// label, members, alerts, repeat rule, location, memo and the private mark, kept in the event form
// state. Save checks the title, stores the event, refreshes the calendar and closes with true; a
// failed save keeps the form open with everything entered and says that it failed. Escape and a
// click outside close it only while nothing has been typed.
class EventFormDialog : public DialogFrame {
    Q_OBJECT

public:
    EventFormDialog(ProviderContainer &container, std::optional<Event> event, std::optional<Timestamp> moment,
                    QWidget *parent);

    using QDialog::open;
    // A new event starting at the whole hour of `moment` (the page's selected moment, household
    // time). Completes with true after a successful save, none otherwise.
    static QCoro::Task<std::optional<bool>> open(QWidget *window, ProviderContainer &container, Timestamp moment);
    // The event (or occurrence) to edit; true after a successful save.
    static QCoro::Task<std::optional<bool>> open(QWidget *window, ProviderContainer &container, Event event);

    bool isEditing() const { return _event.has_value(); }
    bool isInitialised() const { return _initialised; }
    bool hasTypedInput() const;

    // What the pickers do with a choice (also used by tests instead of the pickers).
    void applyPickedDate(bool start, const QDate &date);
    void applyPickedTime(bool start, const QTime &time);
    void applyMembers(const QStringList &ids);
    void applyAlerts(const QList<int> &minutes);

    // The start and end rows show these while the state has none.
    Timestamp shownStart() const;
    Timestamp shownEnd() const;

private:
    AddEventNotifier &form() const;
    QWidget *buildBody();
    QWidget *buildBottomBar();
    void render();
    void renderMembers();

    static QCoro::Task<void> initialise(EventFormDialog *self, std::optional<Event> event,
                                        std::optional<Timestamp> moment);
    static QCoro::Task<void> save(EventFormDialog *self);
    static QCoro::Task<void> pickDate(EventFormDialog *self, bool start);
    static QCoro::Task<void> pickTime(EventFormDialog *self, bool start);

    WidgetRef _ref;
    std::optional<Event> _event;
    std::optional<Timestamp> _moment;
    bool _initialised = false;

    QLineEdit *_title = nullptr;
    QLabel *_titleError = nullptr;
    QCheckBox *_allDay = nullptr;
    QPushButton *_startDate = nullptr;
    QPushButton *_startTime = nullptr;
    QPushButton *_endDate = nullptr;
    QPushButton *_endTime = nullptr;
    QPushButton *_colorRow = nullptr;
    QPushButton *_membersRow = nullptr;
    QPushButton *_alertsRow = nullptr;
    QPushButton *_repeatRow = nullptr;
    QLineEdit *_location = nullptr;
    QPlainTextEdit *_memo = nullptr;
    QCheckBox *_private = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_save = nullptr;
};

// The opener's names: a new event from `moment`, or the event to edit.
QCoro::Task<std::optional<bool>> showAddEventDialog(QWidget *parent, ProviderContainer &container, Timestamp moment);
QCoro::Task<std::optional<bool>> showEditEventDialog(QWidget *parent, ProviderContainer &container, Event event);

} // namespace kivelo
