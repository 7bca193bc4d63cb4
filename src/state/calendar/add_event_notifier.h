#pragma once

#include "data/calendar_data_source.h"
#include "data/create_once.h"
#include "model/core/calendar/event.h"
#include "reactive/reactive.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace kivelo {

// The event form's values.
struct AddEventState {
    std::optional<QString> editingEventId = {};
    std::optional<QString> inputTitle = {};
    bool isAllDay = false;
    std::optional<Timestamp> startDateTime = {}; // local
    std::optional<Timestamp> endDateTime = {};   // local
    std::optional<QString> selectedColor = {};
    std::optional<QString> colorLabel = {};
    QStringList joinedUserIds = {};
    QList<int> selectedAlertTimes = {};
    std::optional<QString> inputMemo = {};
    bool isPrivate = false;
    std::optional<QString> location = {};
    std::optional<EventRecurrence> setRecurrence = {};
    std::optional<QString> createdUserId = {};
    // A later occurrence of a series being edited: its own start as shown and the series' stored
    // start and end. A save moves the series by the change made to the occurrence instead of
    // restarting it on that occurrence (which would drop every earlier one).
    std::optional<Timestamp> occurrenceStart = {}; // local
    std::optional<Timestamp> seriesStart = {};     // local
    bool isLoading = false;

    bool operator==(const AddEventState &) const = default;
};

// The alert choices (name, minutes before the start) and their fixed texts.
const QList<QPair<QString, int>> &timedAlertOptions();
const QList<QPair<QString, int>> &allDayAlertOptions();
QString getLocalizedAlertTime(const QString &optionName);
QString getAlertTimeText(int minutes, bool isAllDay);
// The summary of a list of alerts, in its order ("通知なし" when empty): one text for one value in
// the form and the detail.
QString alertListText(const QList<int> &minutes, bool isAllDay);
// The fixed summary of a rule for an event starting on `date`.
QString getRecurrenceDescription(const std::optional<EventRecurrence> &rule, const QDate &date);
// The name of a built-in colour, whatever the case and "#" of the code; none for other codes.
std::optional<QString> defaultColorLabel(const QString &code);

inline const QString kDefaultEventColor = QStringLiteral("#00AAD6");

// Edits and saves one event for the event form. The start never ends up after the end: moving one
// past the other moves the other along. Saves answer whether the event was stored.
class AddEventNotifier : public Notifier<AddEventState> {
public:
    QCoro::Task<void> initForCreate(std::optional<Timestamp> moment);
    QCoro::Task<void> initForEdit(Event event);
    void updateTitle(const QString &title);
    void updateMemo(const std::optional<QString> &memo);
    void updateLocation(const std::optional<QString> &location);
    void updateIsAllDay(bool isAllDay);
    void updateStartDateTime(const Timestamp &start);
    void updateEndDateTime(const Timestamp &end);
    QCoro::Task<void> updateSelectedColor(QString code);
    void toggleJoinedUser(const QString &memberId);
    QCoro::Task<void> togglePrivate();
    void toggleAlertTime(int minutes);
    QString getAlertText() const;
    void updateRecurrence(const std::optional<EventRecurrence> &rule);
    QCoro::Task<bool> createEvent();
    QCoro::Task<bool> updateEvent();

    // The coupling of start and end on its own: the state after setting the start or the end.
    static AddEventState withStart(AddEventState state, const Timestamp &start);
    static AddEventState withEnd(AddEventState state, const Timestamp &end);

protected:
    AddEventState build() override { return AddEventState{}; }

private:
    static QCoro::Task<void> joinMyself(AddEventNotifier *self);
    static QCoro::Task<void> runInitForEdit(AddEventNotifier *self, Event event);
    static QCoro::Task<void> runUpdateColor(AddEventNotifier *self, QString code);
    static QCoro::Task<bool> runSave(AddEventNotifier *self, bool update);
    void update(const std::function<void(AddEventState &)> &change);

    // The new event's id, the same for every Create of one form: a Create pressed again after its
    // answer was lost stores one event.
    CreateOnce _newEvent;
};

inline const NotifierProvider<AddEventNotifier> addEventProvider{{.name = QStringLiteral("addEventProvider")}};

} // namespace kivelo
