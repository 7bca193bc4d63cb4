/*
 * Holds the list of event colour labels and carries its changes to the calendar data source. The
 * calls that reach the backend hand this to static coroutines, which guard it because the notifier
 * can go away while they wait. Adding, updating and deleting touch the list only after the backend
 * has agreed; reordering shows the new order first and fetches the list again if saving fails. A
 * failed fetch leaves its text in the state's error, while the other calls report failure as
 * false.
 */
#include "state/calendar/manage_labels_notifier.h"

#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"

#include <QTimer>

#include <algorithm>

namespace kivelo {

namespace {

// The pointer form of dynamic_cast gives null for a foreign exception instead of throwing, so
// those fall through to what().
QString failureText(const std::exception &e) {
    if (const auto *ours = dynamic_cast<const Exception *>(&e)) return ours->toString();
    return QString::fromUtf8(e.what());
}

EventColor withUpdatedAt(const EventColor &label, const Timestamp &at) {
    EventColor::Fields f = label.fields();
    f.updatedAt = at;
    return EventColor(std::move(f));
}

} // namespace

ManageLabelsState ManageLabelsNotifier::build() {
    // Deferred because runFetch() reads and sets the state, which exists only once build() has
    // returned it.
    QTimer::singleShot(0, this, [this] { launch(fetchLabels(), QStringLiteral("ManageLabelsNotifier")); });
    return ManageLabelsState{};
}

void ManageLabelsNotifier::setLabels(QList<EventColor> labels) {
    ManageLabelsState next = state();
    next.labels = std::move(labels);
    setState(std::move(next));
}

// newIndex counts positions before the move. From A B C D, moving 0 to 3 takes A out, lowers 3 to
// 2 and gives B C A D; moving 3 to 1 needs no shift and gives A D B C. The clamp puts a target
// past the end last and a negative one first. An oldIndex outside the list returns it as it came,
// without renumbering.
QList<EventColor> ManageLabelsNotifier::reordered(QList<EventColor> labels, int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= labels.size()) return labels;
    const EventColor moved = labels.takeAt(oldIndex);
    const int at = std::clamp(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, int(labels.size()));
    labels.insert(at, moved);
    for (int i = 0; i < labels.size(); ++i) {
        EventColor::Fields f = labels[i].fields();
        f.sortOrder = i;
        labels[i] = EventColor(std::move(f));
    }
    return labels;
}

int ManageLabelsNotifier::nextSortOrder(const QList<EventColor> &labels) { return int(labels.size()); }

QCoro::Task<void> ManageLabelsNotifier::fetchLabels() { return runFetch(this); }

QCoro::Task<void> ManageLabelsNotifier::runFetch(ManageLabelsNotifier *self) {
    ObjectGuard guard(self);
    if (!self->mounted()) co_return;
    ManageLabelsState loading = self->state();
    loading.isLoading = true;
    self->setState(loading);
    auto source = self->ref().read(calendarDataSourceProvider);
    try {
        const QList<EventColor> labels = co_await source->fetchEventColors();
        if (!guard || !self->mounted()) co_return;
        // The state is read afresh after the wait; writing back the copy made before it would undo
        // other changes made meanwhile.
        ManageLabelsState done = self->state();
        done.labels = labels;
        done.isLoading = false;
        self->setState(done);
    } catch (const std::exception &e) {
        if (!guard || !self->mounted()) co_return;
        ManageLabelsState failed = self->state();
        failed.isLoading = false;
        failed.error = failureText(e);
        self->setState(failed);
    }
}

QCoro::Task<bool> ManageLabelsNotifier::addLabel(QString color, QString label) {
    return runAdd(this, std::move(color), std::move(label));
}

QCoro::Task<bool> ManageLabelsNotifier::runAdd(ManageLabelsNotifier *self, QString color, QString label) {
    ObjectGuard guard(self);
    if (!self->mounted()) co_return false;
    auto source = self->ref().read(calendarDataSourceProvider);
    try {
        const auto groupId = co_await PreferencesService().loadGroupId();
        // Without a group id nothing is sent. The guard must be tested before self is touched, so
        // the order of these conditions matters.
        if (!groupId || !guard || !self->mounted()) co_return false;
        EventColor::Fields f;
        f.id = Uuid::v4();
        f.groupId = *groupId;
        f.color = color;
        f.label = label;
        f.sortOrder = nextSortOrder(self->state().labels);
        f.createdAt = Timestamp::nowUtc();
        f.updatedAt = f.createdAt;
        const auto stored = co_await source->createEventColor(EventColor(f));
        if (!stored || !guard || !self->mounted()) co_return false;
        QList<EventColor> labels = self->state().labels;
        // The list takes the label the backend returned, not the one built above.
        labels.append(*stored);
        self->setLabels(labels);
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<bool> ManageLabelsNotifier::updateLabel(EventColor label) { return runUpdate(this, std::move(label)); }

QCoro::Task<bool> ManageLabelsNotifier::runUpdate(ManageLabelsNotifier *self, EventColor label) {
    ObjectGuard guard(self);
    if (!self->mounted()) co_return false;
    auto source = self->ref().read(calendarDataSourceProvider);
    try {
        const bool saved = co_await source->updateEventColor(withUpdatedAt(label, Timestamp::nowUtc()));
        if (!guard || !self->mounted()) co_return false;
        if (saved) {
            QList<EventColor> labels = self->state().labels;
            // Matched by id in the current list, since positions may have changed during the wait;
            // without a match the labels stay as they are.
            for (auto &l : labels) {
                if (l.id() == label.id()) l = withUpdatedAt(label, Timestamp::nowUtc());
            }
            self->setLabels(labels);
        }
        co_return saved;
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<bool> ManageLabelsNotifier::deleteLabel(QString id) { return runDelete(this, std::move(id)); }

QCoro::Task<bool> ManageLabelsNotifier::runDelete(ManageLabelsNotifier *self, QString id) {
    ObjectGuard guard(self);
    if (!self->mounted()) co_return false;
    auto source = self->ref().read(calendarDataSourceProvider);
    try {
        const bool deleted = co_await source->deleteEventColor(id);
        if (!guard || !self->mounted()) co_return false;
        if (deleted) {
            QList<EventColor> labels = self->state().labels;
            labels.removeIf([&](const EventColor &l) { return l.id() == id; });
            self->setLabels(labels);
        }
        co_return deleted;
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<bool> ManageLabelsNotifier::reorderLabels(int oldIndex, int newIndex) {
    return runReorder(this, oldIndex, newIndex);
}

QCoro::Task<bool> ManageLabelsNotifier::runReorder(ManageLabelsNotifier *self, int oldIndex, int newIndex) {
    ObjectGuard guard(self);
    if (!self->mounted()) co_return false;
    auto source = self->ref().read(calendarDataSourceProvider);
    const QList<EventColor> labels = reordered(self->state().labels, oldIndex, newIndex);
    // Shown before the save so the move is visible at once. The backend gets the order as the
    // sequence of ids.
    self->setLabels(labels);
    QStringList ids;
    for (const auto &l : labels) ids.append(l.id());
    // Declared outside the try because C++ allows no co_await in a catch handler: the refetch has
    // to follow it, and the flag brings a false answer and an exception to the same place.
    bool saved = false;
    try {
        saved = co_await source->updateEventColorSortOrder(ids);
    } catch (const std::exception &) {
        saved = false;
    }
    if (!saved && guard && self->mounted()) {
        // Part of the order may be stored: show what the backend now holds.
        co_await runFetch(self);
    }
    // Stays false even when the refetch succeeds, as it tells whether the new order was saved.
    co_return saved;
}

} // namespace kivelo
