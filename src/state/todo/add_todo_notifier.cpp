#include "state/todo/add_todo_notifier.h"

#include "data/preferences_service.h"
#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"
#include "repository/todo_repository.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcAddTodo, "kivelo.state.todo.form")

} // namespace

QCoro::Task<void> AddTodoNotifier::initForCreate() {
    ObjectGuard guard(this);
    const QString todoId = Uuid::v4();
    _failedCreateId.reset();
    // Published without group and member, so canSave() answers false until both preferences have
    // been read.
    setState(AddTodoState(todoId, std::nullopt, std::nullopt));
    const PreferencesService preferences;
    const auto groupId = co_await preferences.loadGroupId();
    if (!guard) co_return;
    const auto userId = co_await preferences.loadUserId();
    if (!guard) co_return;
    // Without a stored member there is nobody to assign, so the flag leaves the assignee empty.
    setState(AddTodoState(todoId, groupId, userId).copyWith({.assigneeId = userId, .clearAssigneeId = !userId}));
}

QCoro::Task<void> AddTodoNotifier::initForEdit(Todo todo) { return runInitForEdit(this, std::move(todo)); }

// A static coroutine taking its argument by value: the compiler destroys a coroutine argument made
// inside a co_await expression twice.
QCoro::Task<void> AddTodoNotifier::runInitForEdit(AddTodoNotifier *self, Todo todo) {
    ObjectGuard guard(self);
    const PreferencesService preferences;
    const auto groupId = co_await preferences.loadGroupId();
    if (!guard) co_return;
    const auto userId = co_await preferences.loadUserId();
    if (!guard) co_return;
    self->_failedCreateId.reset();
    QList<SubTaskInput> subTasks;
    for (const SubTask &s : todo.subTasks()) {
        subTasks.append(SubTaskInput(s.id(), s.title(), s.isCompleted(), s.sortOrder()));
    }
    std::optional<QString> assigneeId;
    if (!todo.todoAssignees().isEmpty()) {
        assigneeId = todo.todoAssignees().first().userId();
    }
    AddTodoState::Changes c;
    // The explicit inner optional makes the outer one engaged, which copyWith reads as "set this
    // field".
    c.inputTitle = std::optional<QString>(todo.title());
    c.inputDescription = todo.description();
    c.dueDate = todo.dueDate();
    c.clearDueDate = !todo.dueDate();
    c.categoryId = todo.categoryId();
    c.clearCategoryId = !todo.categoryId();
    c.assigneeId = assigneeId;
    c.clearAssigneeId = !assigneeId;
    c.assignedToAll = todo.assignedToAll();
    c.subTasks = subTasks;
    self->setState(AddTodoState(todo.id(), groupId, userId).copyWith(c));
}

void AddTodoNotifier::updateTitle(const QString &title) { change({.inputTitle = std::optional<QString>(title)}); }

void AddTodoNotifier::updateDescription(const std::optional<QString> &description) {
    // An empty description still engages the outer optional, so copyWith clears the field instead
    // of keeping the old text.
    change({.inputDescription = description});
}

void AddTodoNotifier::updateCategory(const std::optional<QString> &categoryId) {
    change({.categoryId = categoryId, .clearCategoryId = !categoryId});
}

void AddTodoNotifier::updateDueDate(const std::optional<Timestamp> &dueDate) {
    if (dueDate) {
        change({.dueDate = dueDate});
    } else {
        change({.includeTime = false, .clearDueDate = true});
    }
}

void AddTodoNotifier::updateIncludeTime() { change({.includeTime = true}); }

void AddTodoNotifier::updateAssignee(const std::optional<QString> &memberId) {
    // Picking a member and assigning to everyone exclude each other: this switches the flag off,
    // and updateAssignedToAll(true) clears the member.
    change({.assigneeId = memberId, .assignedToAll = false, .clearAssigneeId = !memberId});
}

void AddTodoNotifier::updateAssignedToAll(bool value) {
    if (value) {
        change({.assignedToAll = true, .clearAssigneeId = true});
    } else {
        change({.assignedToAll = false});
    }
}

void AddTodoNotifier::addSubTask(const QString &text) {
    const QString title = text.trimmed();
    if (title.isEmpty()) {
        return;
    }
    QList<SubTaskInput> subTasks = state().subTasks();
    // The id made here is the one later stored with the row. The count serves as the next
    // position: after rows numbered 0, 1 and 2 the new row gets 3.
    subTasks.append(SubTaskInput(Uuid::v4(), title, false, static_cast<int>(subTasks.size())));
    change({.subTasks = subTasks});
}

namespace {

// Sets each row's sort order to its index and keeps its tick, closing gaps after a removal: orders
// 0, 2, 3 become 0, 1, 2.
QList<SubTaskInput> renumbered(const QList<SubTaskInput> &rows) {
    QList<SubTaskInput> out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        out.append(rows.at(i).copyWith(std::nullopt, static_cast<int>(i)));
    }
    return out;
}

} // namespace

void AddTodoNotifier::removeSubTask(QString id) {
    QList<SubTaskInput> kept;
    for (const SubTaskInput &s : state().subTasks()) {
        if (s.id() != id) {
            kept.append(s);
        }
    }
    change({.subTasks = renumbered(kept)});
}

void AddTodoNotifier::reorderSubTasks(int oldIndex, int newIndex) {
    QList<SubTaskInput> rows = state().subTasks();
    // Taking the row out shifts the later ones up by one, so a downward move needs the smaller
    // index. With rows A, B, C, a drop reported as (0, 3) becomes 2; taking A leaves B, C, and
    // inserting at 2 gives B, C, A.
    if (oldIndex < newIndex) {
        newIndex -= 1;
    }
    if (oldIndex < 0 || oldIndex >= rows.size()) {
        return;
    }
    const SubTaskInput moved = rows.takeAt(oldIndex);
    // The clamp uses the size after the removal, where an index equal to the size appends.
    rows.insert(std::clamp<qsizetype>(newIndex, 0, rows.size()), moved);
    change({.subTasks = renumbered(rows)});
}

void AddTodoNotifier::toggleSubTaskCompletion(QString id) {
    QList<SubTaskInput> rows;
    for (const SubTaskInput &s : state().subTasks()) {
        rows.append(s.id() == id ? s.copyWith(!s.isCompleted()) : s);
    }
    change({.subTasks = rows});
}

// Besides requiring a title that is more than blanks, this checks the optionals that inputOf() and
// subTasksOf() dereference, so it must come before either of them.
bool AddTodoNotifier::canSave() const {
    const AddTodoState &s = state();
    return s.inputTitle() && !s.inputTitle()->trimmed().isEmpty() && s.groupId() && s.userId() && s.todoId();
}

namespace {

CreateTodo inputOf(const AddTodoState &s) {
    return CreateTodo({.id = *s.todoId(),
                       .title = s.inputTitle()->trimmed(),
                       .description = s.inputDescription(),
                       .dueDate = s.dueDate(),
                       .categoryId = s.categoryId(),
                       .groupId = *s.groupId(),
                       .createdUserId = *s.userId(),
                       .assigneeId = s.assigneeId(),
                       .assignedToAll = s.assignedToAll()});
}

// The form's sub-tasks as rows to store. A new todo starts with every sub-task open, also those
// ticked in the form; an existing todo stores the ticks as they are.
enum class Ticks { open, asTicked };

QList<CreateSubTask> subTasksOf(const AddTodoState &s, Ticks ticks) {
    QList<CreateSubTask> out;
    for (const SubTaskInput &row : s.subTasks()) {
        out.append({.id = row.id(), .title = row.title(), .todoId = *s.todoId(), .sortOrder = row.sortOrder(),
                    .completed = ticks == Ticks::asTicked && row.isCompleted()});
    }
    return out;
}

} // namespace

QCoro::Task<bool> AddTodoNotifier::createTodo() {
    if (!canSave()) {
        co_return false;
    }
    ObjectGuard guard(this);
    change({.isLoading = true});
    const QString todoId = *state().todoId();
    // An empty _failedCreateId compares unequal to any id, so a first attempt is not taken for a
    // retry.
    const bool retry = _failedCreateId == todoId;
    auto repository = ref().read(todoRepositoryProvider);
    try {
        co_await repository->createTodo(inputOf(state()));
        if (!guard) co_return false;
        if (retry) {
            // The earlier attempt may have stored another assignee: make the rows match the form.
            co_await repository->updateTodo(inputOf(state()));
            if (!guard) co_return false;
        }
        // Read anew: sub-tasks edited while the todo row was written are part of this write.
        const QList<CreateSubTask> subTasks = subTasksOf(state(), Ticks::open);
        // A retry syncs even an empty list, because the earlier attempt may have stored rows that
        // were since removed from the form. A first attempt has nothing to replace and skips the
        // call when there are no sub-tasks.
        if (retry) {
            co_await repository->syncSubTasks(todoId, subTasks);
        } else if (!subTasks.isEmpty()) {
            co_await repository->createSubTasks(subTasks);
        }
        if (!guard) co_return false;
    } catch (const std::exception &e) {
        qCWarning(lcAddTodo).noquote() << "[AddTodoNotifier] createTodo failed:" << Exception::textOf(e);
        if (!guard) co_return false;
        // Set whichever step failed, since an error does not tell whether the row was stored
        // before it.
        _failedCreateId = todoId;
        change({.isLoading = false});
        co_return false;
    }
    // Cleared only after both the row and the sub-tasks went through.
    _failedCreateId.reset();
    change({.isLoading = false});
    co_return true;
}

// Needs no retry mark: a repeated attempt runs the same update and sync on the same id.
QCoro::Task<bool> AddTodoNotifier::updateTodo() {
    if (!canSave()) {
        co_return false;
    }
    ObjectGuard guard(this);
    change({.isLoading = true});
    const QString todoId = *state().todoId();
    auto repository = ref().read(todoRepositoryProvider);
    try {
        co_await repository->updateTodo(inputOf(state()));
        if (!guard) co_return false;
        // The state is read again after the first write, so sub-task edits made meanwhile are
        // included, with their ticks.
        co_await repository->syncSubTasks(todoId, subTasksOf(state(), Ticks::asTicked));
        if (!guard) co_return false;
    } catch (const std::exception &e) {
        qCWarning(lcAddTodo).noquote() << "[AddTodoNotifier] updateTodo failed:" << Exception::textOf(e);
        if (!guard) co_return false;
        change({.isLoading = false});
        co_return false;
    }
    change({.isLoading = false});
    co_return true;
}

} // namespace kivelo
